// The engine's stages one by one (EngineStages.h) on the portable path: SSE2 packs of two
// registers, as the engine's SSE2 loop takes them. Counter: ns_per_frame, per stereo frame.

#include "dsp/DoublePack.h"
#include "dsp/EngineStages.h"

namespace {

const bool registered = (registerStages<dsp::DoublePack<2>>("SSE2"), true);

} // namespace
