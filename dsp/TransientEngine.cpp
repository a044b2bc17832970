#include "dsp/TransientEngine.h"

#include "dsp/DetectorMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dsp {

namespace {

/// A smoother whose distance to its target has shrunk below this is taken as settled: far
/// below the rounding of the values it smooths, and it keeps the distance out of the
/// subnormal range.
constexpr double kSettledDistance = 1e-18;
/// (1 / 2^23) * (1 / 32767): one step of a 24-bit signed format per unit of random value.
constexpr double kDitherScale = (1.0 / 8388608.0) * 3.051850947599719e-05;
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();
/// Initial slow-attack and release targets until the effect first applies its parameters.
constexpr double kInitialRiseSeconds = 1e-7;
constexpr double kInitialOvershoot = 0.0001;
constexpr double kInitialReleaseRate = 33333.333333333336;
constexpr double kInitialThresholdOffset = 0.22838244;

/// SSE2 registers per pack in the vectorised passes: two, so that each step of a formula
/// has two independent instructions in flight.
constexpr int kPackRegisters = 2;

constexpr std::memory_order kRelaxed = std::memory_order_relaxed;

double validRate(double sampleRateHz)
{
    const bool valid = sampleRateHz >= TransientEngine::kMinSampleRate
                       && sampleRateHz <= TransientEngine::kMaxSampleRate;
    return valid ? sampleRateHz : TransientEngine::kDefaultSampleRate;
}

void raiseTo(std::atomic<double>& meter, double candidate)
{
    double current = meter.load(kRelaxed);
    while (candidate > current && !meter.compare_exchange_weak(current, candidate, kRelaxed)) {
    }
}

} // namespace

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

    Glide() : target(0.0), offset(0.0) {}
    Glide(double value, double targetValue) : target(targetValue), offset(value - targetValue) {}

    /// Value at sample i of the chunk (one or a pack of samples), given the decay table.
    template <typename V = double>
    V at(const double* decay, int i) const
    {
        return splat<V>(target) + splat<V>(offset) * loadAs<V>(decay + i);
    }

    /// Value after `count` samples.
    double after(const double* decay, int count) const
    {
        const double left = offset * decay[count];
        return std::fabs(left) < kSettledDistance ? target : target + left;
    }
};

/// Meter values gathered over a block, merged into the shared meters at its end.
struct TransientEngine::BlockMeters {
    double peaks[kPeakMeterCount] = {};
    double change = 0.0;
    double changeMagnitude = 0.0;
};

TransientEngine::TransientEngine()
    : thresholdOffset(kInitialThresholdOffset),
      fastAttack(0.0),
      slowAttackTarget(0.0),
      overshoot(kInitialOvershoot),
      deadBandTarget(0.0),
      recoveryTarget(0.0),
      ratioTarget(0.0),
      riseSeconds(kInitialRiseSeconds),
      inFactor(1.0),
      gainTarget(1.0),
      overdriveTarget(0.0),
      saturatorActive(true),
      ditherOff(true)
{
    static_assert(std::atomic<double>::is_always_lock_free, "meters and targets must be lock-free");
    for (std::atomic<double>& meter : meters) {
        meter.store(0.0, kRelaxed);
    }
    setSampleRate(kDefaultSampleRate);
    const double rate = sampleRate.load(kRelaxed);
    slowAttackTarget.store((1.0 / rate) / (kInitialRiseSeconds + 1e-7), kRelaxed);
    recoveryTarget.store(-(1.0 / rate) * kInitialReleaseRate, kRelaxed);
    slowAttack = slowAttackTarget.load(kRelaxed);
    recovery = recoveryTarget.load(kRelaxed);
}

TransientEngine::~TransientEngine() = default;

void TransientEngine::setSampleRate(double sampleRateHz)
{
    const double rate = validRate(sampleRateHz);
    sampleRate.store(rate, kRelaxed);
    dcCoefficient = dcCoefficientFor(rate);
    delayLength = delayLengthFor(rate);
    fastAttack.store(attackFraction(rate, riseSeconds.load(kRelaxed)), kRelaxed);
    rampIncrement = rampIncrementFor(rate);
    smoothingCoefficient.store(smoothingCoefficientFor(rate, smoothingLength), kRelaxed);
    reset();
}

