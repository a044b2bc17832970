// The LV2 plug-in's run next to the VST2 module's processReplacing, both loaded from their
// built files as hosts load them (the LV2 bundle through lilv), at the same setting and on
// the same signal: with the ports left alone, and with Gain's port changed before every run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "formats/lv2/Lv2TestHost.h"
#include "formats/Vst2Baseline.h"
#include "support/BenchSignals.h"

namespace {

using namespace bench;

void lv2Benchmark(benchmark::State& state)
{
    const auto frames = static_cast<std::size_t>(state.range(0));
    const bool changes = state.range(1) != 0;
    Buffers buffers = makeBuffers(kDrums);
    lv2_test::PrivateLv2Path path(EDGEFORM_LV2_BUNDLE);
    lv2_test::World world(path.folder);
    lv2_test::UridMap urids;
    lv2_test::Instance instance(world.plugin(lv2_test::kStereoUri), kSampleRate, urids, 2);
    for (const auto& s : kPunchySetting)
        instance.controls[static_cast<std::size_t>(s.index)] = s.units;
    std::size_t position = 0;
    int round = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // -12 dB to +10.5 dB in 1.5 dB steps: the VST2 run's values, in the port's unit.
        if (changes)
            instance.controls[1] = static_cast<float>(round % 16) * 1.5f - 12.0f;
        lilv_instance_connect_port(instance.instance, lv2_test::kFirstAudioPort, &buffers.inLeft[position]);
        lilv_instance_connect_port(instance.instance, lv2_test::kFirstAudioPort + 1, &buffers.inRight[position]);
        lilv_instance_connect_port(instance.instance, lv2_test::kFirstAudioPort + 2, &buffers.outLeft[position]);
        lilv_instance_connect_port(instance.instance, lv2_test::kFirstAudioPort + 3, &buffers.outRight[position]);
        lilv_instance_run(instance.instance, static_cast<uint32_t>(frames));
        benchmark::ClobberMemory();
        position = nextPosition(position, frames);
        ++round;
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - begin;
    reportAgainstCopy(state, elapsed.count(), buffers, 2, frames);
}

void runArguments(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"frames", "changes"});
    for (int changes : {0, 1}) {
        for (int frames : {64, 512})
            benchmark->Args({frames, changes});
    }
}

} // namespace

BENCHMARK(vst2ProcessReplacingBenchmark)->Name("Vst2ProcessReplacingStereo")->Apply(runArguments);
BENCHMARK(lv2Benchmark)->Name("Lv2RunStereo")->Apply(runArguments);
