#pragma once

// The engine's block loop, written once as templates over the pack type of its vector
// passes. Included only by the engine's sources, each of which instantiates it for one
// instruction set; every function here is either a template over the pack type or always
// inlined, so no out-of-line code compiled for one instruction set can stand in for
// another's.

#include "dsp/DetectorMath.h"
#include "dsp/TransientEngine.h"

#include <cmath>
#include <cstring>

namespace dsp {

/// Moves `count` doubles from `source` to `destination` (the ranges may overlap).
EDGEFORM_INLINE void copyValues(const double* source, int count, double* destination)
{
    std::memmove(destination, source, sizeof(double) * static_cast<std::size_t>(count));
}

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

template <typename Pack, typename Beside>
void TransientEngine::runFollowers(const BlockSettings& settings, Glide slowAttackGlide, Glide recoveryGlide,
                                   double* levels, double* difference, int count, Beside&& beside)
{
    // The followers and the release ramp are the only recurrence of the detector, and the
    // loop below holds nothing else of it: before it, vector passes take the level above
    // threshold and the smoothed coefficients; after it come the follower difference and,
    // in the output stage, the dead band and ratio. `beside` is independent work (the
    // previous chunk's output stage) that the core overlaps with the recurrence, one call
    // per Pack::kLanes steps (the samples one pack of it covers).
    double* const targets = levels;
    double releaseRates[kChunkLength];
    double attacks[2 * kChunkLength]; // (fast, slow) per sample
    double before[2 * kChunkLength];  // (fast, slow) before each sample
    const double offset = settings.thresholdOffset;
    const double fastAttackNow = settings.fastAttack;
    const double* const decayAt = decay;
    forEachLane<Pack>(0, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
        using V = decltype(kind);
        storeTo(maxOf(loadAs<V>(levels + i) + splat<V>(offset), splat<V>(0.0)), targets + i);
        storeTo(recoveryGlide.at<V>(decayAt, i), releaseRates + i);
    });
    for (int i = 0; i < count; ++i) {
        attacks[2 * i] = fastAttackNow;
        attacks[2 * i + 1] = slowAttackGlide.at(decayAt, i);
    }

    // Both followers run as one step on the two lanes of a register (fast in the low lane,
    // slow in the high lane): the selects stay single min, max and mask instructions, with no
    // branch and no move through general registers on the recurrence.
    using Lane = DoublePack<1>;
    const Lane increment = Lane::splat(rampIncrement);
    Lane state;
    state.v[0] = _mm_set_pd(slowEnvelope, fastEnvelope);
    Lane ramp = Lane::splat(recoveryRamp);
    const auto step = [&](int i) EDGEFORM_INLINE_LAMBDA {
        const Lane target = Lane::splat(targets[i]);
        const Lane release = Lane::splat(releaseRates[i]) * ramp;
        const Lane attack = Lane::load(attacks + 2 * i);
        state.store(before + 2 * i);
        const Lane next = followEnvelope(state, target, attack, release);
        // The ramp restarts when the slow follower rose (the high lane's comparison).
        const __m128d rose = _mm_cmpgt_pd(next.v[0], state.v[0]);
        PackMask<Sse2Registers, 1> slowRose;
        slowRose.v[0] = _mm_unpackhi_pd(rose, rose);
        ramp = select(slowRose, increment, ramp + increment);
        state = next;
    };
    int i = 0;
    constexpr int kLanes = Pack::kLanes;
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
    fastEnvelope = _mm_cvtsd_f64(state.v[0]);
    slowEnvelope = _mm_cvtsd_f64(_mm_unpackhi_pd(state.v[0], state.v[0]));
    recoveryRamp = _mm_cvtsd_f64(ramp.v[0]);
    for (int j = 0; j < count; ++j) {
        difference[j] = before[2 * j] - before[2 * j + 1];
    }
}

/// A chunk whose detector has run (or is running) and whose output stage is pending: the
/// smoothed values of its samples, its delayed signal, its dither steps and where its
/// output goes. The block loop runs the output stage of one chunk beside the followers of
/// the next.
template <int Channels, typename Sample, typename Pack>
struct TransientEngine::PendingChunk {
    int count = 0;
    Sample* out[Channels] = {};
    bool saturatorActive = false;
    bool ditherOn = false;
    Glide gain;
    Glide deadBand;
    Glide ratio;
    Glide drive;
    double decayAt[kChunkLength];
    double change[kChunkLength];    // the follower difference, then the gain change
    double magnitude[kChunkLength]; // |gain change|
    double signal[Channels][kChunkLength]; // the delayed detector-scaled signal, then the result
    double dither[Channels][kChunkLength]; // dither added to each result

