// The engine's block loop compiled for AVX2 (this source alone is built with -mavx2). Its
// code only runs after TransientEngine::processorRunsAvx2() has said yes; everything it
// instantiates depends on Avx2Registers, which no other source uses, so none of it can
// replace the SSE2 code of another source at link time.

#include "dsp/Avx2Registers.h"
#include "dsp/TransientEngineBlocks.h"

namespace dsp {

namespace {

/// Two AVX2 registers per pack: eight lanes, two independent instructions per formula step.
using Avx2Pack = VectorPack<Avx2Registers, 2>;

} // namespace

template <int Channels, typename Sample>
void TransientEngine::processBlockAvx2(const Sample* const* in, Sample* const* out, std::int32_t frames,
                                       bool replacing, bool passThrough)
{
    processBlock<Channels, Sample, Avx2Pack>(in, out, frames, replacing, passThrough);
}

template void TransientEngine::processBlockAvx2<1, float>(const float* const*, float* const*, std::int32_t, bool,
                                                          bool);
template void TransientEngine::processBlockAvx2<1, double>(const double* const*, double* const*, std::int32_t,
                                                           bool, bool);
template void TransientEngine::processBlockAvx2<2, float>(const float* const*, float* const*, std::int32_t, bool,
                                                          bool);
template void TransientEngine::processBlockAvx2<2, double>(const double* const*, double* const*, std::int32_t,
                                                           bool, bool);

} // namespace dsp
