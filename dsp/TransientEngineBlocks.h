#pragma once

// The engine's block loop, written once as templates over the pack type of its vector
// passes. Included only by the engine's sources, each of which instantiates it for one
// instruction set; every function here is either a template over the pack type or always
// inlined, so no out-of-line code compiled for one instruction set can stand in for
// another's.

#include "dsp/DetectorMath.h"
#include "dsp/FollowerStep.h"
#include "dsp/TransientEngine.h"

#include <cmath>

namespace dsp {

/// Targets read once per block: setter calls land between blocks.
struct TransientEngine::BlockSettings {
    double thresholdOffset;
    double fastAttack;
    double slowAttackTarget;
    double deadBandTarget;
    double recoveryTarget;
    double ratioTarget; // inFactor * ratioTarget
    double gainTarget;
    double overdriveTarget;
    double smoothing;
    bool saturatorActive;
    bool ditherOn;
};

/// A parameter smoother over one chunk. The smoother x += (target - x + epsilon) * c has
/// the closed form target + offset * (1 - c)^i after i samples (the alternating epsilon
/// adds less than 1e-16), so its values need no serial loop of their own.
struct TransientEngine::Glide {
    double target;
    double offset; // value - target at the start of the chunk

    /// A smoother whose distance to its target has shrunk below this is taken as settled:
    /// far below the rounding of the values it smooths, and it keeps the distance out of the
    /// subnormal range.
    static constexpr double kSettledDistance = 1e-18;

    EDGEFORM_INLINE Glide() : target(0.0), offset(0.0) {}
    EDGEFORM_INLINE Glide(double value, double targetValue) : target(targetValue), offset(value - targetValue) {}

    /// Value at sample i of the chunk (one or a pack of samples), given the decay table.
    template <typename V = double>
    EDGEFORM_INLINE V at(const double* decay, int i) const
    {
        // A settled smoother is its target: adding zero times the decay changes nothing.
        if (offset == 0.0) {
            return splat<V>(target);
        }
        return splat<V>(target) + splat<V>(offset) * loadAs<V>(decay + i);
    }

    /// Value after `count` samples.
    EDGEFORM_INLINE double after(const double* decay, int count) const
    {
        const double left = offset * decay[count];
        return std::fabs(left) < kSettledDistance ? target : target + left;
    }
};

/// Meter values gathered over a block, merged into the shared meters at its end.
struct TransientEngine::BlockMeters {
    // No member initialisers: value-initialised ({}) to zeros, with no constructor of its own.
    double peaks[kPeakMeterCount];
    double change;
    double changeMagnitude;
};

/// The front end's loop-carried values: both channels' DC estimates as the two lanes of a
/// register (left, or mono, in the low lane; a mono engine carries a copy of its channel in
/// the high lane), the anti-denormal offset of the next sample and the estimator's keep
/// factor (1 - its coefficient) in both lanes.
struct TransientEngine::FrontEndState {
    DoublePack<1> dc;
    DoublePack<1> keep;
    double epsilon;
};

/// The detector's loop-carried values: the followers with their ramp, and the held level
/// of the peak hold.
struct TransientEngine::DetectorState {
    FollowerState followers;
    double held;
};

/// A chunk of at most kChunkLength frames on its way through the block loop: where its
/// samples come from and go, its smoothed values, and the arrays its stages hand on. Its
/// front end, detector and output stage run in three successive rounds of the loop, each
/// beside the other stages of the neighbouring chunks.
template <int Channels, typename Sample, typename Pack>
struct TransientEngine::PendingChunk {
    int count = 0;
    const Sample* in[Channels] = {};
    Sample* out[Channels] = {};
    bool saturatorActive = false;
    bool ditherOn = false;
    bool replacing = true; // false: the output is added to what the buffer holds
    const double* decayAt = nullptr;
    Glide slowAttack;
    Glide recovery;
    Glide gain;
    Glide deadBand;
    Glide ratio;
    Glide drive;
    /// The detector-scaled signal: the delayLength samples before the chunk, then the
    /// chunk's own. Sample i of the output stage is signal[c][i]; the next chunk's delayed
    /// signal starts with the entries from signal[c][count].
    double signal[Channels][kMaxDelayLength + kChunkLength];
    /// The linked peaks from level[kHistoryLength], then their levels; then, from level[0],
    /// the peak hold's window maxima.
    double level[PeakHold::kHistoryLength + kChunkLength];
    /// The DC estimator's input for each frame as a (left, right) pair (a mono chunk's in both
    /// places), so that both channels' steps are one; and each channel's estimate from before
    /// the step, apart, so that no read of an input waits on the store of an estimate.
    double dcInput[2 * kChunkLength];
    double dcBefore[Channels][kChunkLength];
    double change[kChunkLength];           // the follower difference, then the gain change
    double magnitude[kChunkLength];        // |gain change|
    double gains[kChunkLength];            // linear gain, output scale included
    double dither[Channels][kChunkLength]; // dither added to each result
    Pack packPeaks[Channels];   // output meters over the samples taken in packs
    double samplePeaks[Channels]; // and over those taken one at a time