    /// The output stage for sample i (V = double) or the pack of samples from i.
    template <typename V>
    EDGEFORM_INLINE void process(int i)
    {
        const V value = applyDeadBand(loadAs<V>(change + i), deadBand.at<V>(decayAt, i)) * ratio.at<V>(decayAt, i);
        storeTo(value, change + i);
        storeTo(absOf(value), magnitude + i);
        // The output scale is a power of two, so folding it into the gain changes no rounding.
        const V gainNow = gainFromChange(value) * gain.at<V>(decayAt, i) * splat<V>(kOutputScale);
        const V driveNow = drive.at<V>(decayAt, i);
        const V wet = saturatorWet(driveNow);
        const V dry = saturatorDry(driveNow);
        for (int c = 0; c < Channels; ++c) {
            const V gained = loadAs<V>(signal[c] + i) * gainNow;
            V result = saturatorActive ? softSaturate(gained, wet, dry) : hardClip(gained);
            if (ditherOn) {
                result = result + loadAs<V>(dither[c] + i);
            }
            storeTo(result, signal[c] + i);
        }
    }
};

template <int Channels, typename Sample, typename Pack>
void TransientEngine::runFrontEnd(const Sample* const* in, int count, double (*scaled)[kChunkLength], double* level,
                                  BlockMeters& meters)
{
    // DC removal, input meters and detector scaling. The DC step dc + (x - dc + offset) * k
    // is evaluated as dc * (1 - k) + (x + offset) * k: only the multiply-add on dc is a
    // recurrence; the guard before it and the subtraction after it run as vector passes.
    const double step = dcCoefficient;
    const double keep = 1.0 - step;
    const double eps = epsilon;
    double guarded[Channels][kChunkLength];
    double estimate[Channels][kChunkLength];
    for (int c = 0; c < Channels; ++c) {
        double* const x = guarded[c];
        for (int i = 0; i < count; ++i) {
            x[i] = static_cast<double>(in[c][i]);
        }
        // The anti-denormal offset alternates in sign from sample to sample, starting with
        // the current epsilon; packs start at even samples.
        forEachLane<Pack>(0, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
            using V = decltype(kind);
            const V alternating = alternatingFrom<V>(eps, i);
            const V value = guardInput(loadAs<V>(x + i), alternating);
            storeTo(value, x + i);
            storeTo((value + splat<V>(kDenormalOffset)) * splat<V>(step), estimate[c] + i);
        });
    }
    {
        double dc[Channels];
        for (int c = 0; c < Channels; ++c) {
            dc[c] = channels[c].dc;
        }
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < Channels; ++c) {
                const double input = estimate[c][i];
                estimate[c][i] = dc[c];
                dc[c] = dc[c] * keep + input;
            }
        }
        for (int c = 0; c < Channels; ++c) {
            channels[c].dc = dc[c];
        }
    }
    for (int c = 0; c < Channels; ++c) {
        forEachLane<Pack>(0, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
            using V = decltype(kind);
            const V y = loadAs<V>(guarded[c] + i) - loadAs<V>(estimate[c] + i) + splat<V>(kDenormalOffset);
            storeTo(y, guarded[c] + i);
            storeTo(y * splat<V>(kDetectorInputScale), scaled[c] + i);
        });
        meters.peaks[c] = largestOf<Pack>(guarded[c], count, meters.peaks[c]);
    }
    if (count & 1) {
        epsilon = -epsilon;
    }

    // Linked peak, its level and the peak hold.
    forEachLane<Pack>(0, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
        using V = decltype(kind);
        V linked = absOf(loadAs<V>(scaled[0] + i));
        if (Channels == 2) {
            linked = maxOf(absOf(loadAs<V>(scaled[Channels - 1] + i)), linked);
        }
        storeTo(detectorLevel(linked), level + i);
    });
    peakHold.process<Pack>(level, level, count);
}

