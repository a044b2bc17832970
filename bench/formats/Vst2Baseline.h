#pragma once
// The baseline every format module's benchmark measures against in the same run: the VST2
// module's processReplacing, loaded from its built file (EDGEFORM_MODULE_PATH, defined by
// the benchmark program), at the punchy setting and on the drum signal.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "integration/LoadedModule.h"
#include "support/BenchSignals.h"

namespace bench {

/// One value of the punchy setting (ratio +0.8, threshold -50 dB, deadband 1 dB, 30 %
/// overdrive): the parameter's stable id and index, its normalised value, and the value in
/// its own units.
struct SettingValue {
    uint32_t id;
    int32_t index;
    float normalised;
    float units;
};
inline constexpr SettingValue kPunchySetting[] = {
    {3, 2, 0.375f, -50.0f}, {4, 3, 1.0f / 6.0f, 1.0f}, {5, 4, 0.9f, 0.8f}, {9, 8, 0.3f, 30.0f}};

/// A host that answers the version and, for two channels, the pin requests.
inline intptr_t vst2BenchHost(AEffect* /*effect*/, int32_t opcode, int32_t index, intptr_t /*value*/,
                              void* /*ptr*/, float /*opt*/)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterPinConnected)
        return index < 2 ? 0 : 1;  // 0 means connected
    return 0;
}

/// Stereo processReplacing per block of range(0) frames, with range(1) Gain changes before
/// each block: what a VST2 host does with automation, one value per parameter per block.
inline void vst2ProcessReplacingBenchmark(benchmark::State& state)
{
    const auto frames = static_cast<std::size_t>(state.range(0));
    const int changes = static_cast<int>(state.range(1));
    Buffers buffers = makeBuffers(kDrums);
    testing_host::LoadedModule module(EDGEFORM_MODULE_PATH);
    AEffect* record = module.create(&vst2BenchHost);
    record->dispatcher(record, effOpen, 0, 0, nullptr, 0.0f);
    record->dispatcher(record, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kSampleRate));
    record->dispatcher(record, effSetBlockSize, 0, static_cast<intptr_t>(frames), nullptr, 0.0f);
    for (const SettingValue& s : kPunchySetting)
        record->setParameter(record, s.index, s.normalised);
    record->dispatcher(record, effMainsChanged, 0, 1, nullptr, 0.0f);
    std::size_t position = 0;
    int round = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int e = 0; e < changes; ++e)
            record->setParameter(record, 1, static_cast<float>((round + e) % 16) / 32.0f + 0.25f);
        float* inputs[2] = {&buffers.inLeft[position], &buffers.inRight[position]};
        float* outputs[2] = {&buffers.outLeft[position], &buffers.outRight[position]};
        record->processReplacing(record, inputs, outputs, static_cast<int32_t>(frames));
        benchmark::ClobberMemory();
        position = nextPosition(position, frames);
        ++round;
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - begin;
    reportAgainstCopy(state, elapsed.count(), buffers, 2, frames);
    record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
}

}  // namespace bench