void TransientEngine::reset()
{
    for (ChannelState& channel : channels) {
        channel = ChannelState{};
    }
    peakHold.reset(kMinusInfinity);
    fastEnvelope = 0.0;
    slowEnvelope = 0.0;
    lastGainChange = 0.0;
    gainChangeMeter.store(0.0, kRelaxed);
    for (std::atomic<double>& meter : meters) {
        meter.store(0.0, kRelaxed);
    }
    dcCoefficient = dcCoefficientFor(sampleRate.load(kRelaxed));
    ditherScale = kDitherScale;
}

// A setter whose coefficient would not be finite leaves the previous value in place.
namespace {
void storeIfFinite(std::atomic<double>& target, double value)
{
    if (std::isfinite(value)) {
        target.store(value, kRelaxed);
    }
}
} // namespace

void TransientEngine::setIn(bool on)
{
    saturatorActive.store(on, kRelaxed);
    inFactor.store(on ? 1.0 : 0.0, kRelaxed);
}

void TransientEngine::setGain(double decibels) { storeIfFinite(gainTarget, outputGainFromDecibels(decibels)); }

void TransientEngine::setThreshold(double decibels)
{
    storeIfFinite(thresholdOffset, thresholdOffsetFromDecibels(decibels));
}

void TransientEngine::setDeadBand(double decibels) { storeIfFinite(deadBandTarget, deadBandFromDecibels(decibels)); }

void TransientEngine::setRatio(double value) { storeIfFinite(ratioTarget, value); }

void TransientEngine::setOvershoot(double milliseconds)
{
    const double rate = sampleRate.load(kRelaxed);
    const double attack = attackFraction(rate, milliseconds * kMillisecondsToSeconds + riseSeconds.load(kRelaxed));
    if (std::isfinite(milliseconds) && std::isfinite(attack)) {
        overshoot.store(milliseconds, kRelaxed);
        slowAttackTarget.store(attack, kRelaxed);
    }
}

void TransientEngine::setRiseTime(double milliseconds)
{
    const double rate = sampleRate.load(kRelaxed);
    const double seconds = milliseconds * kMillisecondsToSeconds;
    const double fast = attackFraction(rate, seconds);
    const double slow = attackFraction(rate, overshoot.load(kRelaxed) * kMillisecondsToSeconds + seconds);
    if (std::isfinite(fast) && std::isfinite(slow)) {
        riseSeconds.store(seconds, kRelaxed);
        fastAttack.store(fast, kRelaxed);
        slowAttackTarget.store(slow, kRelaxed);
    }
}

void TransientEngine::setRecovery(double milliseconds)
{
    storeIfFinite(recoveryTarget, releaseCoefficient(sampleRate.load(kRelaxed), milliseconds));
}

void TransientEngine::setOverdrive(double percent)
{
    const double amount = percent * overdriveScale.load(kRelaxed);
    if (std::isfinite(amount)) {
        overdriveTarget.store(amount, kRelaxed);
        saturatorActive.store(percent > 0.0, kRelaxed);
    }
}

void TransientEngine::setOverdriveScale(double scale) { storeIfFinite(overdriveScale, scale); }

void TransientEngine::setDitherEnabled(bool enable) { ditherOff.store(!enable, kRelaxed); }

bool TransientEngine::isDitherEnabled() const { return !ditherOff.load(kRelaxed); }

double TransientEngine::readPeak(int index)
{
    if (index < 0 || index >= kPeakMeterCount) {
        return 0.0;
    }
    return meters[index].exchange(0.0, kRelaxed);
}

double TransientEngine::readGainChange() { return gainChangeMeter.exchange(0.0, kRelaxed); }

int TransientEngine::getLatency() const { return delayLengthFor(sampleRate.load(kRelaxed)); }

double TransientEngine::getSampleRate() const { return sampleRate.load(kRelaxed); }

