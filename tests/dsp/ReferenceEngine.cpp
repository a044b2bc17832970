/*
 * Computes the effect one sample at a time in double precision. An input sample is limited and
 * freed of DC, its level drives two envelopes, and their difference becomes a gain applied to a
 * delayed copy of the signal, followed by saturation or clipping and dither. Most setters store
 * targets, which prime() takes over at the first sample and smooth() approaches after each one.
 * processSample leaves its output in resultLeft and resultRight for the block functions to write.
 * The sample rate has to be set before the time settings, which turn it into steps per sample.
 */
#include "ReferenceEngine.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace dsp::test {

namespace {

// Scales delay and smoothing lengths so they last about as long at higher rates: 48000 gives 1,
// 96000 gives 2, 192000 gives 4. The range check is written negated so that NaN also returns
// before the cast to long.
int familyFactor(double fs)
{
    if (!(fs >= 1.0 && fs <= 1e7)) {
        return 1;
    }
    const long n = static_cast<long>(fs);
    if (n >= 51001 && n <= 102000) {
        return 2;
    }
    if (n >= 102001 && n <= 204000) {
        return 4;
    }
    return 1;
}

} // namespace

ReferenceEngine::ReferenceEngine()
{
    setSampleRate(48000.0);
    slowAttackTarget = (1.0 / sampleRate) / (riseSeconds + 1e-7);
    // The same as a recovery of 0.03 ms, about -0.694 per sample at 48000 Hz.
    recoveryTarget = -(1.0 / sampleRate) * 33333.333333333336;
    slowAttack = slowAttackTarget;
    recovery = recoveryTarget;
    deadBand = 0.0;
    ratio = 0.0;
    overdrive = 0.0;
}

void ReferenceEngine::setSampleRate(double fs)
{
    if (!(fs >= 1.0 && fs <= 1e7)) {
        fs = 48000.0;
    }
    sampleRate = fs;
    // Puts the DC blocker's corner near 0.08 Hz at any rate.
    dcCoefficient = 1.0 / (2.0 * fs);
    delayLength = 20 * familyFactor(fs);
    fastAttack = (1.0 / fs) / riseSeconds;
    // The ramp gains 1.0 in 6 ms: at 48000 Hz the step is 0.00347, so 288 samples.
    rampIncrement = (1.0 / fs) * 0.5 * 333.3333333333333;
    smoothingCoefficient = 1.0 / ((familyFactor(fs) * 48000.0 / 48000.0) * smoothingLength);
    reset();
}

// Clears the signal history and meters only. Settings, smoothed values, primed, recoveryRamp, the
// sign of epsilon and the noise generator carry on.
void ReferenceEngine::reset()
{
    delayIndex = 0;
    std::fill(std::begin(delayLeft), std::end(delayLeft), 0.0);
    std::fill(std::begin(delayRight), std::end(delayRight), 0.0);
    // Lies below any real level, so empty slots never win the maximum in peakHold.
    std::fill(std::begin(peakHistory), std::end(peakHistory), -std::numeric_limits<double>::infinity());
    peakState = -std::numeric_limits<double>::infinity();
    dcLeft = 0.0;
    dcRight = 0.0;
    fastEnvelope = 0.0;
    slowEnvelope = 0.0;
    lastGainChange = 0.0;
    gainChangeMagnitude = 0.0;
    previousRandomLeft = 0;
    previousRandomRight = 0;
    std::fill(std::begin(meters), std::end(meters), 0.0);
    dcCoefficient = 1.0 / (2.0 * sampleRate);
    ditherScale = (1.0 / 8388608.0) * 3.051850947599719e-05;
}

void ReferenceEngine::setIn(bool on)
{
    saturatorActive = on;
    inFactor = on ? 1.0 : 0.0;
}

// The factor is ln(10) / 20. At 0 dB the gain is 0.0631; with the other fixed factors (1/16 at the
// input, 1/16 from computeGain at rest, 2048, and 2 in saturate) the path comes to about 1.01.
void ReferenceEngine::setGain(double dB) { gainTarget = std::exp((dB - 24.0) * 0.1151292546497); }

// One dB is 0.00519 in the detector's level scale. The 24 makes up for the input's 1/16, so at -50
// dB the offset is 0.384 and cancels the level of an input near -50 dB.
void ReferenceEngine::setThreshold(double dB) { thresholdOffset = (dB - 24.0) * -0.00519051; }

void ReferenceEngine::setDeadBand(double dB) { deadBandTarget = dB * 0.00519051; }

void ReferenceEngine::setRatio(double r) { ratioTarget = r; }

void ReferenceEngine::setOvershoot(double ms)
{
    overshoot = ms;
    // Overshoot lengthens only the slow envelope's attack. With 10 ms and a rise of 0.5 ms at
    // 48000 Hz, the fast step is 1/24 and the slow one 1/504.
    slowAttackTarget = (1.0 / sampleRate) / (ms * 0.001 + riseSeconds);
}

void ReferenceEngine::setRiseTime(double ms)
{
    riseSeconds = ms * 0.001;
    fastAttack = (1.0 / sampleRate) / riseSeconds;
    slowAttackTarget = (1.0 / sampleRate) / (overshoot * 0.001 + riseSeconds);
}

