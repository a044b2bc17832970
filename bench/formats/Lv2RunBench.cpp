// The LV2 plug-in's run next to the VST2 module's processReplacing, both loaded from their
// built files as hosts load them (the LV2 bundle through lilv), at the same setting and on
// the same signal: with the ports left alone, and with Gain's port changed before every run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "formats/lv2/Lv2TestHost.h"
#include "integration/LoadedModule.h"
#include "support/BenchSignals.h"

namespace {

using namespace bench;

// The punchy setting of the other benchmarks, in the ports' units and as the VST2 module's
// normalised values: ratio +0.8, threshold -50 dB, deadband 1 dB, 30 % overdrive.
constexpr struct {
    int32_t index;
    float value;
    float port;
} kSetting[] = {{2, 0.375f, -50.0f}, {3, 1.0f / 6.0f, 1.0f}, {4, 0.9f, 0.8f}, {8, 0.3f, 30.0f}};

intptr_t vstHost(AEffect* /*effect*/, int32_t opcode, int32_t index, intptr_t /*value*/, void* /*ptr*/, float /*opt*/)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterPinConnected)
        return index < 2 ? 0 : 1;
    return 0;
}

void vst2Benchmark(benchmark::State& state)
{
    const auto frames = static_cast<std::size_t>(state.range(0));
    const bool changes = state.range(1) != 0;
    Buffers buffers = makeBuffers(kDrums);
    testing_host::LoadedModule module(EDGEFORM_MODULE_PATH);
    AEffect* record = module.create(&vstHost);
    record->dispatcher(record, effOpen, 0, 0, nullptr, 0.0f);
    record->dispatcher(record, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kSampleRate));
    record->dispatcher(record, effSetBlockSize, 0, static_cast<intptr_t>(frames), nullptr, 0.0f);
    for (const auto& s : kSetting)
        record->setParameter(record, s.index, s.value);
    record->dispatcher(record, effMainsChanged, 0, 1, nullptr, 0.0f);
    std::size_t position = 0;
    int round = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (changes)
            record->setParameter(record, 1, static_cast<float>(round % 16) / 32.0f + 0.25f);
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

void lv2Benchmark(benchmark::State& state)
{
    const auto frames = static_cast<std::size_t>(state.range(0));
    const bool changes = state.range(1) != 0;
    Buffers buffers = makeBuffers(kDrums);
    lv2_test::PrivateLv2Path path(EDGEFORM_LV2_BUNDLE);
    lv2_test::World world(path.folder);
    lv2_test::UridMap urids;
    lv2_test::Instance instance(world.plugin(lv2_test::kStereoUri), kSampleRate, urids, 2);
    for (const auto& s : kSetting)
        instance.controls[static_cast<std::size_t>(s.index)] = s.port;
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

BENCHMARK(vst2Benchmark)->Name("Vst2ProcessReplacingStereo")->Apply(runArguments);
BENCHMARK(lv2Benchmark)->Name("Lv2RunStereo")->Apply(runArguments);
