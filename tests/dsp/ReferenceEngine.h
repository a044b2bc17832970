/*
 * Holds the settings, smoothed values and signal state of a one-sample-at-a-time model of the
 * effect. Setters may be called between blocks; process calls advance the state, and the read
 * functions return a meter and clear it. Values with a Target partner glide towards it, while the
 * others apply from the next sample.
 */
#pragma once

#include "dsp/DitherNoise.h"

#include <cstdint>

namespace dsp::test {

/// Sample-by-sample model of the engine written directly from its formulas (std::log10,
/// std::exp2, one sample at a time, state in plain fields). The tests hold the optimised
/// engine against it. Single-threaded.
class ReferenceEngine {
public:
    ReferenceEngine();

    void setSampleRate(double fs);
    void reset();
    void setIn(bool on);
    void setGain(double dB);
    void setThreshold(double dB);
    void setDeadBand(double dB);
    void setRatio(double r);
    void setOvershoot(double ms);
    void setRiseTime(double ms);
    void setRecovery(double ms);
    void setOverdrive(double percent);
    // Takes effect at the next setOverdrive, which multiplies by it.
    void setOverdriveScale(double scale) { overdriveScale = scale; }
    void setDitherEnabled(bool enable) { ditherOff = !enable; }
    void setDitherSeed(std::uint32_t seed) { noise.setSeed(seed); }

    void processStereo(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                       std::int32_t frames, bool replacing);
    void processMono(const float* in, float* out, std::int32_t frames, bool replacing);

    double readPeak(int index);
    double readGainChange();

private:
    void processSample(double left, double right, bool stereo);
    double computeGain(double p);
    double peakHold(double level);
    double transientDetector(double held);
    static double followEnvelope(double s, double target, double attack, double release);
    double saturate(double o) const;
    double ditherOutput(double z, std::int32_t& previousRandom);
    void smooth();
    void prime();

    double resultLeft = 0.0;
    double resultRight = 0.0;
    double smoothingCoefficient = 1.0 / 256.0;
    double smoothingLength = 256.0;
    // Stands in for exact zeros and is added in smooth(); its sign flips after each sample.
    double epsilon = 7e-15;
    // Input left and right, output left and right, then the signed gain change of largest
    // magnitude.
    double meters[5] = {};
    double sampleRate = 0.0;
    std::int32_t delayLength = 20;
    std::int32_t previousRandomLeft = 0;
    std::int32_t previousRandomRight = 0;
    double ditherScale = 0.0;
    // Room for the longest delay, 20 samples times the factor 4.
    double delayLeft[80] = {};
    double delayRight[80] = {};
    std::int32_t delayIndex = 0;
    double peakHistory[5] = {};
    double peakState = 0.0;
    double dcLeft = 0.0;
    double dcRight = 0.0;
    double dcCoefficient = 0.0;
    double fastEnvelope = 0.0;
    double slowEnvelope = 0.0;
    double recoveryRamp = 0.0;
    // What setThreshold(-20) gives: 44 * 0.00519051.
    double thresholdOffset = 0.22838244;
    double fastAttack = 0.0;
    double slowAttackTarget = 0.0;
    // In milliseconds, unlike riseSeconds; kept so that setRiseTime can recompute the slow attack.
    double overshoot = 0.0001;
    double deadBandTarget = 0.0;
    double recoveryTarget = 0.0;
    double rampIncrement = 0.0;
    double ratioTarget = 0.0;
    double riseSeconds = 1e-7;
    double slowAttack = 0.0;
    double deadBand = 0.0;
    double recovery = 0.0;
    double ratio = 0.0;
    // Set by transientDetector's result before the ratio's next smoothing step, for the gain
    // change meter.
    double lastGainChange = 0.0;
    double gainChangeMagnitude = 0.0;
    double inFactor = 1.0;
    bool saturatorActive = true;
    bool ditherOff = true;
    double gainTarget = 1.0;
    double gain = 1.0;
    double overdriveTarget = 0.0;
    double overdrive = 0.0;
    double saturatorScale = 0.994276547;
    double overdriveScale = 0.01;
    bool primed = false;
    DitherNoise noise;
};

} // namespace dsp::test
