#pragma once
// Making an Edgeform instance with its editor, for every module face.

#include <cstdint>

class CCorvelEffect;
class CEdgeformEffect;
namespace corvel {
class EffectHost;
}

/// How many channels a new instance has.
enum class EdgeformChannels : int32_t {
    kMono = 1,
    kStereo = 2,
};

/// Creates one instance, with its editor where the build has one, reporting to `host`; the
/// caller closes and deletes it. Null when memory runs out; never throws. [main thread]
CEdgeformEffect* createEdgeformEffect(corvel::EffectHost& host, EdgeformChannels channels);

/// The same, in the form every format face's factory takes: `channels` 1 is mono, any
/// other stereo.
CCorvelEffect* makeEdgeformEffect(corvel::EffectHost& host, int32_t channels);
