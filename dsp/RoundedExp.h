#pragma once

// exp(x) computed by the engine itself, so that a coefficient is the same double on every
// processor and with every C library: the C libraries' exp differ in the last place from
// one another (and with or without fused multiply-adds) for some arguments. Not for the
// block loop: about a hundred operations per call, for the setters' conversions.

#include <cstdint>
#include <cstring>
#include <limits>

namespace dsp {

namespace rounded_exp_detail {

/// A value as an unevaluated sum hi + lo with |lo| <= half a unit in the last place of hi.
struct Pair {
    double hi;
    double lo;
};

/// a + b exactly, for |a| >= |b| (or a == 0).
inline Pair quickSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

/// a + b exactly.
inline Pair exactSum(double a, double b)
{
    const double s = a + b;
    const double bPart = s - a;
    return {s, (a - (s - bPart)) + (b - bPart)};
}

/// a * b exactly, by splitting both factors into halves of 26 bits (no fused multiply-add:
/// the project compiles with contraction off).
inline Pair exactProduct(double a, double b)
{
    constexpr double kSplitter = 134217729.0; // 2^27 + 1
    const double aScaled = kSplitter * a;
    const double aHigh = aScaled - (aScaled - a);
    const double aLow = a - aHigh;
    const double bScaled = kSplitter * b;
    const double bHigh = bScaled - (bScaled - b);
    const double bLow = b - bHigh;
    const double p = a * b;
    return {p, ((aHigh * bHigh - p) + aHigh * bLow + aLow * bHigh) + aLow * bLow};
}

inline Pair add(Pair a, Pair b)
{
    const Pair s = exactSum(a.hi, b.hi);
    return quickSum(s.hi, s.lo + (a.lo + b.lo));
}

inline Pair multiply(Pair a, Pair b)
{
    const Pair p = exactProduct(a.hi, b.hi);
    return quickSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline Pair divide(Pair a, double n)
{
    const double q = a.hi / n;
    const Pair back = exactProduct(q, n);
    const double remainder = ((a.hi - back.hi) - back.lo) + a.lo;
    return quickSum(q, remainder / n);
}

// ln 2 in three parts; the first has 32 significant bits, so k * kLn2First is exact for
// every |k| < 2^21.
constexpr double kLn2First = 0x1.62e42feep-1;
constexpr double kLn2Second = 1.9082149292705877e-10;
constexpr double kLn2Third = 1.1612227229362532e-26;
constexpr double kInverseLn2 = 1.4426950408889634;
// 1.5 * 2^52: adding it rounds to the nearest integer.
constexpr double kRoundingShift = 6755399441055744.0;
// Beyond these the result is infinite or zero.
constexpr double kOverflowFrom = 709.782712893384;
constexpr double kUnderflowBelow = -745.1332191019412;

/// 2^k for -1022 <= k <= 1023.
inline double powerOfTwo(int k)
{
    const std::uint64_t bits = static_cast<std::uint64_t>(k + 1023) << 52;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace rounded_exp_detail

/// e^x rounded to the nearest double, for results in the normal range (a subnormal result
/// may be one unit off). The argument is reduced by a multiple of ln 2 and e^r summed as a
/// Taylor series, both in double-double arithmetic (about 100 bits), so the result is the
/// correctly rounded value unless e^x lies within about 2^-45 units of the midpoint between
/// two doubles. NaN gives NaN; large arguments give infinity, small ones zero. Pure.
inline double roundedExp(double x)
{
    using namespace rounded_exp_detail;
    if (!(x == x)) {
        return x;
    }
    if (x >= kOverflowFrom) {
        return std::numeric_limits<double>::infinity();
    }
    if (x < kUnderflowBelow) {
        return 0.0;
    }
    const double k = (x * kInverseLn2 + kRoundingShift) - kRoundingShift;
    // x - k * ln 2: the first difference is exact (both terms are close), the rest is kept.
    const double first = x - k * kLn2First;
    const Pair second = exactProduct(k, kLn2Second);
    const Pair difference = exactSum(first, -second.hi);
    const Pair r = quickSum(difference.hi, (difference.lo - second.lo) - k * kLn2Third);
    // |r| <= 0.347: the 27th term is below 2^-120 of the sum.
    Pair term{1.0, 0.0};
    Pair sum{1.0, 0.0};
    for (int n = 1; n <= 27; ++n) {
        term = divide(multiply(term, r), static_cast<double>(n));
        sum = add(sum, term);
    }
    const double mantissa = sum.hi + sum.lo;
    // 2^k in two steps where it leaves the normal range.
    const int exponent = static_cast<int>(k);
    if (exponent > 1000) {
        return mantissa * powerOfTwo(exponent - 1000) * powerOfTwo(1000);
    }
    if (exponent < -1000) {
        return mantissa * powerOfTwo(exponent + 1000) * powerOfTwo(-1000);
    }
    return mantissa * powerOfTwo(exponent);
}

} // namespace dsp
