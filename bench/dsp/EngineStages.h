/*
 * Times each stage of the engine's chunk loop as a benchmark of its own. registerStages registers
 * one benchmark per stage for a pack type; each runs runStage, which steps through the drum signal
 * and calls the stage through a function pointer on one shared set of working arrays. A stage
 * derives its main input from the signal it is given, so the stages do not depend on each other's
 * output or on their order. Those with a recurrence keep its state in function-local statics, one
 * set per pack type, which carry on from chunk to chunk and from run to run.
 */
#pragma once
// The stages of the engine's block loop, each alone: the same formulas (DetectorMath.h) over
// the same signal, stereo, in passes of one chunk as the block loop takes them, lanes across
// frames where the stage has no recurrence and one frame at a time where it has one. The
// sum is more than the block loop costs, which overlaps the recurrences with the vector
// passes; each figure says what a stage costs on its own and whether its recurrence or its
// arithmetic bounds it.
//
// Included by one source per instruction set: everything is in an unnamed namespace, so
// nothing compiled for one set can stand in for another's at link time.

#include "dsp/DetectorMath.h"
#include "dsp/FollowerStep.h"
#include "dsp/PeakHold.h"
#include "support/BenchSignals.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <type_traits>

namespace {

using namespace dsp;

constexpr int kStageFrames = 64; // the block loop's chunk
constexpr int kStageChunks = 8;  // a block of 512 frames

/// The working arrays of one chunk, as the block loop keeps them.
struct StageArrays {
    // In inputConditioning this holds the guarded input first and the conditioned signal
    // afterwards, in place.
    double signal[2][kStageFrames];
    // Holds the scaled input of the recurrence first, then the offset estimate that replaces it
    // frame by frame.
    double dc[2][kStageFrames];
    // The first kHistoryLength entries lie before the chunk, so frame i is written at
    // kHistoryLength + i.
    double level[PeakHold::kHistoryLength + kStageFrames];
    double target[kStageFrames];
    double change[kStageFrames];
    double gains[kStageFrames];
    // Filled once by runStage and only read by the stages; it must stay unchanged for chunks to be
    // comparable.
    double decay[kStageFrames + 1];
    float out[2][kStageFrames];
};

using StageBody = void (*)(StageArrays&, const float* left, const float* right);

// Subtracts a slow running mean from each channel in three passes: a vector pass prepares the
// terms, a scalar loop runs the recurrence, and a second vector pass subtracts and scales. Only
// the middle pass has to go frame by frame, because each estimate needs the one before it.
template <typename Pack> void inputConditioning(StageArrays& a, const float* left, const float* right)
{
    static double dc[2] = {0.0, 0.0};
    const float* const in[2] = {left, right};
    const double step = 1.0 / 96000.0;
    for (int c = 0; c < 2; ++c) {
        forEachLane<Pack>(0, kStageFrames, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
            using V = decltype(kind);
            const V guarded = guardInput(loadSamples<V>(in[c] + i), alternatingFrom<V>(kDenormalOffset, i));
            storeTo(guarded, a.signal[c] + i);
            // The multiplication by step is done here, in lanes, which leaves the scalar loop one
            // multiplication and one addition per channel and frame.
            storeTo((guarded + splat<V>(kDenormalOffset)) * splat<V>(step), a.dc[c] + i);
        });
    }
    double left0 = dc[0];
    double right0 = dc[1];
    for (int i = 0; i < kStageFrames; ++i) {
        // The estimate is kept from before the update, so a frame is corrected by earlier frames
        // only. Starting from 0 with terms t0 and t1, the loop stores 0, then t0, then t0 * (1 -
        // step) + t1.
        const double l = left0;
        const double r = right0;
        // The term must be read before the store below overwrites the same element.
        left0 = l * (1.0 - step) + a.dc[0][i];
        right0 = r * (1.0 - step) + a.dc[1][i];
        a.dc[0][i] = l;
        a.dc[1][i] = r;
    }
    // Written back so that the next chunk continues the recurrence instead of starting from zero.
    dc[0] = left0;
    dc[1] = right0;
    for (int c = 0; c < 2; ++c) {
        forEachLane<Pack>(0, kStageFrames, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
            using V = decltype(kind);
            const V y = loadAs<V>(a.signal[c] + i) - loadAs<V>(a.dc[c] + i) + splat<V>(kDenormalOffset);
            storeTo(y * splat<V>(kDetectorInputScale), a.signal[c] + i);
        });
    }
}

