#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

namespace dsp {

/// Branch-free log10 and exp2 written so that the compiler vectorises a loop of calls
/// (integer bit work, selects and a polynomial; no table look-ups). Pure functions, any
/// thread.

namespace fastmath_detail {

inline std::uint64_t bitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double fromBits(std::uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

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

} // namespace fastmath_detail

/// log10(x) for x >= 0, within about one unit in the last place of std::log10 over the
/// whole positive range (subnormals included); 0 gives minus infinity. Negative and NaN
/// arguments give unspecified finite or NaN values.
inline double fastLog10(double x)
{
    using namespace fastmath_detail;
    const bool subnormal = x < kSmallestNormal;
    const double normal = subnormal ? x * kSubnormalScale : x;
    const std::uint64_t bits = bitsOf(normal);
    const std::uint64_t exponentField = (bits + kSplitShift) >> 52;
    // mantissa in [sqrt(0.5), sqrt(2)), exponent k with normal = mantissa * 2^k
    const double mantissa = fromBits(bits - (exponentField << 52) + kExponentOne);
    const double k = (fromBits(kTwo52Bits | exponentField) - (kTwo52 + 1023.0))
                     - (subnormal ? kSubnormalScaleLog2 : 0.0);

    const double f = mantissa - 1.0;
    const double s = f / (2.0 + f);
    const double z = s * s;
    const double w = z * z;
    const double evenTerms = w * (kLog2 + w * (kLog4 + w * kLog6));
    const double oddTerms = z * (kLog1 + w * (kLog3 + w * (kLog5 + w * kLog7)));
    const double halfSquare = 0.5 * f * f;
    const double logMantissa = f - (halfSquare - s * (halfSquare + (oddTerms + evenTerms)));
    const double result = k * kLog10Of2High + (k * kLog10Of2Low + kLog10OfE * logMantissa);
    return x > 0.0 ? result : -std::numeric_limits<double>::infinity();
}

/// Lowest argument fastExp2 accepts.
constexpr double kFastExp2Min = -1022.0;

/// 2^x for x in [-1022, 1023], within a few units in the last place of std::exp2. Arguments
/// outside that range give unspecified values: callers clamp first.
inline double fastExp2(double x)
{
    using namespace fastmath_detail;
    const double shifted = x + kRoundingShift;
    const double n = shifted - kRoundingShift;
    const double r = (x - n) * kLn2; // |r| <= ln(2) / 2
    const double scale = fromBits((bitsOf(shifted) + 1023) << 52);
    // Taylor series of e^r to degree 12: truncation below 3e-16 for |r| <= 0.347.
    double p = 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    return p * scale;
}

} // namespace dsp