    template <int K>
    EDGEFORM_INLINE void raisePeak(int c, VectorPack<typename Pack::Registers, K> value)
    {
        using Registers = typename Pack::Registers;
        constexpr int kPackRegisters = Pack::kLanes / Registers::kWidth;
        for (int k = 0; k < K; ++k) {
            typename Registers::Double& lanes = packPeaks[c].v[k % kPackRegisters];
            lanes = Registers::max(value.v[k], lanes);
        }
    }
    EDGEFORM_INLINE void raisePeak(int c, double value) { samplePeaks[c] = maxOf(value, samplePeaks[c]); }

    /// The first half of the output stage: gain change and linear gain of sample i (V =
    /// double) or of the pack of samples from i.
    template <typename V>
    EDGEFORM_INLINE void takeGain(int i)
    {
        const V value = applyDeadBand(loadAs<V>(change + i), deadBand.at<V>(decayAt, i)) * ratio.at<V>(decayAt, i);
        storeTo(value, change + i);
        storeTo(absOf(value), magnitude + i);
        // The output scale is a power of two, so folding it into the gain changes no rounding.
        storeTo(gainFromChange(value) * gain.at<V>(decayAt, i) * splat<V>(kOutputScale), gains + i);
    }

    /// The second half: the gain, the saturator and the dither applied, written to the
    /// output buffers.
    template <typename V>
    EDGEFORM_INLINE void applyGain(int i)
    {
        const V gainNow = loadAs<V>(gains + i);
        const V driveNow = drive.at<V>(decayAt, i);
        const V wet = saturatorWet(driveNow);
        const V dry = saturatorDry(driveNow);
        for (int c = 0; c < Channels; ++c) {
            const V gained = loadAs<V>(signal[c] + i) * gainNow;
            V result = saturatorActive ? softSaturate(gained, wet, dry) : hardClip(gained);
            if (ditherOn) {
                result = result + loadAs<V>(dither[c] + i);
            }
            raisePeak(c, result);
            if (!replacing) {
                result = result + loadSamples<V>(out[c] + i);
            }
            storeSamples(result, out[c] + i);
        }
    }
};

template <int Channels, typename Sample, typename Pack>
void TransientEngine::startChunk(const BlockSettings& settings, PendingChunk<Channels, Sample, Pack>& chunk,
                                 const PendingChunk<Channels, Sample, Pack>* before, const Sample* const* in,
                                 Sample* const* out, std::int32_t start, int count, bool replacing)
{
    chunk.count = count;
    chunk.replacing = replacing;
    for (int c = 0; c < Channels; ++c) {
        chunk.packPeaks[c] = Pack::splat(0.0);
        chunk.samplePeaks[c] = 0.0;
    }
    // The delayed signal starts with the last delayLength scaled samples: the end of the
    // chunk before, or the line that the previous block left.
    const int length = delayLength;
    for (int c = 0; c < Channels; ++c) {
        const double* const from = before != nullptr ? before->signal[c] + before->count : channels[c].line;
        for (int i = 0; i < length; ++i) {
            chunk.signal[c][i] = from[i];
        }
    }
    for (int c = 0; c < Channels; ++c) {
        chunk.in[c] = in[c] + start;
        chunk.out[c] = out[c] + start;
    }
    chunk.saturatorActive = settings.saturatorActive;
    chunk.ditherOn = settings.ditherOn;
    chunk.decayAt = decay;
    chunk.slowAttack = Glide(slowAttack, settings.slowAttackTarget);
    chunk.recovery = Glide(recovery, settings.recoveryTarget);
    chunk.gain = Glide(gain, settings.gainTarget);
    chunk.deadBand = Glide(deadBand, settings.deadBandTarget);
    chunk.ratio = Glide(ratio, settings.ratioTarget);
    chunk.drive = Glide(overdrive, settings.overdriveTarget);
    advanceSmoothers(settings, count);
    if (chunk.ditherOn) {
        std::int32_t random[Channels * kChunkLength];
        noise.fill(random, Channels * count);
        for (int c = 0; c < Channels; ++c) {
            std::int32_t previous = channels[c].previousRandom;
            for (int i = 0; i < count; ++i) {
                const std::int32_t r = random[i * Channels + c];
                chunk.dither[c][i] = (r - previous) * ditherScale;
                previous = r;
            }
            channels[c].previousRandom = previous;
        }
    }
}

template <int Channels, typename Sample, typename Pack>
void TransientEngine::guardFrontEnd(FrontEndState& state, PendingChunk<Channels, Sample, Pack>& chunk)
{
    const int count = chunk.count;
    const double epsilonNow = state.epsilon;
    const double step = dcCoefficient;
    forEachLane<Pack>(0, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
        using V = decltype(kind);
        // The anti-denormal offset alternates in sign from sample to sample.
        const V epsilonThere = alternatingFrom<V>(epsilonNow, i);
        V input[Channels];
        for (int c = 0; c < Channels; ++c) {
            const V guarded = guardInput(loadSamples<V>(chunk.in[c] + i), epsilonThere);
            storeTo(guarded, chunk.signal[c] + delayLength + i);
            input[c] = dcStepInput(guarded, splat<V>(step));
        }
        storePairs(input[0], input[Channels - 1], chunk.dcInput + 2 * i);
    });
    state.epsilon = count % 2 == 0 ? state.epsilon : -state.epsilon;
}

