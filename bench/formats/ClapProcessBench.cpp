// The CLAP module's process call next to the VST2 module's processReplacing, both loaded
// from their built files as hosts load them, at the same setting and on the same signal:
// with no events, and with 8 parameter events per block (each one cuts the block).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "formats/clap/ClapTestHost.h"
#include "formats/Vst2Baseline.h"
#include "support/BenchSignals.h"

namespace {

using namespace bench;

// Times blocks of range(0) frames with range(1) parameter events in each. The module, signal and
// setting are prepared before the clock starts, while refilling the events counts as part of each
// block's cost.
void clapBenchmark(benchmark::State& state)
{
    const auto frames = static_cast<std::size_t>(state.range(0));
    const int events = static_cast<int>(state.range(1));
    Buffers buffers = makeBuffers(kDrums);
    clap_test::ClapModule module(EDGEFORM_CLAP_PATH);
    clap_test::ClapTestHost host(module, "com.keltplugins.corvel.edgeform");
    clap_test::InputEvents setting;
    for (const auto& s : kPunchySetting)
        setting.value(s.id, s.normalised);
    host.paramsExt()->flush(host.plugin, &setting.list, nullptr);
    host.start(kSampleRate, static_cast<uint32_t>(frames));
    clap_test::InputEvents automation;
    // Room for 8, the larger events argument, is made before the timed loop.
    automation.events.reserve(8);
    clap_test::OutputEvents sent;
    sent.events.reserve(64);
    std::vector<float*> inputs(2);
    std::vector<float*> outputs(2);
    std::size_t position = 0;
    int round = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        automation.clear();
        // Values and offsets both move with e: at 512 frames the events fall on frames 0, 64, 128
        // up to 448, and in round 0 they carry 0.25, 0.28125 and so on. The values match the VST2
        // run's, which sets them all before the block.
        for (int e = 0; e < events; ++e)
            automation.value(2, static_cast<double>((round + e) % 16) / 32.0 + 0.25,
                             static_cast<uint32_t>(frames * static_cast<std::size_t>(e) / 8));
        inputs = {&buffers.inLeft[position], &buffers.inRight[position]};
        outputs = {&buffers.outLeft[position], &buffers.outRight[position]};
        host.process(inputs, outputs, static_cast<uint32_t>(frames), &automation, &sent);
        // The list is reused, so without this the plug-in's output events would pile up over the
        // iterations.
        sent.events.clear();
        benchmark::ClobberMemory();
        position = nextPosition(position, frames);
        ++round;
    }
    // Taken before reportAgainstCopy, which runs its own copy rounds over the same buffers.
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - begin;
    reportAgainstCopy(state, elapsed.count(), buffers, 2, frames);
    host.stop();
}

// The order matters: both benchmarks read frames from range(0) and the event count from range(1).
void formatArguments(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"frames", "events"});
    for (int events : {0, 8}) {
        for (int frames : {64, 512})
            benchmark->Args({frames, events});
    }
}

}  // namespace

BENCHMARK(vst2ProcessReplacingBenchmark)->Name("Vst2ProcessReplacingStereo")->Apply(formatArguments);
BENCHMARK(clapBenchmark)->Name("ClapProcessStereo")->Apply(formatArguments);
