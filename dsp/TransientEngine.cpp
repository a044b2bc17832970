/*
 * Implements the control side of the transient shaper and the entry points to its block loop.
 * Setters turn user units into coefficients and leave them in atomics. The audio thread copies
 * these into one settings snapshot and lets its smoothed values glide towards them, while peaks
 * and gain changes travel back through atomics that each read clears. Every process call, mono or
 * stereo, float or double, single sample or block, goes through one dispatcher that picks the
 * vector path. Coefficients are computed for the rate in force when a setter runs, so the rate has
 * to be set first and the slow-attack and release setters called again after it changes.
 */
#include "dsp/TransientEngine.h"

#include "dsp/TransientEngineBlocks.h"

#include <cmath>
#include <limits>

namespace dsp {

namespace {

/// (1 / 2^23) * (1 / 32767): one step of a 24-bit signed format per unit of random value.
constexpr double kDitherScale = (1.0 / 8388608.0) * 3.051850947599719e-05;
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();
/// Initial slow-attack and release targets until the effect first applies its parameters.
constexpr double kInitialRiseSeconds = 1e-7;
// In milliseconds, the unit setOvershoot stores; the 1e-7 in the constructor is the same time in
// seconds.
constexpr double kInitialOvershoot = 0.0001;
// Per second: the constructor divides it by the rate, which gives about -0.694 per sample at 48
// kHz.
constexpr double kInitialReleaseRate = 33333.333333333336;
constexpr double kInitialThresholdOffset = 0.22838244;

/// The portable path's packs: two two-lane registers (SSE2 or NEON), so that each step of a
/// formula has two independent instructions in flight.
using BasePack = DoublePack<2>;

// Relaxed order makes each load and store atomic but orders nothing between two atomics. A reader
// may see one new value beside an old one, so none of them may serve as a flag that others are
// ready.
constexpr std::memory_order kRelaxed = std::memory_order_relaxed;

double validRate(double sampleRateHz)
{
    // NaN fails both comparisons and so counts as invalid. Testing for "below minimum or above
    // maximum" instead would let NaN through.
    const bool valid = sampleRateHz >= TransientEngine::kMinSampleRate
                       && sampleRateHz <= TransientEngine::kMaxSampleRate;
    return valid ? sampleRateHz : TransientEngine::kDefaultSampleRate;
}

void raiseTo(std::atomic<double>& meter, double candidate)
{
    double current = meter.load(kRelaxed);
    // A failed exchange reloads `current`, so the test runs again against the latest value. If the
    // meter holds 0.5, the candidate is 0.8 and a reader clears the meter in between, the retry
    // compares 0.8 with 0 and stores it. A NaN candidate is never stored.
    while (candidate > current && !meter.compare_exchange_weak(current, candidate, kRelaxed)) {
    }
}

} // namespace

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
      ditherOff(true),
      noise(DitherNoise::nextInstanceSeed())
{
    // An atomic built on a lock could make the audio thread wait for a thread that is calling a
    // setter.
    static_assert(std::atomic<double>::is_always_lock_free, "meters and targets must be lock-free");
    for (std::atomic<double>& meter : meters) {
        meter.store(0.0, kRelaxed);
    }
    // Reads riseSeconds for the fast attack, so the initializer list must have set it by now.
    setSampleRate(kDefaultSampleRate);
    if (processorRunsAvx2()) {
        vectorPath = VectorPath::Avx2;
    }
    const double rate = sampleRate.load(kRelaxed);
    // setSampleRate writes neither this target nor the release target, so both get their first
    // value here. This one is a sample period over rise time plus overshoot, the same sum
    // setOvershoot and setRiseTime use.
    slowAttackTarget.store((1.0 / rate) / (kInitialRiseSeconds + 1e-7), kRelaxed);
    recoveryTarget.store(-(1.0 / rate) * kInitialReleaseRate, kRelaxed);
    // computeGain reads these smoothed members directly, so they need usable values even before
    // the first block primes them.
    slowAttack = slowAttackTarget.load(kRelaxed);
    recovery = recoveryTarget.load(kRelaxed);
}

TransientEngine::~TransientEngine() = default;

void TransientEngine::setSampleRate(double sampleRateHz)
{
    const double rate = validRate(sampleRateHz);
    // Must come before reset(), which derives the DC coefficient from the stored rate.
    sampleRate.store(rate, kRelaxed);
    dcCoefficient = dcCoefficientFor(rate);
    delayLength = delayLengthFor(rate);
    // The rise time is kept in seconds, so the fast attack can be recomputed for a new rate
    // without the setter running again.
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
    // The member starts at 0.0; this gives it its working value, first reached from the
    // constructor through setSampleRate.
    ditherScale = kDitherScale;
}

void TransientEngine::restart()
{
    reset();
    recoveryRamp = 0.0;
    epsilon = kInitialEpsilon;
    // Makes prepareBlock copy the targets into the smoothed values at the next block instead of
    // gliding from the old ones. The noise generator is not reseeded, so its sequence runs on.
    primed = false;
}

// A setter whose coefficient would not be finite leaves the previous value in place.
namespace {
// Each smoothed value is computed from its own previous value, so a NaN target that got in would
// stay there after the target was corrected.
void storeIfFinite(std::atomic<double>& target, double value)
{
    if (std::isfinite(value)) {
        target.store(value, kRelaxed);
    }
}
} // namespace

void TransientEngine::setIn(bool on)
{
    // setOverdrive writes the same flag, so the later of the two calls decides it.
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
    // The slow follower's attack time is overshoot plus rise time: 10 ms of overshoot on a 5 ms
    // rise gives 15 ms.
    const double attack = attackFraction(rate, milliseconds * kMillisecondsToSeconds + riseSeconds.load(kRelaxed));
    // The time itself is tested too, because setRiseTime reuses the stored milliseconds.
    if (std::isfinite(milliseconds) && std::isfinite(attack)) {
        overshoot.store(milliseconds, kRelaxed);
        slowAttackTarget.store(attack, kRelaxed);
    }
}

// The rise time is part of both attack times, so both coefficients are recomputed. Both are
// checked before anything is stored, so a rejected value changes nothing. This setter and
// setOvershoot each read the other's stored time, so calling them one after the other gives the
// same slow attack in either order.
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
    // A NaN percentage makes the amount NaN and leaves both the amount and the saturator flag
    // alone. With the default scale, 50 percent gives 0.01 * 50 = 0.5.
    if (std::isfinite(amount)) {
        overdriveTarget.store(amount, kRelaxed);
        saturatorActive.store(percent > 0.0, kRelaxed);
    }
}

