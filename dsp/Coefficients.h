#pragma once

#include "dsp/RoundedExp.h"

#include <cmath>

namespace dsp {

/// Unit conversions from parameter values to engine coefficients. All are pure functions
/// usable from any thread; times are in milliseconds unless a name says otherwise, levels
/// in dB, sample rates in Hz.

/// Detector level units per dB as stored for the setters (a decibel is 1 / 192.66 units).
constexpr double kLevelUnitsPerDecibel = 0.00519051;
/// Just below ln(10) / 20: converts dB to a natural exponent.
constexpr double kNepersPerDecibel = 0.1151292546497;
/// The detector input is scaled by 1/16 (-24.08 dB); the gain and threshold scales are
/// centred on it.
constexpr double kDecibelCentre = 24.0;
constexpr double kMillisecondsToSeconds = 0.001;
/// Look-ahead length in samples at the 48 kHz family; other families multiply it.
constexpr int kBaseDelayLength = 20;
/// Largest rate factor, hence the delay line capacity.
constexpr int kMaxRateFactor = 4;
constexpr int kMaxDelayLength = kBaseDelayLength * kMaxRateFactor;

/// Rate family of a sample rate: 2 for 51001..102000 Hz, 4 for 102001..204000 Hz (after
/// truncation to an integer) and 1 for every other rate, including rates above 204000 Hz,
/// negative rates and NaN. Compared as doubles so that no rate can overflow an integer.
inline int rateFactor(double sampleRate)
{
    if (sampleRate >= 51001.0 && sampleRate < 102001.0) {
        return 2;
    }
    if (sampleRate >= 102001.0 && sampleRate < 204001.0) {
        return 4;
    }
    return 1;
}

/// Look-ahead delay in samples: 20 per rate factor (20, 40 or 80).
inline int delayLengthFor(double sampleRate) { return kBaseDelayLength * rateFactor(sampleRate); }

/// Per-sample smoothing factor: 1 / (rateFactor * length), so that the smoothers take the
/// same time in seconds in every family (1/256, 1/512, 1/1024 for a length of 256).
inline double smoothingCoefficientFor(double sampleRate, double length)
{
    return 1.0 / (rateFactor(sampleRate) * length);
}

/// Linear output gain for a Gain setting in dB: 10^((dB - 24) / 20) to within the literal's
/// precision, so 0 dB gives 0.0630957 and +24 dB gives 1.0. The exponential is the engine's
/// own, so the gain is the same double on every processor and C library.
inline double outputGainFromDecibels(double decibels)
{
    return roundedExp((decibels - kDecibelCentre) * kNepersPerDecibel);
}

/// Offset that moves the detector level so that 0 is the threshold: 0.53981304 at -80 dB,
/// 0.12457224 at 0 dB.
inline double thresholdOffsetFromDecibels(double decibels)
{
    return (decibels - kDecibelCentre) * -kLevelUnitsPerDecibel;
}

/// Half-width of the dead band in level units for a width in dB (6 dB gives 0.0311431).
inline double deadBandFromDecibels(double decibels) { return decibels * kLevelUnitsPerDecibel; }

/// Fraction of the remaining distance a follower covers per sample when rising: one over the
/// attack time in samples. `seconds` is the attack time in seconds.
inline double attackFraction(double sampleRate, double seconds) { return (1.0 / sampleRate) / seconds; }

/// Release coefficient: minus one over the Recovery time in samples (30 ms at 48 kHz gives
/// -0.000694444).
inline double releaseCoefficient(double sampleRate, double milliseconds)
{
    return -1.0 / sampleRate / (milliseconds * kMillisecondsToSeconds);
}

/// Growth of the release multiplier per sample: it reaches 1 six milliseconds after the
/// slow follower last rose (0.5 * 333.33 = 1 / 6 ms). Evaluated in exactly this order.
inline double rampIncrementFor(double sampleRate) { return (1.0 / sampleRate) * 0.5 * 333.3333333333333; }

/// DC estimator step: 1 / (2 * rate), a time constant of two seconds.
inline double dcCoefficientFor(double sampleRate) { return 1.0 / (2.0 * sampleRate); }

} // namespace dsp