EngineTargets TransientEngine::getTargets() const
{
    EngineTargets targets;
    targets.sampleRate = sampleRate.load(kRelaxed);
    targets.gainTarget = gainTarget.load(kRelaxed);
    targets.thresholdOffset = thresholdOffset.load(kRelaxed);
    targets.deadBandTarget = deadBandTarget.load(kRelaxed);
    targets.ratioTarget = ratioTarget.load(kRelaxed);
    targets.inFactor = inFactor.load(kRelaxed);
    targets.overshoot = overshoot.load(kRelaxed);
    targets.riseSeconds = riseSeconds.load(kRelaxed);
    targets.fastAttack = fastAttack.load(kRelaxed);
    targets.slowAttackTarget = slowAttackTarget.load(kRelaxed);
    targets.recoveryTarget = recoveryTarget.load(kRelaxed);
    targets.overdriveTarget = overdriveTarget.load(kRelaxed);
    targets.overdriveScale = overdriveScale.load(kRelaxed);
    targets.saturatorActive = saturatorActive.load(kRelaxed);
    targets.ditherOff = ditherOff.load(kRelaxed);
    return targets;
}

TransientEngine::BlockSettings TransientEngine::loadSettings() const
{
    BlockSettings settings;
    settings.thresholdOffset = thresholdOffset.load(kRelaxed);
    settings.fastAttack = fastAttack.load(kRelaxed);
    settings.slowAttackTarget = slowAttackTarget.load(kRelaxed);
    settings.deadBandTarget = deadBandTarget.load(kRelaxed);
    settings.recoveryTarget = recoveryTarget.load(kRelaxed);
    settings.ratioTarget = inFactor.load(kRelaxed) * ratioTarget.load(kRelaxed);
    settings.gainTarget = gainTarget.load(kRelaxed);
    settings.overdriveTarget = overdriveTarget.load(kRelaxed);
    settings.smoothing = smoothingCoefficient.load(kRelaxed);
    settings.saturatorActive = saturatorActive.load(kRelaxed);
    settings.ditherOn = !ditherOff.load(kRelaxed);
    return settings;
}

void TransientEngine::prepareBlock(const BlockSettings& settings)
{
    if (settings.smoothing != decayCoefficient) {
        decayCoefficient = settings.smoothing;
        const double keep = 1.0 - settings.smoothing;
        decay[0] = 1.0;
        for (int i = 1; i <= kChunkLength; ++i) {
            decay[i] = decay[i - 1] * keep;
        }
    }
    if (primed) {
        return;
    }
    primed = true;
    gain = settings.gainTarget;
    deadBand = settings.deadBandTarget;
    slowAttack = settings.slowAttackTarget;
    recovery = settings.recoveryTarget;
    ratio = settings.ratioTarget;
    overdrive = settings.overdriveTarget;
}

void TransientEngine::publishMeters(const BlockMeters& block)
{
    for (int i = 0; i < kPeakMeterCount; ++i) {
        raiseTo(meters[i], block.peaks[i]);
    }
    double current = gainChangeMeter.load(kRelaxed);
    while (block.changeMagnitude > std::fabs(current)
           && !gainChangeMeter.compare_exchange_weak(current, block.change, kRelaxed)) {
    }
}