// Does not recompute the current overdrive target; the new scale counts from the next setOverdrive
// call.
void TransientEngine::setOverdriveScale(double scale) { storeIfFinite(overdriveScale, scale); }

void TransientEngine::setDitherEnabled(bool enable) { ditherOff.store(!enable, kRelaxed); }

bool TransientEngine::isDitherEnabled() const { return !ditherOff.load(kRelaxed); }

void TransientEngine::setDitherSeed(std::uint32_t seed) { noise.setSeed(seed); }

double TransientEngine::readPeak(int index)
{
    if (index < 0 || index >= kPeakMeterCount) {
        return 0.0;
    }
    // Reading and clearing are one atomic step, so a peak raised by the audio thread cannot fall
    // between them and be lost.
    return meters[index].exchange(0.0, kRelaxed);
}

double TransientEngine::readGainChange() { return gainChangeMeter.exchange(0.0, kRelaxed); }

// Derived from the atomic rate, not from delayLength, which is a plain member and not for reading
// from other threads.
int TransientEngine::getLatency() const { return delayLengthFor(sampleRate.load(kRelaxed)); }

double TransientEngine::getSampleRate() const { return sampleRate.load(kRelaxed); }

// The loads are separate, so a setter running at the same time can leave old and new values side
// by side in the result.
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

bool TransientEngine::isVectorPathAvailable(VectorPath path)
{
    return path == kBasePath || (path == VectorPath::Avx2 && processorRunsAvx2());
}

bool TransientEngine::setVectorPath(VectorPath path)
{
    // processOnPath does not check the processor again, so an unavailable path must be refused
    // here.
    if (!isVectorPathAvailable(path)) {
        return false;
    }
    vectorPath = path;
    return true;
}

TransientEngine::VectorPath TransientEngine::getVectorPath() const { return vectorPath; }

const char* TransientEngine::nameOf(VectorPath path)
{
    switch (path) {
    case VectorPath::Avx2:
        return "AVX2";
    case VectorPath::Neon:
        return "NEON";
    case VectorPath::Sse2:
        break;
    }
    // Also the result for a value outside the enumerators.
    return "SSE2";
}

TransientEngine::BlockSettings TransientEngine::loadSettings() const
{
    BlockSettings settings;
    settings.thresholdOffset = thresholdOffset.load(kRelaxed);
    settings.fastAttack = fastAttack.load(kRelaxed);
    settings.slowAttackTarget = slowAttackTarget.load(kRelaxed);
    settings.deadBandTarget = deadBandTarget.load(kRelaxed);
    settings.recoveryTarget = recoveryTarget.load(kRelaxed);
    // The In switch is folded into the ratio, so switching it glides with the ratio's smoother,
    // and the user's ratio survives in its own atomic for switching back.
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
    // The table is rebuilt only when the coefficient changes; decayCoefficient starts at -1.0 so
    // that the first block builds it. At 1/256, decay[1] is 0.99609, decay[2] 0.99220 and
    // decay[64] about 0.778.
    if (settings.smoothing != decayCoefficient) {
        decayCoefficient = settings.smoothing;
        const double keep = 1.0 - settings.smoothing;
        decay[0] = 1.0;
        for (int i = 1; i <= kChunkLength; ++i) {
            decay[i] = decay[i - 1] * keep;
        }
    }
    // Threshold and fast attack are absent below because they have no smoothed member; they are
    // used straight from the settings.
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
    // Magnitudes are compared but the signed change is stored: a meter at 0.02 gives way to a
    // change of -0.05 and then reads -0.05. An equal magnitude keeps the earlier record.
    while (block.changeMagnitude > std::fabs(current)
           && !gainChangeMeter.compare_exchange_weak(current, block.change, kRelaxed)) {
    }
}