// Negative, because followEnvelope adds release times the distance to fall: 60 ms at 48000 Hz
// gives -1/2880.
void ReferenceEngine::setRecovery(double ms) { recoveryTarget = -1.0 / sampleRate / (ms * 0.001); }

void ReferenceEngine::setOverdrive(double percent)
{
    overdriveTarget = percent * overdriveScale;
    saturatorActive = percent > 0.0;
}

double ReferenceEngine::readPeak(int index)
{
    if (index < 0 || index > 3) {
        return 0.0;
    }
    const double value = meters[index];
    meters[index] = 0.0;
    return value;
}

double ReferenceEngine::readGainChange()
{
    const double value = meters[4];
    meters[4] = 0.0;
    // Cleared together with the meter; otherwise smaller changes after the read would not
    // register.
    gainChangeMagnitude = 0.0;
    return value;
}

void ReferenceEngine::prime()
{
    // Keeps the first samples from gliding in from the constructor's values. The flag is never
    // cleared, so later changes are smoothed even after reset().
    if (primed) {
        return;
    }
    primed = true;
    gain = gainTarget;
    deadBand = deadBandTarget;
    slowAttack = slowAttackTarget;
    recovery = recoveryTarget;
    ratio = inFactor * ratioTarget;
    overdrive = overdriveTarget;
}

void ReferenceEngine::processStereo(const float* inLeft, const float* inRight, float* outLeft,
                                    float* outRight, std::int32_t frames, bool replacing)
{
    for (std::int32_t i = 0; i < frames; ++i) {
        // Both inputs are read before either output is written, so the buffers may be the same.
        const double right = inRight[i];
        const double left = inLeft[i];
        prime();
        processSample(left, right, true);
        // Alternating the sign keeps the tiny offset from adding up to DC, while silence still
        // does not let the feedback state decay into subnormal numbers.
        epsilon = -epsilon;
        if (replacing) {
            outLeft[i] = static_cast<float>(resultLeft);
            outRight[i] = static_cast<float>(resultRight);
        } else {
            outLeft[i] = static_cast<float>(resultLeft + outLeft[i]);
            outRight[i] = static_cast<float>(resultRight + outRight[i]);
        }
    }
}

void ReferenceEngine::processMono(const float* in, float* out, std::int32_t frames, bool replacing)
{
    for (std::int32_t i = 0; i < frames; ++i) {
        const double x = in[i];
        prime();
        processSample(x, 0.0, false);
        epsilon = -epsilon;
        out[i] = replacing ? static_cast<float>(resultLeft) : static_cast<float>(resultLeft + out[i]);
    }
}

void ReferenceEngine::processSample(double left, double right, bool stereo)
{
    // A NaN let through here would stay in the DC and envelope state for good.
    if (!std::isfinite(left)) {
        left = 0.0;
    }
    if (!std::isfinite(right)) {
        right = 0.0;
    }
    left = std::clamp(left, -1000.0, 1000.0);
    right = std::clamp(right, -1000.0, 1000.0);
    if (left == 0.0) {
        left = epsilon;
    }
    if (right == 0.0) {
        right = epsilon;
    }
    const double yL = left - dcLeft + 7e-15;
    dcLeft = dcLeft + yL * dcCoefficient;
    double yR = 0.0;
    if (stereo) {
        yR = right - dcRight + 7e-15;
        dcRight = dcRight + yR * dcCoefficient;
    }
    if (yL > meters[0]) {
        meters[0] = yL;
    }
    if (stereo && yR > meters[1]) {
        meters[1] = yR;
    }
    const double sL = yL * 0.0625;
    const double sR = yR * 0.0625;
    const double p = stereo ? std::max(std::fabs(sL), std::fabs(sR)) : sL;
    const double g = computeGain(p);

    // Read before the slot is overwritten, so the signal lags the detector by delayLength samples
    // (20 at 48000 Hz, 0.42 ms) and the gain can move before the transient comes out.
    const double dL = delayLeft[delayIndex];
    delayLeft[delayIndex] = sL;
    const double dR = delayRight[delayIndex];
    if (stereo) {
        delayRight[delayIndex] = sR;
    }
    delayIndex = (delayIndex + 1) % delayLength;

    const double k = g * gain;
    const double oL = dL * k * 2048;
    const double oR = dR * k * 2048;

    // Left draws from the shared noise generator before right; swapping them would change the
    // dither of both channels.
    resultLeft = ditherOutput(saturate(oL), previousRandomLeft);
    if (stereo) {
        resultRight = ditherOutput(saturate(oR), previousRandomRight);
    }
    if (resultLeft > meters[2]) {
        meters[2] = resultLeft;
    }
    if (stereo && resultRight > meters[3]) {
        meters[3] = resultRight;
    }
    if (std::fabs(lastGainChange) > gainChangeMagnitude) {
        meters[4] = lastGainChange;
        gainChangeMagnitude = std::fabs(lastGainChange);
    }
    // Runs last, so this sample used the values from before the step.
    smooth();
}

