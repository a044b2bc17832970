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
/// Largest input magnitude the engine takes (+60 dBFS): far above any real signal, yet a
/// single finite spike of 1e30 no longer charges the DC estimate for minutes; it does
/// no more than the loudest real signal does.
constexpr double kMaxInputMagnitude = 1000.0;

// The formulas below are templates over the value kind V: a plain double, or a VectorPack
// whose lanes each get exactly the result the double version gives. minOf(a, b) is
// `a < b ? a : b` and maxOf(a, b) is `a > b ? a : b` in both.

/// Input sample as the detector takes it: non-finite samples become 0.0, finite ones are
/// limited to [-kMaxInputMagnitude, kMaxInputMagnitude], then an exact zero becomes
/// `epsilon` so that silence never reaches the filters as a true zero.
template <typename V>
EDGEFORM_INLINE V guardInput(V x, V epsilon)
{
    const V limited = minOf(maxOf(x, splat<V>(-kMaxInputMagnitude)), splat<V>(kMaxInputMagnitude));
    const V finite = select(absOf(x) <= splat<V>(kLargestFinite), limited, splat<V>(0.0));
    // Adding the offset to a zero (of either sign), or 0.0 to anything else, is exact.
    return finite + select(finite == splat<V>(0.0), epsilon, splat<V>(0.0));
}

/// The DC estimator's step as three formulas: its input for a guarded sample `value`,
/// (value + kDenormalOffset) * step (step from dcCoefficientFor); the estimate after the
/// step, dc * keep + input (keep = 1 - step); and the DC-free sample as the detector and the
/// look-ahead take it, from the estimate before the step. The step dc + (x - dc + offset) *
/// step is evaluated as dc * keep + (x + offset) * step, so that only one multiply-add
/// (dcAdvance) is on the estimator's recurrence.
template <typename V>
EDGEFORM_INLINE V dcStepInput(V value, V step)
{
    return (value + splat<V>(kDenormalOffset)) * step;
}
template <typename V>
EDGEFORM_INLINE V dcAdvance(V dc, V keep, V input)
{
    return dc * keep + input;
}
template <typename V>
EDGEFORM_INLINE V removeDc(V value, V dcBefore)
{
    return (value - dcBefore + splat<V>(kDenormalOffset)) * splat<V>(kDetectorInputScale);
}

/// Detector level of a linked peak: |p| limited to 1.0 (NaN counts as 1.0), in level units.
/// A zero peak gives minus infinity, which every later step tolerates.
template <typename V>
EDGEFORM_INLINE V detectorLevel(V peak)
{
    const V limited = minOf(absOf(peak), splat<V>(1.0));
    return fastLog10(limited) * splat<V>(kLevelScale);
}

/// detectorLevel for the block loop's linked peaks of the DC-free signal. Every such sample
/// is a sum with kDenormalOffset, which is either exactly 0 or, like the offset itself, far
/// above the subnormal range (it is a multiple of the offset's last place, or about the
/// offset); so the level's logarithm needs no scaling of subnormal arguments. The same
/// results as detectorLevel for every peak that is 0 or normal.
template <typename V>
EDGEFORM_INLINE V signalLevel(V peak)
{
    const V limited = minOf(absOf(peak), splat<V>(1.0));
    return fastLog10<V, false>(limited) * splat<V>(kLevelScale);
}

/// The followers' target for a held level: the level above the threshold, never below 0.
template <typename V>
EDGEFORM_INLINE V followerTarget(V held, V thresholdOffset)
{
    return maxOf(held + thresholdOffset, splat<V>(0.0));
}

// An envelope follower's step is one multiply-add, next = state * multiplier + addend, with
// the multiplier and addend of its direction computed ahead: none of them depends on the
// state, so only the multiply-add and the selects are on the followers' recurrence.
// Rising (state at or below the target) by the fraction `attack` of the distance:
// state + attack * (target - state) + offset, as state * (1 - attack) + (attack * target +
// offset). Falling by the release R = rate * ramp (rate negative or 0, ramp positive):
// state + R * (state - target) + offset, as state * (1 + R) + (offset - rate * target *
// ramp), and never below the target. Every step adds kDenormalOffset, so a follower on its
// target rises by about that much.

