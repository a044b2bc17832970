// The module's entry points: the host calls one of them once per effect instance.

#include "effect/EdgeformCreate.h"
#include "formats/vst2/AEffect.h"
#include "formats/vst2/CCorvelAudioEffectX.h"

#define EDGEFORM_EXPORT __attribute__((visibility("default")))

extern "C" {

/// Creates one effect instance; null when the host predates VST 2 or memory runs out.
EDGEFORM_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    if (audioMaster == nullptr || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    CCorvelAudioEffectX* face =
        CCorvelAudioEffectX::make(audioMaster, &makeEdgeformEffect, CCorvelAudioEffectX::kChannelsByModuleName);
    return face != nullptr ? face->getAeffect() : nullptr;
}

// The legacy name "main" cannot be a C++ function of this signature. The build binds
// it to VSTPluginMain: an assembler name on ELF systems (Vst2LegacyMainElf.cpp), a
// second export name on Windows (Vst2Exports.def, Vst2ExportsX64.def). MAIN is
// exported where hosts ask for it: not by the x64 Windows module.

EDGEFORM_EXPORT AEffect* MAIN(audioMasterCallback audioMaster)
{
    return VSTPluginMain(audioMaster);
}

}  // extern "C"
