#pragma once
// Making an Edgeform instance with its editor, for every module face: the VST2 entry
// points choose the channels by the module's file name, the other formats explicitly.

#include <cstdint>

#include "sdk/AEffect.h"

class CEdgeformEffect;
namespace corvel {
class EffectHost;
}

/// How many channels a new instance has.
enum class EdgeformChannels : int32_t {
    kByModuleName = 0,  ///< mono when the module's file name holds "Mono", else stereo
    kMono = 1,
    kStereo = 2,
};

/// Creates one instance, with its editor where the build has one, reporting to `master`.
/// The caller ends it with effClose through its AEffect record. Null when memory runs out;
/// never throws. [main thread]
CEdgeformEffect* createEdgeformEffect(audioMasterCallback master, EdgeformChannels channels);

/// Creates one instance, with its editor where the build has one, reporting to `host`; the
/// caller closes and deletes it. Null when memory runs out; never throws. [main thread]
CEdgeformEffect* createEdgeformEffect(corvel::EffectHost& host, EdgeformChannels channels);