template <typename V>
EDGEFORM_INLINE V riseMultiplier(V attack)
{
    return splat<V>(1.0) - attack;
}
template <typename V>
EDGEFORM_INLINE V riseAddend(V attack, V target)
{
    return attack * target + splat<V>(kDenormalOffset);
}
template <typename V>
EDGEFORM_INLINE V fallMultiplier(V rate, V ramp)
{
    return splat<V>(1.0) + rate * ramp;
}
/// `rateTarget` is -(rate * target).
template <typename V>
EDGEFORM_INLINE V fallAddend(V rateTarget, V ramp)
{
    return splat<V>(kDenormalOffset) + rateTarget * ramp;
}
template <typename V>
EDGEFORM_INLINE V followStep(V state, V multiplier, V addend)
{
    return state * multiplier + addend;
}

/// One step of a follower with state `state`, target `target`, attack fraction `attack`
/// and release rate `rate` times `ramp`: the formulas above put together, as the engine's
/// detector loop evaluates them.
template <typename V>
EDGEFORM_INLINE V followEnvelope(V state, V target, V attack, V rate, V ramp)
{
    const V rising = followStep(state, riseMultiplier(attack), riseAddend(attack, target));
    const V rateTarget = negated(rate * target);
    const V falling = maxOf(followStep(state, fallMultiplier(rate, ramp), fallAddend(rateTarget, ramp)), target);
    return select(state > target, falling, rising);
}

/// Follower difference less the dead band: difference - deadBand above the band,
/// difference + deadBand below it, 0 inside.
template <typename V>
EDGEFORM_INLINE V applyDeadBand(V difference, V deadBand)
{
    const V lower = minOf(splat<V>(0.0) - deadBand, difference);
    const V upper = maxOf(deadBand, difference);
    return lower + upper;
}

/// Linear gain for a gain change G in level units: 2^((G - 0.125) * 32), capped at 1.0
/// (NaN gives 1.0). G = 0 gives 1/16.
template <typename V>
EDGEFORM_INLINE V gainFromChange(V change)
{
    const V exponent = (change - splat<V>(kMaxGainChange)) * splat<V>(kGainExponentScale);
    // The cap at 0 also maps NaN to 2^0 = 1; the lower clamp keeps fastExp2 in range.
    const V clamped = maxOf(minOf(exponent, splat<V>(0.0)), splat<V>(kMinGainExponent));
    return minOf(fastExp2(clamped), splat<V>(1.0));
}

/// `value` limited to [-1, 1].
template <typename V>
EDGEFORM_INLINE V limitUnit(V value)
{
    return minOf(maxOf(value, splat<V>(-1.0)), splat<V>(1.0));
}

/// Output stage with the saturator off: a plain hard clip of 2 * o.
template <typename V>
EDGEFORM_INLINE V hardClip(V gained)
{
    return limitUnit(splat<V>(2.0) * gained);
}

/// Mix factors of the soft overdrive for a mix amount `overdrive` (0..1): the saturated and
/// the clean part are each scaled by kSaturatorScale and the blend by 2, so
/// wet = 2 * kSaturatorScale * overdrive and dry = 2 * kSaturatorScale * (1 - overdrive).
/// They depend on the smoothed amount alone, so the engine computes them once per frame for
/// both channels.
template <typename V>
EDGEFORM_INLINE V saturatorWet(V overdrive)
{
    return splat<V>(2.0 * kSaturatorScale) * overdrive;
}
template <typename V>
EDGEFORM_INLINE V saturatorDry(V overdrive)
{
    return splat<V>(2.0 * kSaturatorScale) * (splat<V>(1.0) - overdrive);
}

/// Output stage with the saturator on: a parabolic soft overdrive of the clipped input,
/// blended with the clean input by the mix factors `wet` and `dry` (saturatorWet and
/// saturatorDry of the amount), limited to [-1, 1]. The clean part uses the unclipped
/// input.
template <typename V>
EDGEFORM_INLINE V softSaturate(V gained, V wet, V dry)
{
    const V y = limitUnit(gained);
    // 0.45 * |y| * 2 + 0.55, limited to 1; doubling is exact, so the factor 0.9 rounds alike.
    const V h = minOf(splat<V>(0.45 * 2.0) * absOf(y) + splat<V>(0.55), splat<V>(1.0));
    const V w = h * y;
    const V saturated = splat<V>(2.0) * w * (splat<V>(1.0) - absOf(w));
    return limitUnit(saturated * wet + gained * dry);
}

/// The saturator for a mix amount `overdrive` (0..1): soft overdrive when `active`,
/// otherwise the hard clip.
inline double saturate(double gained, bool active, double overdrive)
{
    return active ? softSaturate(gained, saturatorWet(overdrive), saturatorDry(overdrive)) : hardClip(gained);
}

} // namespace dsp
