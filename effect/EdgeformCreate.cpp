#include "effect/EdgeformCreate.h"

#include <new>

#include "effect/CEdgeformEffect.h"
#include "effect/EditorAttachment.h"

namespace {

CEdgeformEffect* create(audioMasterCallback master, EdgeformChannels channels, corvel::EffectHost* host)
{
    try {
        auto* effect = new CEdgeformEffect(master, static_cast<int32_t>(channels), host);
        attachEditor(effect);
        return effect;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

CEdgeformEffect* createEdgeformEffect(audioMasterCallback master, EdgeformChannels channels)
{
    return create(master, channels, nullptr);
}

CEdgeformEffect* createEdgeformEffect(corvel::EffectHost& host, EdgeformChannels channels)
{
    return create(nullptr, channels, &host);
}
