#pragma once
// Signals, buffers and the plain-copy baseline shared by the benchmarks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace bench {

constexpr double kSampleRate = 48000.0;
constexpr std::size_t kSignalSeconds = 8;
constexpr std::size_t kSignalFrames = static_cast<std::size_t>(kSampleRate) * kSignalSeconds;

enum SignalKind : int { kDrums = 0, kDecay = 1 };

/// Decaying noise bursts with a pitched body at random onsets, and some silent stretches.
inline void makeDrums(std::vector<float>& left, std::vector<float>& right)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_real_distribution<double> positive(0.0, 1.0);
    left.assign(kSignalFrames, 0.0f);
    right.assign(kSignalFrames, 0.0f);
    std::size_t onset = 0;
    while (onset < kSignalFrames) {
        const double amplitude = std::pow(10.0, -2.0 * positive(rng));
        const double decay = 0.02 + 0.2 * positive(rng);
        const double pitch = 50.0 + 300.0 * positive(rng);
        const std::size_t length = static_cast<std::size_t>(kSampleRate * 0.4);
        for (std::size_t i = 0; i < length && onset + i < kSignalFrames; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            const double hit = amplitude * std::exp(-t / decay) * (0.6 * std::sin(2.0 * M_PI * pitch * t) + 0.4 * unit(rng));
            left[onset + i] += static_cast<float>(hit);
            right[onset + i] += static_cast<float>(0.8 * hit + 0.02 * unit(rng) * amplitude);
        }
        onset += static_cast<std::size_t>(kSampleRate * (0.05 + 0.4 * positive(rng)));
    }
}

/// One hit that decays through the float subnormal range into exact zeros, which then last
/// for most of the signal: the engine's state decays towards silence meanwhile.
inline void makeDecay(std::vector<float>& left, std::vector<float>& right)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    left.assign(kSignalFrames, 0.0f);
    right.assign(kSignalFrames, 0.0f);
    const double tau = kSampleRate * 0.01; // 110 dB per 0.125 s
    for (std::size_t i = 0; i < kSignalFrames / 4; ++i) {
        const double value = 0.9 * std::exp(-static_cast<double>(i) / tau) * unit(rng);
        left[i] = static_cast<float>(value);
        right[i] = static_cast<float>(-value);
    }
}

struct Buffers {
    std::vector<float> inLeft;
    std::vector<float> inRight;
    std::vector<float> outLeft;
    std::vector<float> outRight;
};

inline Buffers makeBuffers(int signal)
{
    Buffers buffers;
    if (signal == kDrums) {
        makeDrums(buffers.inLeft, buffers.inRight);
    } else {
        makeDecay(buffers.inLeft, buffers.inRight);
    }
    buffers.outLeft.assign(kSignalFrames, 0.0f);
    buffers.outRight.assign(kSignalFrames, 0.0f);
    return buffers;
}

/// Where the block after the one at `position` starts: blocks of `frames` walk through the
/// signal and start again at its beginning when the next would not fit.
inline std::size_t nextPosition(std::size_t position, std::size_t frames)
{
    position += frames;
    return position + frames > kSignalFrames ? 0 : position;
}

/// The baseline: copies one block of `channels` input buffers to the output buffers.
inline void copyBlock(Buffers& buffers, int channels, std::size_t position, std::size_t frames)
{
    std::copy_n(&buffers.inLeft[position], frames, &buffers.outLeft[position]);
    if (channels == 2) {
        std::copy_n(&buffers.inRight[position], frames, &buffers.outRight[position]);
    }
    benchmark::ClobberMemory();
}

/// ns per frame of copying `channels` input buffers to the output buffers, block by block,
/// measured over the same signal positions the engine saw.
inline double copyNanosecondsPerFrame(Buffers& buffers, int channels, std::size_t frames)
{
    constexpr int kRounds = 20000;
    std::size_t position = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round) {
        copyBlock(buffers, channels, position, frames);
        position = nextPosition(position, frames);
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / (static_cast<double>(kRounds) * static_cast<double>(frames));
}

template <int Channels>
void copyBenchmark(benchmark::State& state)
{
    const auto frames = static_cast<std::size_t>(state.range(0));
    Buffers buffers = makeBuffers(static_cast<int>(state.range(1)));
    std::size_t position = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        copyBlock(buffers, Channels, position, frames);
        position = nextPosition(position, frames);
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["ns_per_frame"] =
        elapsed.count() / (static_cast<double>(state.iterations()) * static_cast<double>(frames));
}

inline void blockArguments(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"frames", "decay"});
    for (int signal : {kDrums, kDecay}) {
        for (int frames : {64, 512}) {
            benchmark->Args({frames, signal});
        }
    }
}


/// Sets the ns_per_frame, copy_ns_per_frame and vs_copy counters of a benchmark that
/// processed `frames` per iteration in `elapsedNs`, with the copy baseline timed now.
inline void reportAgainstCopy(benchmark::State& state, double elapsedNs, Buffers& buffers, int channels,
                              std::size_t frames)
{
    const double ns = elapsedNs / (static_cast<double>(state.iterations()) * static_cast<double>(frames));
    state.counters["ns_per_frame"] = ns;
    const double copy = copyNanosecondsPerFrame(buffers, channels, frames);
    state.counters["copy_ns_per_frame"] = copy;
    state.counters["vs_copy"] = copy > 0.0 ? ns / copy : 0.0;
}

} // namespace bench