template <int Channels, typename Sample, typename Pack>
EDGEFORM_INLINE void TransientEngine::stepDc(FrontEndState& state, PendingChunk<Channels, Sample, Pack>& chunk,
                                             int i)
{
    const DoublePack<1> before = state.dc;
    state.dc = dcAdvance(before, state.keep, DoublePack<1>::load(chunk.dcInput + 2 * i));
    BaseRegisters::storeLow(chunk.dcBefore[0] + i, before.v[0]);
    if (Channels == 2) {
        BaseRegisters::storeHigh(chunk.dcBefore[Channels - 1] + i, before.v[0]);
    }
}

template <int Channels, typename Sample, typename Pack>
void TransientEngine::removeChunkDc(PendingChunk<Channels, Sample, Pack>& chunk)
{
    for (int c = 0; c < Channels; ++c) {
        double* const value = chunk.signal[c] + delayLength;
        const double* const before = chunk.dcBefore[c];
        forEachLane<Pack>(0, chunk.count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
            using V = decltype(kind);
            storeTo(removeDc(loadAs<V>(value + i), loadAs<V>(before + i)), value + i);
        });
    }
}

template <int Channels, typename Sample, typename Pack>
void TransientEngine::runFrontEnd(FrontEndState& state, PendingChunk<Channels, Sample, Pack>& chunk)
{
    // Alone, only the DC estimator's multiply-add runs one frame at a time.
    guardFrontEnd(state, chunk);
    for (int i = 0; i < chunk.count; ++i) {
        stepDc(state, chunk, i);
    }
    removeChunkDc(chunk);
}

template <int Channels, typename Sample, typename Pack>
void TransientEngine::finishFrontEnd(PendingChunk<Channels, Sample, Pack>& chunk, BlockMeters& meters)
{
    const int count = chunk.count;
    const double* scaled[Channels];
    for (int c = 0; c < Channels; ++c) {
        scaled[c] = chunk.signal[c] + delayLength;
        // Input meters: the scaling by 1/16 is exact, so the largest scaled sample times 16
        // is the largest sample.
        const double largest = largestOf<Pack>(scaled[c], count, 0.0) / kDetectorInputScale;
        meters.peaks[c] = maxOf(largest, meters.peaks[c]);
    }
    // The linked peak, its level and the peak hold's window maxima. The level's logarithm is
    // one long dependency chain per pack: packs of twice the usual width keep four of them
    // in flight.
    double* const level = chunk.level + PeakHold::kHistoryLength;
    using LevelPack = VectorPack<typename Pack::Registers, 4>;
    forEachLane<LevelPack>(0, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
        using V = decltype(kind);
        V linked = absOf(loadAs<V>(scaled[0] + i));
        if (Channels == 2) {
            linked = maxOf(absOf(loadAs<V>(scaled[Channels - 1] + i)), linked);
        }
        storeTo(signalLevel(linked), level + i);
    });
    peakHold.takeWindowMaxima<Pack>(chunk.level, count);
}

