#include "dsp/TransientEngine.h"

#include "dsp/DetectorMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dsp {

namespace {

/// Frames per pass of the block loop: the passes keep their working arrays on the stack.
constexpr int kChunkLength = 64;
/// (1 / 2^23) * (1 / 32767): one step of a 24-bit signed format per unit of random value.
constexpr double kDitherScale = (1.0 / 8388608.0) * 3.051850947599719e-05;
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();
/// Initial slow-attack and release targets until the effect first applies its parameters.
constexpr double kInitialRiseSeconds = 1e-7;
constexpr double kInitialOvershoot = 0.0001;
constexpr double kInitialReleaseRate = 33333.333333333336;
constexpr double kInitialThresholdOffset = 0.22838244;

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
    delayIndex = 0;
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

void TransientEngine::primeSmoothers(const BlockSettings& settings)
{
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

void TransientEngine::levelsAboveThreshold(const BlockSettings& settings, double* values, int count)
{
    for (int i = 0; i < count; ++i) {
        values[i] = detectorLevel(values[i]);
    }
    peakHold.process(values, values, count);
    const double offset = settings.thresholdOffset;
    for (int i = 0; i < count; ++i) {
        const double above = values[i] + offset;
        values[i] = above > 0.0 ? above : 0.0;
    }
}

template <bool Smooth>
void TransientEngine::runDetector(const BlockSettings& settings, const double* above, double* change,
                                  double* gainAt, double* driveAt, int count)
{
    double fast = fastEnvelope;
    double slow = slowEnvelope;
    double ramp = recoveryRamp;
    double slowAttackNow = slowAttack;
    double recoveryNow = recovery;
    double deadBandNow = deadBand;
    double ratioNow = ratio;
    double gainNow = gain;
    double driveNow = overdrive;
    double eps = epsilon;
    const double fastAttackNow = settings.fastAttack;
    const double increment = rampIncrement;
    const double c = settings.smoothing;
    for (int i = 0; i < count; ++i) {
        const double target = above[i];
        const double release = recoveryNow * ramp;
        const double difference = fast - slow;
        fast = followEnvelope(fast, target, fastAttackNow, release);
        const double nextSlow = followEnvelope(slow, target, slowAttackNow, release);
        ramp = nextSlow > slow ? increment : ramp + increment;
        slow = nextSlow;
        change[i] = applyDeadBand(difference, deadBandNow) * ratioNow;
        gainAt[i] = gainNow;
        driveAt[i] = driveNow;
        if (Smooth) {
            gainNow = gainNow + (settings.gainTarget - gainNow + eps) * c;
            deadBandNow = deadBandNow + (settings.deadBandTarget - deadBandNow + eps) * c;
            slowAttackNow = slowAttackNow + (settings.slowAttackTarget - slowAttackNow + eps) * c;
            recoveryNow = recoveryNow + (settings.recoveryTarget - recoveryNow + eps) * c;
            ratioNow = ratioNow + (settings.ratioTarget - ratioNow + eps) * c;
            driveNow = driveNow + (settings.overdriveTarget - driveNow + eps) * c;
            eps = -eps;
        }
    }
    fastEnvelope = fast;
    slowEnvelope = slow;
    recoveryRamp = ramp;
    slowAttack = slowAttackNow;
    recovery = recoveryNow;
    deadBand = deadBandNow;
    ratio = ratioNow;
    gain = gainNow;
    overdrive = driveNow;
}

template <int Channels>
void TransientEngine::runChunk(const BlockSettings& settings, const double* const* in, double* const* out,
                               int count, BlockMeters& meters)
{
    double scaled[Channels][kChunkLength];
    double level[kChunkLength];
    double change[kChunkLength];
    double gainAt[kChunkLength];
    double driveAt[kChunkLength];
    std::int32_t random[Channels * kChunkLength];

    // DC removal, input meters, detector scaling.
    const double dcStep = dcCoefficient;
    for (int c = 0; c < Channels; ++c) {
        double dc = channels[c].dc;
        double eps = epsilon;
        double peak = meters.peaks[c];
        for (int i = 0; i < count; ++i) {
            const double x = guardInput(in[c][i], eps);
            eps = -eps;
            const double y = x - dc + kDenormalOffset;
            dc = dc + y * dcStep;
            peak = y > peak ? y : peak;
            scaled[c][i] = y * kDetectorInputScale;
        }
        channels[c].dc = dc;
        meters.peaks[c] = peak;
    }

    // Linked peak, its level, the peak hold and the level above threshold.
    for (int i = 0; i < count; ++i) {
        double peak = std::fabs(scaled[0][i]);
        if (Channels == 2) {
            const double other = std::fabs(scaled[Channels - 1][i]);
            peak = other > peak ? other : peak;
        }
        level[i] = peak;
    }
    levelsAboveThreshold(settings, level, count);

    runDetector<true>(settings, level, change, gainAt, driveAt, count);

    // Gain-change meter: the first change of the largest magnitude.
    for (int i = 0; i < count; ++i) {
        const double magnitude = std::fabs(change[i]);
        if (magnitude > meters.changeMagnitude) {
            meters.changeMagnitude = magnitude;
            meters.change = change[i];
        }
    }
    lastGainChange = change[count - 1];

    double* const gains = level;
    for (int i = 0; i < count; ++i) {
        gains[i] = gainFromChange(change[i]) * gainAt[i];
    }

    if (settings.ditherOn) {
        noise.fill(random, Channels * count);
    }

    // Look-ahead delay (in place), gain, saturator, dither and output meters, per channel.
    const int length = delayLength;
    const int startIndex = delayIndex;
    for (int c = 0; c < Channels; ++c) {
        ChannelState& channel = channels[c];
        double* const signal = scaled[c];
        int index = startIndex;
        for (int i = 0; i < count; ++i) {
            const double delayed = channel.delay[index];
            channel.delay[index] = signal[i];
            signal[i] = delayed;
            index = index + 1 == length ? 0 : index + 1;
        }
        delayIndex = index;

        double* const result = out[c];
        if (settings.saturatorActive) {
            for (int i = 0; i < count; ++i) {
                result[i] = softSaturate(signal[i] * gains[i] * kOutputScale, driveAt[i]);
            }
        } else {
            for (int i = 0; i < count; ++i) {
                result[i] = hardClip(signal[i] * gains[i] * kOutputScale);
            }
        }
        if (settings.ditherOn) {
            std::int32_t previous = channel.previousRandom;
            for (int i = 0; i < count; ++i) {
                const std::int32_t r = random[i * Channels + c];
                result[i] = result[i] + (r - previous) * ditherScale;
                previous = r;
            }
            channel.previousRandom = previous;
        }
        double peak = meters.peaks[2 + c];
        for (int i = 0; i < count; ++i) {
            peak = result[i] > peak ? result[i] : peak;
        }
        meters.peaks[2 + c] = peak;
    }
    if (count & 1) {
        epsilon = -epsilon;
    }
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
    primeSmoothers(settings);
    BlockMeters block;
    double input[Channels][kChunkLength];
    double result[Channels][kChunkLength];
    const double* inputs[Channels];
    double* results[Channels];
    for (int c = 0; c < Channels; ++c) {
        inputs[c] = input[c];
        results[c] = result[c];
    }
    for (std::int32_t start = 0; start < frames; start += kChunkLength) {
        const int count = static_cast<int>(std::min<std::int32_t>(kChunkLength, frames - start));
        for (int c = 0; c < Channels; ++c) {
            const Sample* const source = in[c] + start;
            for (int i = 0; i < count; ++i) {
                input[c][i] = static_cast<double>(source[i]);
            }
        }
        runChunk<Channels>(settings, inputs, results, count, block);
        for (int c = 0; c < Channels; ++c) {
            Sample* const destination = out[c] + start;
            if (replacing) {
                for (int i = 0; i < count; ++i) {
                    destination[i] = static_cast<Sample>(result[c][i]);
                }
            } else {
                for (int i = 0; i < count; ++i) {
                    destination[i] = static_cast<Sample>(result[c][i] + static_cast<double>(destination[i]));
                }
            }
        }
    }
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
    const BlockSettings settings = loadSettings();
    primeSmoothers(settings);
    BlockMeters block;
    const double* in = &input;
    double* out = &resultLeft;
    const double saved = epsilon;
    runChunk<1>(settings, &in, &out, 1, block);
    epsilon = saved;
    publishMeters(block);
}

void TransientEngine::processStereoSample(double left, double right)
{
    const BlockSettings settings = loadSettings();
    primeSmoothers(settings);
    BlockMeters block;
    const double* const in[2] = {&left, &right};
    double* const out[2] = {&resultLeft, &resultRight};
    const double saved = epsilon;
    runChunk<2>(settings, in, out, 1, block);
    epsilon = saved;
    publishMeters(block);
}

double TransientEngine::computeGain(double peak)
{
    const BlockSettings settings = loadSettings();
    double above = peak;
    levelsAboveThreshold(settings, &above, 1);
    double change = 0.0;
    double gainAt = 0.0;
    double driveAt = 0.0;
    runDetector<false>(settings, &above, &change, &gainAt, &driveAt, 1);
    lastGainChange = change;
    return gainFromChange(change);
}

double TransientEngine::saturate(double gained) const
{
    return dsp::saturate(gained, saturatorActive.load(kRelaxed), overdrive);
}

} // namespace dsp
