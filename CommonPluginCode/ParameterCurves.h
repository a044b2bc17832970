#pragma once

#include <cstdint>

namespace corvel {

/// Factor by which the centre-square curve and the end stretch widen the
/// normalised travel, so that the range ends are reached just before the ends
/// of a control's travel. Deliberately single precision: the float nearest 1.01.
constexpr float kCurveStretchFactor = 1.01f;

/// Inverse of kCurveStretchFactor used by toNormalisedValue: the float nearest
/// 1 / 1.01.
constexpr float kInverseCurveStretchFactor = 0.990099f;

/// Maps a normalised value onto a parameter's real range through a curve.
///
/// `v` is the normalised value (0..1; values outside are mapped as given).
/// `minValue` is the real value at v = 0 and `maxValue` the one at v = 1; when
/// minValue > maxValue the range is ordered and v is mirrored (1 - v), so the
/// curve always runs from lo = min to hi = max. `curve` is a Curve code; codes
/// 3 and unknown codes are the switch curve, which answers 1.0 when the
/// (mirrored) v is greater than `switchThreshold` and 0.0 otherwise. With
/// `stretch`, the logarithmic curve first passes v through stretchValue.
/// Every other curve's result is clamped to [lo, hi]; a NaN input stays NaN.
///
/// Computed in double precision on the float inputs. Pure. [any thread]
double toRealValue(float v, float minValue, float maxValue, int16_t curve, bool stretch,
                   float switchThreshold);

/// End stretch of a normalised value: ((2v - 1) * 1.01 + 1) / 2, clamped to
/// [0, 1]. Values below about 0.00495 give 0 and above about 0.99505 give 1.
/// A NaN input stays NaN. Pure. [any thread]
double stretchValue(double v);

/// Inverse of toRealValue for text entry: the normalised value (0..1) whose
/// real value is `x` on the range minValue..maxValue through `curve`.
///
/// The logarithmic, quadratic-ease and reciprocal curves clamp x into the
/// range first; with `stretch`, the logarithmic result is passed through the
/// inverse of the end stretch. Codes other than 0, 1, 4 and 5 use the linear
/// inverse. The result is always within [0, 1]: out-of-range results are
/// clamped, and a result that is not a number (NaN input, empty range, a
/// logarithmic range that touches or crosses zero) gives 0.
///
/// Pure. [any thread]
float toNormalisedValue(float x, float minValue, float maxValue, int16_t curve, bool stretch);

}  // namespace corvel
