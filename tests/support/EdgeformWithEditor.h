#pragma once
// An Edgeform effect made with its window editor, for a face's factory in tests that
// open the window through the face.

#include <cstdint>

#include "CommonPluginCode/EffectHost.h"
#include "editor/CEdgeformEditor.h"
#include "effect/CEdgeformEffect.h"

namespace testing_host {

/// The effect with its editor attached (the effect owns it); null when it cannot be made.
inline CCorvelEffect* makeEdgeformWithEditor(corvel::EffectHost& host, int32_t channels)
{
    try {
        auto* made = new CEdgeformEffect(host, channels);
        new CEdgeformEditor(made);  // registers itself with the effect
        return made;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace testing_host
