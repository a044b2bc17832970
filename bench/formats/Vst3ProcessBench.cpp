// The VST3 module's process call next to the VST2 module's processReplacing, both loaded
// from their built files as hosts load them, at the same setting and on the same signal:
// with no parameter points, and with 8 per block (each one cuts the block).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "formats/vst3/Vst3TestHost.h"
#include "formats/Vst2Baseline.h"
#include "support/BenchSignals.h"

namespace {

using namespace bench;

constexpr v3_tuid kStereoClass = V3_ID(0x4BAC1418, 0xF78340EC, 0x99E4B5B7, 0xD3EC5E07);

void vst3Benchmark(benchmark::State& state)
{
    const auto frames = static_cast<std::size_t>(state.range(0));
    const int events = static_cast<int>(state.range(1));
    Buffers buffers = makeBuffers(kDrums);
    vst3_test::Vst3Module module(EDGEFORM_VST3_MODULE_PATH);
    vst3_test::Vst3Instance plugin(module, kStereoClass);
    for (const auto& s : kPunchySetting)
        plugin.ctrl().set_parameter_normalised(plugin.controller, s.id, s.normalised);
    plugin.start(kSampleRate, static_cast<int32_t>(frames));
    // Without points a host hands over no queue at all.
    vst3_test::ParameterChanges none;
    vst3_test::ParameterChanges automation;
    // The queue and its room are made once; each block only refills the points.
    for (int e = 0; e < 8; ++e)
        automation.add(2, 0, 0.5);
    std::vector<float*> inputs(2);
    std::vector<float*> outputs(2);
    std::size_t position = 0;
    int round = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        automation.clearPoints();
        for (int e = 0; e < events; ++e)
            automation.add(2, static_cast<int32_t>(frames * static_cast<std::size_t>(e) / 8),
                           static_cast<double>((round + e) % 16) / 32.0 + 0.25);
        inputs = {&buffers.inLeft[position], &buffers.inRight[position]};
        outputs = {&buffers.outLeft[position], &buffers.outRight[position]};
        plugin.process(inputs, outputs, static_cast<int32_t>(frames), events > 0 ? &automation : &none);
        benchmark::ClobberMemory();
        position = nextPosition(position, frames);
        ++round;
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - begin;
    reportAgainstCopy(state, elapsed.count(), buffers, 2, frames);
    plugin.stop();
}

void formatArguments(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"frames", "events"});
    for (int events : {0, 8}) {
        for (int frames : {64, 512})
            benchmark->Args({frames, events});
    }
}

} // namespace

BENCHMARK(vst2ProcessReplacingBenchmark)->Name("Vst2ProcessReplacingStereo")->Apply(formatArguments);
BENCHMARK(vst3Benchmark)->Name("Vst3ProcessStereo")->Apply(formatArguments);
