/*
 * Builds an effect, attaches its editor and passes ownership to the caller, turning an exception
 * on the way into null.
 */
#include "effect/EdgeformCreate.h"

#include <memory>
#include <new>

#include "effect/CEdgeformEffect.h"
#include "effect/EditorAttachment.h"

CEdgeformEffect* createEdgeformEffect(corvel::EffectHost& host, EdgeformChannels channels)
{
    try {
        auto effect = std::make_unique<CEdgeformEffect>(host, static_cast<int32_t>(channels));
        attachEditor(effect.get());
        // Released only after attachEditor returns, so a throw there still deletes the effect.
        return effect.release();
    } catch (...) {
        return nullptr;
    }
}

CCorvelEffect* makeEdgeformEffect(corvel::EffectHost& host, int32_t channels)
{
    return createEdgeformEffect(host, channels == 1 ? EdgeformChannels::kMono : EdgeformChannels::kStereo);
}