// Reduces both channels to one level per frame: the larger magnitude is scaled and passed to
// signalLevel. With left at -0.5 and right at 0.25, the frame is measured at 0.5. No frame depends
// on another, so it all runs in lanes.
template <typename Pack> void logDomain(StageArrays& a, const float* left, const float* right)
{
    using LevelPack = VectorPack<typename Pack::Registers, 4>;
    // Skips the history, which this stage leaves untouched.
    double* const level = a.level + PeakHold::kHistoryLength;
    forEachLane<LevelPack>(0, kStageFrames, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
        using V = decltype(kind);
        const V linked = maxOf(absOf(loadSamples<V>(right + i)), absOf(loadSamples<V>(left + i)));
        storeTo(signalLevel(linked * splat<V>(kDetectorInputScale)), level + i);
    });
}

template <typename Pack> void peakHold(StageArrays& a, const float* left, const float*)
{
    static PeakHold hold;
    for (int i = 0; i < kStageFrames; ++i) {
        // Makes levels straight from the left channel, so logDomain need not have run. The refill
        // is part of the measured time.
        a.level[PeakHold::kHistoryLength + i] = static_cast<double>(left[i]) * 0.1 - 0.3;
    }
    // Has to run before the loop below, which reads its results from the start of a.level rather
    // than from kHistoryLength.
    hold.takeWindowMaxima<Pack>(a.level, kStageFrames);
    double held = hold.heldLevel();
    for (int i = 0; i < kStageFrames; ++i) {
        // The target uses the held level from before this frame's step, with a floor of 0: a held
        // level of -0.3 gives 0, and 0.1 gives 0.3.
        a.target[i] = maxOf(held + 0.2, 0.0);
        held = PeakHold::follow(held, a.level[i]);
    }
    hold.setHeldLevel(held);
}

// Prepares the inputs of a whole chunk in packs, then steps the state one frame at a time, since
// each step needs the state left by the previous one.
template <typename Pack> void followers(StageArrays& a, const float* left, const float*)
{
    using Lane = DoublePack<1>;
    // The lambda runs once, on the first call for this pack type; later chunks continue from the
    // state left behind.
    static FollowerState state = [] {
        FollowerState initial;
        initial.envelopes = Lane::splat(0.0);
        initial.setRamp(0.0);
        return initial;
    }();
    for (int i = 0; i < kStageFrames; ++i) {
        // Squaring makes the targets fall on both sides of zero: a sample of 0 gives -0.2 and one
        // of 1 gives 0.8.
        a.target[i] = static_cast<double>(left[i]) * static_cast<double>(left[i]) - 0.2;
    }
    const double increment = 1.0 / 576.0;
    FollowerInputs inputs;
    // A chunk that is not a whole number of packs would make the last load run past the end of
    // a.target.
    static_assert(kStageFrames % Pack::kLanes == 0, "the stage takes whole packs");
    for (int i = 0; i < kStageFrames; i += Pack::kLanes) {
        fillFollowerInputs(inputs, i, Pack::load(a.target + i), 0.2, Pack::splat(-1.0 / 2880.0), Pack::splat(0.04),
                           0.2, increment);
    }
    const Lane increments = Lane::splat(increment);
    double before[2 * kStageFrames];
    for (int i = 0; i < kStageFrames; ++i) {
        // Each step writes two values, so frame i owns elements 2i and 2i + 1; their difference
        // becomes the change below.
        stepFollowers<typename Pack::Registers>(state, inputs, i, increments, before + 2 * i);
    }
    for (int i = 0; i < kStageFrames; ++i) {
        a.change[i] = before[2 * i] - before[2 * i + 1];
    }
}

template <typename Pack> void gainComputation(StageArrays& a, const float* left, const float*)
{
    // The stage overwrites a.change in place, so it must be refilled for each chunk, or the dead
    // band would be applied to its own results.
    for (int i = 0; i < kStageFrames; ++i) {
        a.change[i] = static_cast<double>(left[i]) * 0.05;
    }
    forEachLane<Pack>(0, kStageFrames, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
        using V = decltype(kind);
        // Both coefficients are a fixed value plus a part that fades with decay: at decay 1 the
        // dead band is 0.006 and the ratio 0.79, and they move towards 0.005 and 0.8.
        const V deadBand = splat<V>(0.005) + splat<V>(0.001) * loadAs<V>(a.decay + i);
        const V ratio = splat<V>(0.8) + splat<V>(-0.01) * loadAs<V>(a.decay + i);
        storeTo(applyDeadBand(loadAs<V>(a.change + i), deadBand) * ratio, a.change + i);
    });
}

template <typename Pack> void exponential(StageArrays& a, const float* left, const float*)
{
    for (int i = 0; i < kStageFrames; ++i) {
        a.change[i] = static_cast<double>(left[i]) * 0.05;
    }
    forEachLane<Pack>(0, kStageFrames, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
        using V = decltype(kind);
        // At decay 1 the gain is 0.061, falling towards 0.06 as decay shrinks.
        const V gain = splat<V>(0.06) + splat<V>(0.001) * loadAs<V>(a.decay + i);
        storeTo(gainFromChange(loadAs<V>(a.change + i)) * gain * splat<V>(kOutputScale), a.gains + i);
    });
}