double ReferenceEngine::computeGain(double p)
{
    double a = std::fabs(p);
    if (!(a <= 1.0)) {
        a = 1.0;
    }
    // The factor is log2(10) / 32, so a level counts 1/32 per doubling. Full scale, 1/16 after the
    // input scaling, gives -0.125.
    const double level = std::log10(a) * 0.10381025297867275;
    const double held = peakHold(level);
    const double change = transientDetector(held);
    lastGainChange = change;
    // No change gives 2^-4 = 0.0625, the resting gain. A change of 0.125 reaches the cap of 1, a
    // boost of 16 times or 24 dB.
    double g = std::exp2((change - 0.125) * 32);
    if (!(g < 1.0)) {
        g = 1.0;
    }
    return g;
}

// Takes the maximum of this level and the five before it, and returns the state from before this
// sample, one sample late. The state rises at once but may stay up to 0.00519 (1 dB) above a
// falling maximum: at -0.125 it holds when the maximum drops to -0.127, and goes to -0.1448 when
// it drops to -0.150.
double ReferenceEngine::peakHold(double level)
{
    double m = level;
    for (double h : peakHistory) {
        m = std::max(m, h);
    }
    for (int i = 4; i > 0; --i) {
        peakHistory[i] = peakHistory[i - 1];
    }
    peakHistory[0] = level;
    const double result = peakState;
    peakState = std::max(m, std::min(peakState, m + 0.005190513));
    return result;
}

double ReferenceEngine::transientDetector(double held)
{
    double u = held + thresholdOffset;
    if (u < 0.0) {
        u = 0.0;
    }
    const double r = recovery * recoveryRamp;
    // Taken before the envelopes move, so the gain follows the previous sample's difference.
    const double q = fastEnvelope - slowEnvelope;
    fastEnvelope = followEnvelope(fastEnvelope, u, fastAttack, r);
    const double oldSlow = slowEnvelope;
    slowEnvelope = followEnvelope(slowEnvelope, u, slowAttack, r);
    // Recovery starts slowly and speeds up, since its rate is multiplied by this ramp; a rise of
    // the slow envelope starts it over.
    if (slowEnvelope > oldSlow) {
        recoveryRamp = rampIncrement;
    } else {
        recoveryRamp = recoveryRamp + rampIncrement;
    }
    // Dead band: inside it the terms cancel, outside it the width is taken off. With 0.01, a
    // difference of 0.03 gives 0.02, 0.005 gives 0 and -0.03 gives -0.02.
    const double d = std::min(q, -deadBand) + std::max(q, deadBand);
    return d * ratio;
}

// Moves s towards target by a fraction of the distance without passing it. From 0.1 to 0.3 with
// attack 0.04 it returns 0.108; from 0.3 to 0.1 with release -0.05, 0.29. Steps above 1 land on
// the target.
double ReferenceEngine::followEnvelope(double s, double target, double attack, double release)
{
    const double down = s > target ? s - target : 0.0;
    const double up = target > s ? target - s : 0.0;
    double x1 = s + release * down + 7e-15;
    if (!(x1 > target)) {
        x1 = target;
    }
    const double x2 = s + attack * up + 7e-15;
    return x2 < x1 ? x2 : x1;
}

double ReferenceEngine::saturate(double o) const
{
    if (!saturatorActive) {
        return std::clamp(2.0 * o, -1.0, 1.0);
    }
    const double y = std::clamp(o, -1.0, 1.0);
    // The factor reaches 1 at |y| = 0.5, where the curve below peaks at 0.5. Beyond that it folds
    // back, to 0 at |y| = 1. The dry part of the mix uses the unclamped o.
    const double h = std::min(0.45 * std::fabs(y) * 2 + 0.55, 1.0);
    const double w = h * y;
    const double s = 2 * w * (1 - std::fabs(w));
    return std::clamp(2 * (s * saturatorScale * overdrive + (1 - overdrive) * saturatorScale * o), -1.0, 1.0);
}

double ReferenceEngine::ditherOutput(double z, std::int32_t& previousRandom)
{
    if (ditherOff) {
        return z;
    }
    const std::int32_t r = noise.next();
    // Subtracting the channel's previous value takes each random number back one sample later,
    // which moves the noise towards high frequencies.
    const double output = z + (r - previousRandom) * ditherScale;
    previousRandom = r;
    return output;
}

void ReferenceEngine::smooth()
{
    const double c = smoothingCoefficient;
    // Covers 1/256 of the remaining distance per sample at 48000 Hz, so about 63% after 256
    // samples.
    gain = gain + (gainTarget - gain + epsilon) * c;
    deadBand = deadBand + (deadBandTarget - deadBand + epsilon) * c;
    slowAttack = slowAttack + (slowAttackTarget - slowAttack + epsilon) * c;
    recovery = recovery + (recoveryTarget - recovery + epsilon) * c;
    ratio = ratio + (inFactor * ratioTarget - ratio + epsilon) * c;
    overdrive = overdrive + (overdriveTarget - overdrive + epsilon) * c;
}

} // namespace dsp::test
