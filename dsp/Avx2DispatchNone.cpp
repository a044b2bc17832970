// Builds without the AVX2 block loop (32-bit x86, 64-bit ARM): the check says no, and the
// AVX2 entry runs the two-lane loop (SSE2 or NEON), should it ever be called.

#include "dsp/TransientEngineBlocks.h"

namespace dsp {

bool TransientEngine::processorRunsAvx2() { return false; }

template <int Channels, typename Sample>
void TransientEngine::processBlockAvx2(const Sample* const* in, Sample* const* out, std::int32_t frames,
                                       bool replacing, bool passThrough)
{
    processBlock<Channels, Sample, DoublePack<2>>(in, out, frames, replacing, passThrough);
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