// Saturates both channels, writes them out as float and tracks the largest result of each. The
// signal is taken from the input with a fixed factor of 16, so a.gains is not read.
template <typename Pack> void outputStage(StageArrays& a, const float* left, const float* right)
{
    static double peaks[2] = {0.0, 0.0};
    const float* const in[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kStageFrames; ++i) {
            a.signal[c][i] = static_cast<double>(in[c][i]) * kDetectorInputScale;
        }
    }
    using OutputPack = VectorPack<typename Pack::Registers, 4>;
    // Every lane starts from the stored peak, so the maximum runs on across chunks.
    OutputPack peak[2] = {OutputPack::splat(peaks[0]), OutputPack::splat(peaks[1])};
    forEachLane<OutputPack>(0, kStageFrames, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
        using V = decltype(kind);
        const V drive = splat<V>(0.3) + splat<V>(0.001) * loadAs<V>(a.decay + i);
        // The two factors depend on the drive alone, so they are worked out once and shared by
        // both channels.
        const V wet = saturatorWet(drive);
        const V dry = saturatorDry(drive);
        for (int c = 0; c < 2; ++c) {
            const V result = softSaturate(loadAs<V>(a.signal[c] + i) * splat<V>(16.0), wet, dry);
            // A single double cannot be folded into the pack of peaks. The chunk of 64 frames
            // divides evenly into packs of four registers, 8 lanes with SSE2 or 16 with AVX2.
            if constexpr (!std::is_same_v<V, double>) {
                peak[c] = maxOf(result, peak[c]);
            }
            storeSamples(result, a.out[c] + i);
        }
    });
    for (int c = 0; c < 2; ++c) {
        double lanes[OutputPack::kLanes];
        peak[c].store(lanes);
        // Folds the separate lanes and the earlier peak into one number per channel.
        peaks[c] = largestOf<Pack>(lanes, OutputPack::kLanes, peaks[c]);
    }
}

/// ns per stereo frame of one stage over blocks of kStageChunks chunks of the drum signal.
void runStage(benchmark::State& state, StageBody body)
{
    bench::Buffers buffers = bench::makeBuffers(bench::kDrums);
    // The braces zero the arrays, so the level history has defined values before the first chunk.
    StageArrays arrays{};
    for (int i = 0; i <= kStageFrames; ++i) {
        // A geometric fall from 1: the next entries are 0.99609375 and about 0.9922. The loop
        // includes index kStageFrames, hence the extra element in the array.
        arrays.decay[i] = i == 0 ? 1.0 : arrays.decay[i - 1] * (1.0 - 1.0 / 256.0);
    }
    const std::size_t frames = kStageFrames * kStageChunks;
    std::size_t position = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int chunk = 0; chunk < kStageChunks; ++chunk) {
            // Chunks of one block lie back to back, at offsets 0, 64 and so on up to 448 from the
            // block's position.
            const std::size_t at = position + static_cast<std::size_t>(chunk * kStageFrames);
            body(arrays, &buffers.inLeft[at], &buffers.inRight[at]);
            // Makes the compiler treat memory as used here, so a chunk's stores cannot be dropped
            // as unread.
            benchmark::ClobberMemory();
        }
        position = bench::nextPosition(position, frames);
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    // Divides by all frames processed: 1000 iterations are 512000 frames, so 1024000 ns would
    // report 2 ns per frame.
    state.counters["ns_per_frame"] =
        elapsed.count() / (static_cast<double>(state.iterations()) * static_cast<double>(frames));
}

/// Registers every stage for packs of type Pack, labelled `path`.
template <typename Pack> void registerStages(const std::string& path)
{
    const struct {
        const char* name;
        StageBody body;
    } stages[] = {
        {"InputConditioning", inputConditioning<Pack>},
        {"LogDomain", logDomain<Pack>},
        {"PeakHold", peakHold<Pack>},
        {"Followers", followers<Pack>},
        {"GainComputation", gainComputation<Pack>},
        {"Exp", exponential<Pack>},
        {"OutputStage", outputStage<Pack>},
    };
    for (const auto& stage : stages) {
        // Copied out of the local table because the benchmark runs after this function has
        // returned; the lambda then holds the function pointer by value.
        const StageBody body = stage.body;
        // The name joins stage and path, for example "EngineStage/PeakHold/AVX2", which keeps the
        // entries of different instruction sets apart.
        benchmark::RegisterBenchmark(("EngineStage/" + std::string(stage.name) + "/" + path).c_str(),
                                     [body](benchmark::State& state) { runStage(state, body); });
    }
}

} // namespace