template <typename Beside>
void TransientEngine::runFollowers(const BlockSettings& settings, Glide slowAttackGlide, Glide recoveryGlide,
                                   double* levels, double* difference, int count, Beside&& beside)
{
    // The followers and the release ramp are the only recurrence of the detector, and the
    // loop below holds nothing else of it: before it, vector passes take the level above
    // threshold and the smoothed coefficients; after it come the follower difference and,
    // in the output stage, the dead band and ratio. `beside` is independent work (the
    // previous chunk's output stage) that the core overlaps with the recurrence, one call
    // per four steps.
    double* const targets = levels;
    double releaseRates[kChunkLength];
    double attacks[2 * kChunkLength]; // (fast, slow) per sample
    double before[2 * kChunkLength];  // (fast, slow) before each sample
    const double offset = settings.thresholdOffset;
    const double fastAttackNow = settings.fastAttack;
    const double* const decayAt = decay;
    forEachLane<kPackRegisters>(0, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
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
        PackMask<1> slowRose;
        slowRose.v[0] = _mm_unpackhi_pd(rose, rose);
        ramp = select(slowRose, increment, ramp + increment);
        state = next;
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        step(i);
        step(i + 1);
        step(i + 2);
        step(i + 3);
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
template <int Channels, typename Sample>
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

template <int Channels, typename Sample>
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
        forEachLane<kPackRegisters>(0, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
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
        forEachLane<kPackRegisters>(0, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
            using V = decltype(kind);
            const V y = loadAs<V>(guarded[c] + i) - loadAs<V>(estimate[c] + i) + splat<V>(kDenormalOffset);
            storeTo(y, guarded[c] + i);
            storeTo(y * splat<V>(kDetectorInputScale), scaled[c] + i);
        });
        meters.peaks[c] = largestOf<kPackRegisters>(guarded[c], count, meters.peaks[c]);
    }
    if (count & 1) {
        epsilon = -epsilon;
    }

    // Linked peak, its level and the peak hold.
    forEachLane<kPackRegisters>(0, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
        using V = decltype(kind);
        V linked = absOf(loadAs<V>(scaled[0] + i));
        if (Channels == 2) {
            linked = maxOf(absOf(loadAs<V>(scaled[Channels - 1] + i)), linked);
        }
        storeTo(detectorLevel(linked), level + i);
    });
    peakHold.process(level, level, count);
}