template <int Channels, typename Sample, typename Pack>
void TransientEngine::beginOutput(const BlockSettings& settings, PendingChunk<Channels, Sample, Pack>& chunk,
                                  const double (*scaled)[kChunkLength], Sample* const* out, int count)
{
    chunk.count = count;
    chunk.saturatorActive = settings.saturatorActive;
    chunk.ditherOn = settings.ditherOn;
    chunk.gain = Glide(gain, settings.gainTarget);
    chunk.deadBand = Glide(deadBand, settings.deadBandTarget);
    chunk.ratio = Glide(ratio, settings.ratioTarget);
    chunk.drive = Glide(overdrive, settings.overdriveTarget);
    copyValues(decay, count, chunk.decayAt);
    std::int32_t random[Channels * kChunkLength];
    if (chunk.ditherOn) {
        noise.fill(random, Channels * count);
    }
    const int length = delayLength;
    for (int c = 0; c < Channels; ++c) {
        chunk.out[c] = out[c];
        ChannelState& channel = channels[c];
        // The line holds the last delayLength scaled samples, oldest first: the chunk's
        // delayed signal is the line followed by the chunk's own samples, and the line
        // keeps the newest delayLength of both.
        double* const signal = chunk.signal[c];
        const int fromLine = count < length ? count : length;
        copyValues(channel.line, fromLine, signal);
        copyValues(scaled[c], count - fromLine, signal + fromLine);
        if (count < length) {
            copyValues(channel.line + count, length - count, channel.line);
            copyValues(scaled[c], count, channel.line + (length - count));
        } else {
            copyValues(scaled[c] + (count - length), length, channel.line);
        }
        if (chunk.ditherOn) {
            std::int32_t previous = channel.previousRandom;
            for (int i = 0; i < count; ++i) {
                const std::int32_t r = random[i * Channels + c];
                chunk.dither[c][i] = (r - previous) * ditherScale;
                previous = r;
            }
            channel.previousRandom = previous;
        }
    }
}

template <int Channels, typename Sample, typename Pack>
void TransientEngine::finishOutput(PendingChunk<Channels, Sample, Pack>& chunk, int from, bool replacing,
                                   BlockMeters& meters)
{
    const int count = chunk.count;
    forEachLane<Pack>(from, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
        chunk.template process<decltype(kind)>(i);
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
        const double* const result = chunk.signal[c];
        meters.peaks[2 + c] = largestOf<Pack>(result, count, meters.peaks[2 + c]);
        Sample* const destination = chunk.out[c];
        if (replacing) {
            for (int i = 0; i < count; ++i) {
                destination[i] = static_cast<Sample>(result[i]);
            }
        } else {
            for (int i = 0; i < count; ++i) {
                destination[i] = static_cast<Sample>(result[i] + static_cast<double>(destination[i]));
            }
        }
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
    const BlockSettings settings = loadSettings();
    prepareBlock(settings);
    BlockMeters block{};
    // Chunk by chunk: the front end (DC removal, level, peak hold), then the followers, with
    // the output stage of the previous chunk run beside them; the last chunk's output stage
    // runs alone. Every pass works on local arrays, which nothing else can alias, so the
    // passes without a recurrence vectorise without run-time overlap checks.
    PendingChunk<Channels, Sample, Pack> chunks[2];
    PendingChunk<Channels, Sample, Pack>* previous = nullptr;
    int slot = 0;
    for (std::int32_t start = 0; start < frames; start += kChunkLength) {
        const int count = static_cast<int>(frames - start < kChunkLength ? frames - start : kChunkLength);
        const Sample* chunkIn[Channels];
        Sample* chunkOut[Channels];
        for (int c = 0; c < Channels; ++c) {
            chunkIn[c] = in[c] + start;
            chunkOut[c] = out[c] + start;
        }
        double scaled[Channels][kChunkLength];
        double level[kChunkLength];
        runFrontEnd<Channels, Sample, Pack>(chunkIn, count, scaled, level, block);
        PendingChunk<Channels, Sample, Pack>& current = chunks[slot];
        beginOutput<Channels, Sample, Pack>(settings, current, scaled, chunkOut, count);
        const Glide slowAttackGlide(slowAttack, settings.slowAttackTarget);
        const Glide recoveryGlide(recovery, settings.recoveryTarget);
        advanceSmoothers(settings, count);
        int done = 0;
        runFollowers<Pack>(settings, slowAttackGlide, recoveryGlide, level, current.change, count,
                     [&](int i) EDGEFORM_INLINE_LAMBDA {
                         if (previous != nullptr && i + Pack::kLanes <= previous->count) {
                             previous->template process<Pack>(i);
                             done = i + Pack::kLanes;
                         }
                     });
        if (previous != nullptr) {
            finishOutput(*previous, done, replacing, block);
        }
        previous = &current;
        slot = 1 - slot;
    }
    finishOutput(*previous, 0, replacing, block);
    publishMeters(block);
}

} // namespace dsp