// Jumps `count` samples in one step through the decay table, so `count` must lie in
// 0..kChunkLength. A gain of 1.0 heading for 2.0 at a coefficient of 1/256 stands near 2 - 0.778 =
// 1.222 after 64 samples.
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
void TransientEngine::processOnPath(const Sample* const* in, Sample* const* out, std::int32_t frames,
                                    bool replacing, bool passThrough)
{
    if (vectorPath == VectorPath::Avx2) {
        processBlockAvx2<Channels, Sample>(in, out, frames, replacing, passThrough);
    } else {
        // Serves both SSE2 and NEON, since BasePack is built on whichever two-lane registers the
        // build has.
        processBlock<Channels, Sample, BasePack>(in, out, frames, replacing, passThrough);
    }
}

void TransientEngine::processMono(const double* in, double* out, std::int32_t frames, bool replacing,
                                  bool passThrough)
{
    // The address of the pointer parameter acts as a channel table with one entry.
    processOnPath<1>(&in, &out, frames, replacing, passThrough);
}

void TransientEngine::processMono(const float* in, float* out, std::int32_t frames, bool replacing,
                                  bool passThrough)
{
    processOnPath<1>(&in, &out, frames, replacing, passThrough);
}

void TransientEngine::processStereo(const double* inLeft, const double* inRight, double* outLeft,
                                    double* outRight, std::int32_t frames, bool replacing, bool passThrough)
{
    const double* const in[2] = {inLeft, inRight};
    double* const out[2] = {outLeft, outRight};
    processOnPath<2>(in, out, frames, replacing, passThrough);
}

void TransientEngine::processStereo(const float* inLeft, const float* inRight, float* outLeft,
                                    float* outRight, std::int32_t frames, bool replacing, bool passThrough)
{
    const float* const in[2] = {inLeft, inRight};
    float* const out[2] = {outLeft, outRight};
    processOnPath<2>(in, out, frames, replacing, passThrough);
}

void TransientEngine::processMonoSample(double input)
{
    // One frame through the block path; the caller's loop flips epsilon afterwards.
    const double* in = &input;
    double* out = &resultLeft;
    const double saved = epsilon;
    // Replacing must be true, because resultLeft still holds the previous sample's result and
    // would otherwise be added to.
    processOnPath<1, double>(&in, &out, 1, true, false);
    // The block path has already flipped the sign for its one frame. Without the restore, the
    // caller's flip would cancel it and the offset would keep one sign.
    epsilon = saved;
}

void TransientEngine::processStereoSample(double left, double right)
{
    const double* const in[2] = {&left, &right};
    double* const out[2] = {&resultLeft, &resultRight};
    const double saved = epsilon;
    processOnPath<2, double>(in, out, 1, true, false);
    epsilon = saved;
}

// Runs one detector step on the engine's own state, so each call moves the peak hold and followers
// on. It uses the smoothed members as they stand and does not prime them: until a block has run,
// `ratio` is 0 and the gain change with it.
double TransientEngine::computeGain(double peak)
{
    const BlockSettings settings = loadSettings();
    double window[PeakHold::kHistoryLength + 1];
    // The new level goes in the last slot, behind room for the history; the maximum for this
    // single step comes back in slot 0.
    window[PeakHold::kHistoryLength] = detectorLevel(peak);
    peakHold.takeWindowMaxima<BasePack>(window, 1);
    const double windowMax = window[0];
    FollowerState state;
    // The fast envelope sits in lane 0 and the slow one in lane 1, which is why before[0] -
    // before[1] below is fast minus slow.
    state.envelopes.v[0] = BaseRegisters::pair(slowEnvelope, fastEnvelope);
    state.setRamp(recoveryRamp);
    // Read before the hold is updated, so the followers step on the level held from earlier calls,
    // and this peak reaches them only on the next call.
    const double held = peakHold.heldLevel();
    FollowerInputs inputs;
    fillFollowerInputs(inputs, 0, held, settings.thresholdOffset, recovery, slowAttack, settings.fastAttack,
                       rampIncrement);
    const DoublePack<1> increment = DoublePack<1>::splat(rampIncrement);
    double before[2];
    stepFollowers<BaseRegisters>(state, inputs, 0, increment, before);
    peakHold.setHeldLevel(PeakHold::follow(held, windowMax));
    const double difference = before[0] - before[1];
    fastEnvelope = state.fast();
    slowEnvelope = state.slow();
    recoveryRamp = state.ramp(rampIncrement);
    lastGainChange = applyDeadBand(difference, deadBand) * ratio;
    // By the formula 2^((G - 0.125) * 32), no change gives 2^-4 = 0.0625, each further 1/32
    // doubles the gain, and from 0.125 upwards it stays at 1.0.
    return gainFromChange(lastGainChange);
}

double TransientEngine::saturate(double gained) const
{
    // The qualifier is needed: inside the class the plain name finds this one-argument member and
    // hides the free function.
    return dsp::saturate(gained, saturatorActive.load(kRelaxed), overdrive);
}

} // namespace dsp
