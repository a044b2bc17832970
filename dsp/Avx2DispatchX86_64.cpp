// The AVX2 check of 64-bit x86 builds, which also compile TransientEngineAvx2.cpp. Built
// for the baseline instruction set: it runs before anyone knows what the processor has.

#include "dsp/TransientEngine.h"

namespace dsp {

bool TransientEngine::processorRunsAvx2()
{
    // The first call reads the processor's feature flags (an instruction, no system call);
    // later calls read what it stored.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

} // namespace dsp
