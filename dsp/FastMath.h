#pragma once

#include "dsp/DoublePack.h"

#include <cstdint>
#include <limits>

namespace dsp {

/// Branch-free log10 and exp2 (integer bit work, selects and a polynomial; no table
/// look-ups), written once as templates that run on a plain double or on a VectorPack of
/// SSE2, AVX2 or NEON registers; lane for lane all give the same results. Pure functions, any thread.

namespace fastmath_detail {

constexpr std::uint64_t kExponentOne = std::uint64_t{1023} << 52;
// Moves the mantissa split point from 1.0 to sqrt(0.5): adding this to the bits of x makes
// the exponent field that of x / sqrt(0.5), biased so that it stays positive for every
// positive normal x.
constexpr std::uint64_t kSplitShift = kExponentOne - std::uint64_t{0x3FE6A09E667F3BCD};
// 2^52 as bits: OR-ing a small integer into the mantissa and subtracting 2^52 converts it
// to a double without an integer-to-double instruction.
constexpr std::uint64_t kTwo52Bits = 0x4330000000000000;
constexpr double kTwo52 = 4503599627370496.0;
// 1.5 * 2^52: adding it rounds to the nearest integer and leaves that integer in the low
// mantissa bits.
constexpr double kRoundingShift = 6755399441055744.0;

// Minimax coefficients of (log(1 + f) - f + f^2 / 2) / s in s^2, s = f / (2 + f), |s| < 0.1716.
constexpr double kLog1 = 6.666666666666735130e-01;
constexpr double kLog2 = 3.999999999940941908e-01;
constexpr double kLog3 = 2.857142874366239149e-01;
constexpr double kLog4 = 2.222219843214978396e-01;
constexpr double kLog5 = 1.818357216161805012e-01;
constexpr double kLog6 = 1.531383769920937332e-01;
constexpr double kLog7 = 1.479819860511658591e-01;
// log10(2) split so that k * kLog10Of2High is exact for |k| < 2^13.
constexpr double kLog10Of2High = 3.01029995663611771306e-01;
constexpr double kLog10Of2Low = 3.69423907715893078616e-13;
constexpr double kLog10OfE = 4.34294481903251816668e-01;
constexpr double kSmallestNormal = 2.2250738585072014e-308;
constexpr double kSubnormalScale = 18014398509481984.0; // 2^54
constexpr double kSubnormalScaleLog2 = 54.0;
constexpr double kLn2 = 0.6931471805599453;
// A constant, not a call: code compiled for different instruction sets shares no function.
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

} // namespace fastmath_detail

/// log10(x) for x >= 0, within about one unit in the last place of std::log10 over the
/// whole positive range (subnormals included); 0 gives minus infinity. Negative and NaN
/// arguments give unspecified finite or NaN values. V is double or a VectorPack. With
/// Subnormals false, for callers whose x is 0 or normal: the same results for those, with
/// the scaling of subnormal arguments left out.
template <typename V, bool Subnormals = true>
EDGEFORM_INLINE V fastLog10(V x)
{
    using namespace fastmath_detail;
    const auto subnormal = x < splat<V>(kSmallestNormal);
    V normal = x;
    if constexpr (Subnormals) {
        normal = select(subnormal, x * splat<V>(kSubnormalScale), x);
    }
    const auto bits = bitsOf(normal);
    const auto exponentField = shiftRight52(addBits(bits, kSplitShift));
    // mantissa in [sqrt(0.5), sqrt(2)), exponent k with normal = mantissa * 2^k
    const V mantissa = fromBits(addBits(subtractBits(bits, shiftLeft52(exponentField)), kExponentOne));
    V k = fromBits(orBits(exponentField, kTwo52Bits)) - splat<V>(kTwo52 + 1023.0);
    if constexpr (Subnormals) {
        k = k - select(subnormal, splat<V>(kSubnormalScaleLog2), splat<V>(0.0));
    }

    const V f = mantissa - splat<V>(1.0);
    const V s = f / (splat<V>(2.0) + f);
    const V z = s * s;
    const V w = z * z;
    // z * (kLog1 + kLog2 z + ... + kLog7 z^6) in Estrin's scheme (see fastExp2).
    const V q01 = splat<V>(kLog1) + splat<V>(kLog2) * z;
    const V q23 = splat<V>(kLog3) + splat<V>(kLog4) * z;
    const V q45 = splat<V>(kLog5) + splat<V>(kLog6) * z;
    const V q03 = q01 + q23 * w;
    const V q46 = q45 + splat<V>(kLog7) * w;
    const V series = z * (q03 + q46 * (w * w));
    const V halfSquare = splat<V>(0.5) * f * f;
    const V logMantissa = f - (halfSquare - s * (halfSquare + series));
    const V result = k * splat<V>(kLog10Of2High) + (k * splat<V>(kLog10Of2Low) + splat<V>(kLog10OfE) * logMantissa);
    return select(x > splat<V>(0.0), result, splat<V>(kMinusInfinity));
}

/// Lowest argument fastExp2 accepts.
constexpr double kFastExp2Min = -1022.0;

/// 2^x for x in [-1022, 1023], within 8e-9 relative of std::exp2: the engine turns gain
/// changes into linear gains with it, which only scale the output, so a short polynomial
/// keeps the output far inside its tolerance. Arguments outside that range give unspecified
/// values: callers clamp first. V is double or a VectorPack.
template <typename V>
EDGEFORM_INLINE V fastExp2(V x)
{
    using namespace fastmath_detail;
    const V shifted = x + splat<V>(kRoundingShift);
    const V n = shifted - splat<V>(kRoundingShift);
    const V r = (x - n) * splat<V>(kLn2); // |r| <= ln(2) / 2
    const V scale = fromBits(shiftLeft52(addBits(bitsOf(shifted), 1023)));
    // Taylor series of e^r to degree 7: truncation below 7.3e-9 for |r| <= 0.347. Evaluated
    // in Estrin's scheme (pairs, then pairs of pairs) rather than Horner's, which halves the
    // dependency chain: a loop of these is bound by that chain, not by the instruction count.
    const V r2 = r * r;
    const V r4 = r2 * r2;
    const V p01 = splat<V>(1.0) + r;
    const V p23 = splat<V>(0.5) + splat<V>(1.0 / 6.0) * r;
    const V p45 = splat<V>(1.0 / 24.0) + splat<V>(1.0 / 120.0) * r;
    const V p67 = splat<V>(1.0 / 720.0) + splat<V>(1.0 / 5040.0) * r;
    const V p03 = p01 + p23 * r2;
    const V p47 = p45 + p67 * r2;
    const V p = p03 + p47 * r4;
    return p * scale;
}

} // namespace dsp