template <int Channels, typename Sample, typename Pack, typename Alongside, typename Beside>
EDGEFORM_INLINE void TransientEngine::runDetector(DetectorState& state, PendingChunk<Channels, Sample, Pack>& chunk,
                                                  double thresholdOffset, double fastAttackNow, Alongside&& alongside,
                                                  Beside&& beside)
{
    // The peak hold's clamp and the followers with their release ramp are the detector's
    // recurrences. The hold's (a min and a max per frame) runs first on its own; then every
    // per-frame value of the followers' step is computed across frames, so that their loop
    // holds little but the recurrence itself. `alongside(i)` is independent work for sample
    // i (the next chunk's DC estimator, a recurrence of its own) and `beside(i)` independent
    // work for the Pack::kLanes samples from i (the previous chunk's gains); the core
    // overlaps both with the followers.
    using Lane = DoublePack<1>;
    const int count = chunk.count;
    const double* const decayAt = chunk.decayAt;
    double held[kChunkLength];
    double level = state.held;
    for (int i = 0; i < count; ++i) {
        held[i] = level;
        level = PeakHold::follow(level, chunk.level[i]);
    }
    state.held = level;
    FollowerInputs inputs;
    const Glide slow = chunk.slowAttack;
    const Glide release = chunk.recovery;
    const double increment = rampIncrement;
    forEachLane<Pack>(0, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
        using V = decltype(kind);
        fillFollowerInputs(inputs, i, loadAs<V>(held + i), thresholdOffset, release.at<V>(decayAt, i),
                           slow.at<V>(decayAt, i), fastAttackNow, increment);
    });
    double before[2 * kChunkLength]; // (fast, slow) before each sample
    const Lane increments = Lane::splat(increment);
    const auto step = [&](int i) EDGEFORM_INLINE_LAMBDA {
        stepFollowers<typename Pack::Registers>(state.followers, inputs, i, increments, before + 2 * i);
        alongside(i);
    };
    constexpr int kLanes = Pack::kLanes;
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
#pragma GCC unroll 8
        for (int j = 0; j < kLanes; ++j) {
            step(i + j);
        }
        beside(i);
    }
    for (; i < count; ++i) {
        step(i);
    }
    for (int j = 0; j < count; ++j) {
        chunk.change[j] = before[2 * j] - before[2 * j + 1];
    }
}

template <int Channels, typename Sample, typename Pack>
void TransientEngine::finishOutput(PendingChunk<Channels, Sample, Pack>& chunk, int from, BlockMeters& meters)
{
    const int count = chunk.count;
    // In two passes: each is short enough that many of its packs are in flight at once.
    forEachLane<Pack>(from, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
        chunk.template takeGain<decltype(kind)>(i);
    });
    forEachLane<VectorPack<typename Pack::Registers, 4>>(0, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
        chunk.template applyGain<decltype(kind)>(i);
    });
    // Gain-change meter: the first change of the largest magnitude. The largest magnitude
    // is found first, so the search runs only when the meter is beaten.
    const double largest = largestOf<Pack>(chunk.magnitude, count, 0.0);
    if (largest > meters.changeMagnitude) {
        for (int i = 0; i < count; ++i) {
            if (chunk.magnitude[i] == largest) {
                meters.changeMagnitude = largest;
                meters.change = chunk.change[i];
                break;
            }
        }
    }
    lastGainChange = chunk.change[count - 1];
    for (int c = 0; c < Channels; ++c) {
        double lanes[Pack::kLanes];
        chunk.packPeaks[c].store(lanes);
        meters.peaks[2 + c] = largestOf<Pack>(lanes, Pack::kLanes, maxOf(chunk.samplePeaks[c], meters.peaks[2 + c]));
    }
}

