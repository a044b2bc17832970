#pragma once

#include "dsp/FastMath.h"

#include <cmath>

namespace dsp {

/// The per-sample formulas of the detector and the output stage as pure inline functions.
/// The engine's block loops are built from these, so each formula exists once. Any thread.
///
/// Level units: L = log10(amplitude) * kLevelScale. 32 * L is very nearly log2 of the
/// amplitude, so 2^(32 * G) turns a level difference G back into an amplitude ratio;
/// L = 0 is the top of the detector's range and one dB is 0.0051905126489 units.

constexpr double kLevelScale = 0.10381025297867275;
/// Anti-denormal offset added by every follower and DC step (always positive).
constexpr double kDenormalOffset = 7e-15;
/// The detector sees the input at 1/16 so that boosts up to 24 dB fit below full scale.
constexpr double kDetectorInputScale = 0.0625;
/// Gain applied after the look-ahead; with the detector scaling, the cap's 1/16 at G = 0 and
/// the output stage's factor 2 it leaves an unmodulated signal at input * 16 * gain.
constexpr double kOutputScale = 2048.0;
/// One decibel in level units: the peak hold's hysteresis.
constexpr double kPeakHysteresis = 0.005190513;
/// G at which the gain reaches its cap of 1.0 (16 times, +24.08 dB, over unmodulated).
constexpr double kMaxGainChange = 0.125;
constexpr double kGainExponentScale = 32.0;
/// Gains below 2^-200 are taken as 2^-200: far below audibility, and it keeps the output
/// stage out of the subnormal range whatever the Ratio.
constexpr double kMinGainExponent = -200.0;
/// Scale of the saturated and clean parts of the soft overdrive (about -0.05 dBFS).
constexpr double kSaturatorScale = 0.994276547;
/// Largest finite double: inputs beyond it (infinities) or unordered with it (NaN) are
/// taken as silence.
constexpr double kLargestFinite = 1.7976931348623157e308;

/// Input sample as the detector takes it: non-finite samples become 0.0, then an exact zero
/// becomes `epsilon` so that silence never reaches the filters as a true zero.
inline double guardInput(double x, double epsilon)
{
    const double finite = std::fabs(x) <= kLargestFinite ? x : 0.0;
    return finite == 0.0 ? epsilon : finite;
}

/// Detector level of a linked peak: |p| limited to 1.0 (NaN counts as 1.0), in level units.
/// A zero peak gives minus infinity, which every later step tolerates.
inline double detectorLevel(double peak)
{
    const double a = std::fabs(peak);
    const double limited = a < 1.0 ? a : 1.0;
    return fastLog10(limited) * kLevelScale;
}

/// One step of an envelope follower with state `state`, target `target`, attack fraction
/// `attack` (positive) and release coefficient `release` (negative, or 0). Rising, it moves
/// by `attack` times the distance and never passes the target; falling, by `release` times
/// the excess and never below the target. Every step adds kDenormalOffset, so a follower
/// sitting on its target rises by that much.
inline double followEnvelope(double state, double target, double attack, double release)
{
    const double excess = state - target;
    const double down = excess > 0.0 ? excess : 0.0;
    const double shortfall = target - state;
    const double up = shortfall > 0.0 ? shortfall : 0.0;
    double falling = state + release * down + kDenormalOffset;
    falling = falling > target ? falling : target;
    const double rising = state + attack * up + kDenormalOffset;
    return rising < falling ? rising : falling;
}

/// Follower difference less the dead band: difference - deadBand above the band,
/// difference + deadBand below it, 0 inside.
inline double applyDeadBand(double difference, double deadBand)
{
    const double lower = -deadBand < difference ? -deadBand : difference;
    const double upper = difference < deadBand ? deadBand : difference;
    return lower + upper;
}

/// Linear gain for a gain change G in level units: 2^((G - 0.125) * 32), capped at 1.0
/// (NaN gives 1.0). G = 0 gives 1/16.
inline double gainFromChange(double change)
{
    const double exponent = (change - kMaxGainChange) * kGainExponentScale;
    // x < 0 keeps the cap (and maps NaN to 2^0 = 1); the lower clamp keeps fastExp2 in range.
    const double capped = exponent < 0.0 ? exponent : 0.0;
    const double clamped = capped > kMinGainExponent ? capped : kMinGainExponent;
    const double gain = fastExp2(clamped);
    return gain < 1.0 ? gain : 1.0;
}

/// `value` limited to [-1, 1].
inline double limitUnit(double value)
{
    const double above = value > -1.0 ? value : -1.0;
    return above < 1.0 ? above : 1.0;
}

/// Output stage with the saturator off: a plain hard clip of 2 * o.
inline double hardClip(double gained) { return limitUnit(2.0 * gained); }

/// Output stage with the saturator on: a parabolic soft overdrive of the clipped input,
/// blended with the clean input by `overdrive` (0..1), both scaled by kSaturatorScale, times
/// 2, limited to [-1, 1]. The clean part uses the unclipped input.
inline double softSaturate(double gained, double overdrive)
{
    const double y = limitUnit(gained);
    const double shaping = 0.45 * std::fabs(y) * 2.0 + 0.55;
    const double h = shaping < 1.0 ? shaping : 1.0;
    const double w = h * y;
    const double saturated = 2.0 * w * (1.0 - std::fabs(w));
    return limitUnit(2.0 * (saturated * kSaturatorScale * overdrive
                            + (1.0 - overdrive) * kSaturatorScale * gained));
}

/// The saturator: soft overdrive when `active`, otherwise the hard clip.
inline double saturate(double gained, bool active, double overdrive)
{
    return active ? softSaturate(gained, overdrive) : hardClip(gained);
}

} // namespace dsp
