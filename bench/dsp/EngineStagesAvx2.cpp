// The engine's stages one by one (EngineStages.h) on AVX2 packs of two registers, as the
// engine's AVX2 loop takes them; registered only when the processor runs AVX2. The only
// bench source compiled with -mavx2.

#include "dsp/Avx2Registers.h"
#include "dsp/EngineStages.h"
#include "dsp/TransientEngine.h"

namespace {

const bool registered = dsp::TransientEngine::isVectorPathAvailable(dsp::TransientEngine::VectorPath::Avx2) &&
                        (registerStages<dsp::VectorPack<dsp::Avx2Registers, 2>>("AVX2"), true);

} // namespace