template <int Channels, typename Sample>
void TransientEngine::beginOutput(const BlockSettings& settings, PendingChunk<Channels, Sample>& chunk,
                                  const double (*scaled)[kChunkLength], Sample* const* out, int count)
{
    chunk.count = count;
    chunk.saturatorActive = settings.saturatorActive;
    chunk.ditherOn = settings.ditherOn;
    chunk.gain = Glide(gain, settings.gainTarget);
    chunk.deadBand = Glide(deadBand, settings.deadBandTarget);
    chunk.ratio = Glide(ratio, settings.ratioTarget);
    chunk.drive = Glide(overdrive, settings.overdriveTarget);
    std::copy(decay, decay + count, chunk.decayAt);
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
        std::copy(channel.line, channel.line + fromLine, signal);
        std::copy(scaled[c], scaled[c] + (count - fromLine), signal + fromLine);
        if (count < length) {
            std::copy(channel.line + count, channel.line + length, channel.line);
            std::copy(scaled[c], scaled[c] + count, channel.line + (length - count));
        } else {
            std::copy(scaled[c] + (count - length), scaled[c] + count, channel.line);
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

template <int Channels, typename Sample>
void TransientEngine::finishOutput(PendingChunk<Channels, Sample>& chunk, int from, bool replacing,
                                   BlockMeters& meters)
{
    const int count = chunk.count;
    forEachLane<kPackRegisters>(from, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
        chunk.template process<decltype(kind)>(i);
    });
    // Gain-change meter: the first change of the largest magnitude. The largest magnitude
    // is found first, so the search runs only when the meter is beaten.
    const double largest = largestOf<kPackRegisters>(chunk.magnitude, count, 0.0);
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
        meters.peaks[2 + c] = largestOf<kPackRegisters>(result, count, meters.peaks[2 + c]);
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

void TransientEngine::advanceSmoothers(const BlockSettings& settings, int count)
{
    gain = Glide(gain, settings.gainTarget).after(decay, count);
    deadBand = Glide(deadBand, settings.deadBandTarget).after(decay, count);
    slowAttack = Glide(slowAttack, settings.slowAttackTarget).after(decay, count);
    recovery = Glide(recovery, settings.recoveryTarget).after(decay, count);
    ratio = Glide(ratio, settings.ratioTarget).after(decay, count);
    overdrive = Glide(overdrive, settings.overdriveTarget).after(decay, count);
}

template <int Channels, typename Sample>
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
    BlockMeters block;
    // Chunk by chunk: the front end (DC removal, level, peak hold), then the followers, with
    // the output stage of the previous chunk run beside them; the last chunk's output stage
    // runs alone. Every pass works on local arrays, which nothing else can alias, so the
    // passes without a recurrence vectorise without run-time overlap checks.
    PendingChunk<Channels, Sample> chunks[2];
    PendingChunk<Channels, Sample>* previous = nullptr;
    int slot = 0;
    for (std::int32_t start = 0; start < frames; start += kChunkLength) {
        const int count = static_cast<int>(std::min<std::int32_t>(kChunkLength, frames - start));
        const Sample* chunkIn[Channels];
        Sample* chunkOut[Channels];
        for (int c = 0; c < Channels; ++c) {
            chunkIn[c] = in[c] + start;
            chunkOut[c] = out[c] + start;
        }
        double scaled[Channels][kChunkLength];
        double level[kChunkLength];
        runFrontEnd<Channels, Sample>(chunkIn, count, scaled, level, block);
        PendingChunk<Channels, Sample>& current = chunks[slot];
        beginOutput<Channels, Sample>(settings, current, scaled, chunkOut, count);
        const Glide slowAttackGlide(slowAttack, settings.slowAttackTarget);
        const Glide recoveryGlide(recovery, settings.recoveryTarget);
        advanceSmoothers(settings, count);
        int done = 0;
        runFollowers(settings, slowAttackGlide, recoveryGlide, level, current.change, count,
                     [&](int i) EDGEFORM_INLINE_LAMBDA {
                         if (previous != nullptr && i + 4 <= previous->count) {
                             previous->template process<DoublePack<kPackRegisters>>(i);
                             done = i + 4;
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

void TransientEngine::processMono(const double* in, double* out, std::int32_t frames, bool replacing,
                                  bool passThrough)
{
    processBlock<1>(&in, &out, frames, replacing, passThrough);
}

void TransientEngine::processMono(const float* in, float* out, std::int32_t frames, bool replacing,
                                  bool passThrough)
{
    processBlock<1>(&in, &out, frames, replacing, passThrough);
}

void TransientEngine::processStereo(const double* inLeft, const double* inRight, double* outLeft,
                                    double* outRight, std::int32_t frames, bool replacing, bool passThrough)
{
    const double* const in[2] = {inLeft, inRight};
    double* const out[2] = {outLeft, outRight};
    processBlock<2>(in, out, frames, replacing, passThrough);
}

void TransientEngine::processStereo(const float* inLeft, const float* inRight, float* outLeft,
                                    float* outRight, std::int32_t frames, bool replacing, bool passThrough)
{
    const float* const in[2] = {inLeft, inRight};
    float* const out[2] = {outLeft, outRight};
    processBlock<2>(in, out, frames, replacing, passThrough);
}

void TransientEngine::processMonoSample(double input)
{
    // One frame through the block path; the caller's loop flips epsilon afterwards.
    const double* in = &input;
    double* out = &resultLeft;
    const double saved = epsilon;
    processBlock<1, double>(&in, &out, 1, true, false);
    epsilon = saved;
}

void TransientEngine::processStereoSample(double left, double right)
{
    const double* const in[2] = {&left, &right};
    double* const out[2] = {&resultLeft, &resultRight};
    const double saved = epsilon;
    processBlock<2, double>(in, out, 1, true, false);
    epsilon = saved;
}

double TransientEngine::computeGain(double peak)
{
    const BlockSettings settings = loadSettings();
    double level = detectorLevel(peak);
    peakHold.process(&level, &level, 1);
    double difference = 0.0;
    // Offsets of zero hold the smoothed coefficients where they are.
    runFollowers(settings, Glide(slowAttack, slowAttack), Glide(recovery, recovery), &level, &difference, 1,
                 [](int) {});
    lastGainChange = applyDeadBand(difference, deadBand) * ratio;
    return gainFromChange(lastGainChange);
}

double TransientEngine::saturate(double gained) const
{
    return dsp::saturate(gained, saturatorActive.load(kRelaxed), overdrive);
}

} // namespace dsp
