/*
 * Builds an effect and attaches its editor, turning any exception into a null return so none
 * reaches the caller.
 */
#include "effect/EdgeformCreate.h"

#include <new>

#include "effect/CEdgeformEffect.h"
#include "effect/EditorAttachment.h"

CEdgeformEffect* createEdgeformEffect(audioMasterCallback master, EdgeformChannels channels)
{
    try {
        auto* effect = new CEdgeformEffect(master, static_cast<int32_t>(channels));
        attachEditor(effect);
        return effect;
    } catch (...) {
        return nullptr;
    }
}
