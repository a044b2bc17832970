// Cost of the engine's block loops per frame, next to a plain copy of the same buffers.
//
// Counters: ns_per_frame is the engine's time per frame; copy_ns_per_frame a plain copy of
// the same input to the same output buffers, timed in the same benchmark; vs_copy their ratio.
// The engine runs on each vector path of its block loop (the `path` argument: 0 SSE2,
// 1 AVX2; the label names it); a path the processor lacks is skipped. EngineStereoRate runs
// the engine at other rates (the `rate` argument in Hz), whose look-ahead is longer.

#include "dsp/TransientEngine.h"
#include "support/BenchSignals.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace {

using namespace bench;

void configure(dsp::TransientEngine& engine, double sampleRate)
{
    engine.setSampleRate(sampleRate);
    engine.setIn(true);
    engine.setGain(0.0);
    engine.setThreshold(-50.0);
    engine.setDeadBand(1.0);
    engine.setRatio(0.8);
    engine.setOvershoot(10.0);
    engine.setRiseTime(0.5);
    engine.setRecovery(60.0);
    engine.setOverdrive(30.0);
}

template <int Channels, bool AtRate = false>
void engineBenchmark(benchmark::State& state)
{
    const auto frames = static_cast<std::size_t>(state.range(0));
    Buffers buffers = makeBuffers(static_cast<int>(state.range(1)));
    dsp::TransientEngine engine;
    const auto path = static_cast<dsp::TransientEngine::VectorPath>(state.range(2));
    if (!engine.setVectorPath(path)) {
        state.SkipWithError("vector path not available on this processor");
        return;
    }
    state.SetLabel(dsp::TransientEngine::nameOf(path));
    configure(engine, AtRate ? static_cast<double>(state.range(3)) : kSampleRate);
    std::size_t position = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (Channels == 2) {
            engine.processStereo(&buffers.inLeft[position], &buffers.inRight[position], &buffers.outLeft[position],
                                 &buffers.outRight[position], static_cast<std::int32_t>(frames), true, false);
        } else {
            engine.processMono(&buffers.inLeft[position], &buffers.outLeft[position],
                               static_cast<std::int32_t>(frames), true, false);
        }
        benchmark::ClobberMemory();
        position = nextPosition(position, frames);
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    reportAgainstCopy(state, elapsed.count(), buffers, Channels, frames);
}

/// blockArguments on each vector path.
void pathArguments(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"frames", "decay", "path"});
    for (int signal : {kDrums, kDecay}) {
        for (int frames : {64, 512}) {
            for (auto path : {dsp::TransientEngine::VectorPath::Sse2, dsp::TransientEngine::VectorPath::Avx2,
                              dsp::TransientEngine::VectorPath::Neon}) {
                benchmark->Args({frames, signal, static_cast<int>(path)});
            }
        }
    }
}

/// Blocks of 512 frames of the drum signal at the other rate families, on each path.
void rateArguments(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"frames", "decay", "path", "rate"});
    for (int rate : {44100, 96000, 192000}) {
        for (auto path : {dsp::TransientEngine::VectorPath::Sse2, dsp::TransientEngine::VectorPath::Avx2,
                              dsp::TransientEngine::VectorPath::Neon}) {
            benchmark->Args({512, kDrums, static_cast<int>(path), rate});
        }
    }
}

} // namespace

BENCHMARK(engineBenchmark<2>)->Name("EngineStereo")->Apply(pathArguments);
BENCHMARK(engineBenchmark<2, true>)->Name("EngineStereoRate")->Apply(rateArguments);
BENCHMARK(copyBenchmark<2>)->Name("CopyStereo")->Apply(blockArguments);
BENCHMARK(engineBenchmark<1>)->Name("EngineMono")->Apply(pathArguments);
BENCHMARK(copyBenchmark<1>)->Name("CopyMono")->Apply(blockArguments);