template <int Channels, typename Sample, typename Pack>
void TransientEngine::processBlock(const Sample* const* in, Sample* const* out, std::int32_t frames,
                                   bool replacing, bool passThrough)
{
    if (frames <= 0) {
        return;
    }
    if (passThrough) {
        for (std::int32_t i = 0; i < frames; ++i) {
            for (int c = Channels - 1; c >= 0; --c) {
                const double input = static_cast<double>(in[c][i]);
                out[c][i] = replacing ? static_cast<Sample>(input)
                                      : static_cast<Sample>(input + static_cast<double>(out[c][i]));
            }
        }
        return;
    }
    using Chunk = PendingChunk<Channels, Sample, Pack>;
    const BlockSettings settings = loadSettings();
    prepareBlock(settings);
    BlockMeters block{};
    FrontEndState front;
    front.dc.v[0] = BaseRegisters::pair(channels[Channels - 1].dc, channels[0].dc);
    front.keep = DoublePack<1>::splat(1.0 - dcCoefficient);
    front.epsilon = epsilon;
    DetectorState detector;
    detector.followers.envelopes.v[0] = BaseRegisters::pair(slowEnvelope, fastEnvelope);
    detector.followers.setRamp(recoveryRamp);
    detector.held = peakHold.heldLevel();

    // Chunk by chunk, as a pipeline of three stages: round k runs the detector of chunk k
    // with the front end of chunk k + 1 and the gains of chunk k - 1 beside it, so that the
    // recurrences of the DC removal and of the detector overlap and vector work fills the
    // gaps; chunk k - 1's saturator pass follows the round. Every pass works on the chunks'
    // own arrays, which nothing else can alias, so the passes without a recurrence vectorise
    // without run-time overlap checks.
    Chunk chunks[3];
    const auto chunkCountOf = [frames](std::int32_t start) {
        return static_cast<int>(frames - start < kChunkLength ? frames - start : kChunkLength);
    };
    const int rounds = static_cast<int>((frames + kChunkLength - 1) / kChunkLength);
    startChunk(settings, chunks[0], static_cast<const Chunk*>(nullptr), in, out, 0, chunkCountOf(0), replacing);
    runFrontEnd(front, chunks[0]);
    finishFrontEnd(chunks[0], block);
    for (int k = 0; k < rounds; ++k) {
        Chunk& current = chunks[k % 3];
        Chunk* const next = k + 1 < rounds ? &chunks[(k + 1) % 3] : nullptr;
        Chunk* const previous = k > 0 ? &chunks[(k + 2) % 3] : nullptr;
        if (next != nullptr) {
            const std::int32_t start = static_cast<std::int32_t>(k + 1) * kChunkLength;
            startChunk(settings, *next, &current, in, out, start, chunkCountOf(start), replacing);
        }
        int done = 0;
        const auto frontEndBeside = [&](int i) EDGEFORM_INLINE_LAMBDA { stepDc(front, *next, i); };
        const auto outputBeside = [&](int i) EDGEFORM_INLINE_LAMBDA {
            if (i + Pack::kLanes <= previous->count) {
                previous->template takeGain<Pack>(i);
                done = i + Pack::kLanes;
            }
        };
        const auto nothing = [](int) EDGEFORM_INLINE_LAMBDA {};
        // A next chunk shorter than this one (the block's last) runs its front end alone.
        const bool frontEndAlongside = next != nullptr && next->count == current.count;
        if (frontEndAlongside) {
            guardFrontEnd(front, *next);
        }
        const double offset = settings.thresholdOffset;
        const double fast = settings.fastAttack;
        if (frontEndAlongside && previous != nullptr) {
            runDetector(detector, current, offset, fast, frontEndBeside, outputBeside);
        } else if (frontEndAlongside) {
            runDetector(detector, current, offset, fast, frontEndBeside, nothing);
        } else if (previous != nullptr) {
            runDetector(detector, current, offset, fast, nothing, outputBeside);
        } else {
            runDetector(detector, current, offset, fast, nothing, nothing);
        }
        if (next != nullptr) {
            if (frontEndAlongside) {
                removeChunkDc(*next);
            } else {
                runFrontEnd(front, *next);
            }
            finishFrontEnd(*next, block);
        }
        if (previous != nullptr) {
            finishOutput(*previous, done, block);
        }
    }
    Chunk& last = chunks[(rounds - 1) % 3];
    finishOutput(last, 0, block);
    for (int c = 0; c < Channels; ++c) {
        for (int i = 0; i < delayLength; ++i) {
            channels[c].line[i] = last.signal[c][last.count + i];
        }
    }

    double dcLanes[2];
    front.dc.store(dcLanes);
    for (int c = 0; c < Channels; ++c) {
        channels[c].dc = dcLanes[c];
    }
    epsilon = front.epsilon;
    fastEnvelope = detector.followers.fast();
    slowEnvelope = detector.followers.slow();
    recoveryRamp = detector.followers.ramp(rampIncrement);
    peakHold.setHeldLevel(detector.held);
    publishMeters(block);
}

} // namespace dsp
