// Cost of the whole processing entry a host calls, processReplacing through the AEffect
// record (processing entry, denormal guard, channel routing, engine), next to a plain copy
// of the same buffers. Counters as in the engine benchmark; the label names the vector path
// the engine takes by default on this processor.

#include "dsp/TransientEngine.h"
#include "effect/CEdgeformEffect.h"
#include "effect/EdgeformParameters.h"
#include "formats/vst2/CCorvelAudioEffectX.h"
#include "support/BenchSignals.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace {

using namespace bench;

/// Pins the bench host reports connected (the callback carries no user data).
int32_t connectedChannels = 2;

/// A host that answers the version and pin requests only.
intptr_t hostCallback(AEffect* /*effect*/, int32_t opcode, int32_t index, intptr_t /*value*/, void* /*ptr*/,
                      float /*opt*/)
{
    if (opcode == audioMasterVersion) {
        return 2400;
    }
    if (opcode == audioMasterPinConnected) {
        return index < connectedChannels ? 0 : 1; // 0 means connected
    }
    return 0;
}

/// The effect behind the VST2 face, without a window.
CCorvelEffect* makeEffect(corvel::EffectHost& host, int32_t channels)
{
    return new CEdgeformEffect(host, channels);
}

/// Opens and resumes an effect at 48 kHz with a punchy setting (the same as the engine
/// benchmark's: ratio +0.8, threshold -50 dB, 30 % overdrive), or with the parameters it
/// opens with.
void start(AEffect* record, bool punchy)
{
    record->dispatcher(record, effOpen, 0, 0, nullptr, 0.0f);
    record->dispatcher(record, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kSampleRate));
    record->dispatcher(record, effSetBlockSize, 0, 512, nullptr, 0.0f);
    if (punchy) {
        record->setParameter(record, edgeform::kThreshold, 0.375f); // -50 dB
        record->setParameter(record, edgeform::kDeadBand, 1.0f / 6.0f);
        record->setParameter(record, edgeform::kRatio, 0.9f);
        record->setParameter(record, edgeform::kOverdrive, 0.3f);
    }
    record->dispatcher(record, effMainsChanged, 0, 1, nullptr, 0.0f);
}

template <int Channels, bool Punchy = true>
void processReplacingBenchmark(benchmark::State& state)
{
    const auto frames = static_cast<std::size_t>(state.range(0));
    Buffers buffers = makeBuffers(static_cast<int>(state.range(1)));
    connectedChannels = Channels; // resume negotiates mono when one pin is connected
    std::unique_ptr<CCorvelAudioEffectX> face(CCorvelAudioEffectX::make(hostCallback, makeEffect, 2));
    const bool wide = dsp::TransientEngine::isVectorPathAvailable(dsp::TransientEngine::VectorPath::Avx2);
    state.SetLabel(dsp::TransientEngine::nameOf(wide ? dsp::TransientEngine::VectorPath::Avx2
                                                     : dsp::TransientEngine::kBasePath));
    AEffect* record = face->getAeffect();
    start(record, Punchy);
    std::size_t position = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        float* inputs[2] = {&buffers.inLeft[position], &buffers.inRight[position]};
        float* outputs[2] = {&buffers.outLeft[position], &buffers.outRight[position]};
        record->processReplacing(record, inputs, outputs, static_cast<int32_t>(frames));
        benchmark::ClobberMemory();
        position = nextPosition(position, frames);
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - begin;
    reportAgainstCopy(state, elapsed.count(), buffers, Channels, frames);
    record->dispatcher(record, effMainsChanged, 0, 0, nullptr, 0.0f);
}

} // namespace

BENCHMARK(processReplacingBenchmark<2>)->Name("ProcessReplacingStereo")->Apply(blockArguments);
BENCHMARK(processReplacingBenchmark<1>)->Name("ProcessReplacingMono")->Apply(blockArguments);
BENCHMARK(processReplacingBenchmark<2, false>)->Name("ProcessReplacingStereoDefaults")->Apply(blockArguments);
