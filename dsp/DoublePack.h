#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

/// The formulas and pack operations are small and called in the engine's innermost loops:
/// they are always inlined, so that a pack stays in registers instead of being passed
/// through memory.
#define EDGEFORM_INLINE inline __attribute__((always_inline))
#define EDGEFORM_INLINE_LAMBDA __attribute__((always_inline))

namespace dsp {

/// K independent SSE2 registers of two doubles each, handled as one value of 2 * K lanes.
/// Every operation is applied to the K registers one after the other, so the long
/// dependency chains of a formula are interleaved K ways in program order and the core
/// overlaps them. The formulas (DetectorMath.h, FastMath.h) are templates that run on a
/// plain double or on a pack; lane for lane both give the same IEEE results: min and max
/// have the semantics of `a < b ? a : b` and `a > b ? a : b` in both. Pure value type.
template <int K>
struct DoublePack {
    static constexpr int kLanes = 2 * K;
    __m128d v[K];

    /// All lanes set to `value`.
    static DoublePack splat(double value)
    {
        DoublePack p;
        for (int k = 0; k < K; ++k) {
            p.v[k] = _mm_set1_pd(value);
        }
        return p;
    }
    /// kLanes consecutive doubles from `source` (any alignment).
    static DoublePack load(const double* source)
    {
        DoublePack p;
        for (int k = 0; k < K; ++k) {
            p.v[k] = _mm_loadu_pd(source + 2 * k);
        }
        return p;
    }
    /// Stores the lanes to kLanes consecutive doubles (any alignment).
    void store(double* destination) const
    {
        for (int k = 0; k < K; ++k) {
            _mm_storeu_pd(destination + 2 * k, v[k]);
        }
    }
};

/// Lane masks of a pack (all bits set where a comparison holds).
template <int K>
struct PackMask {
    __m128d v[K];
};

/// 64-bit integer lanes of a pack, for exponent and mantissa work.
template <int K>
struct PackBits {
    __m128i v[K];
};

#define EDGEFORM_PACK_BINARY(name, expression)                                                      \
    template <int K>                                                                               \
    EDGEFORM_INLINE DoublePack<K> name(DoublePack<K> a, DoublePack<K> b)                                    \
    {                                                                                              \
        DoublePack<K> r;                                                                           \
        for (int k = 0; k < K; ++k) {                                                              \
            r.v[k] = expression(a.v[k], b.v[k]);                                                   \
        }                                                                                          \
        return r;                                                                                  \
    }

EDGEFORM_PACK_BINARY(operator+, _mm_add_pd)
EDGEFORM_PACK_BINARY(operator-, _mm_sub_pd)
EDGEFORM_PACK_BINARY(operator*, _mm_mul_pd)
EDGEFORM_PACK_BINARY(operator/, _mm_div_pd)
EDGEFORM_PACK_BINARY(minOf, _mm_min_pd)
EDGEFORM_PACK_BINARY(maxOf, _mm_max_pd)
#undef EDGEFORM_PACK_BINARY

#define EDGEFORM_PACK_COMPARE(name, expression)                                                     \
    template <int K>                                                                               \
    EDGEFORM_INLINE PackMask<K> name(DoublePack<K> a, DoublePack<K> b)                                      \
    {                                                                                              \
        PackMask<K> r;                                                                             \
        for (int k = 0; k < K; ++k) {                                                              \
            r.v[k] = expression(a.v[k], b.v[k]);                                                   \
        }                                                                                          \
        return r;                                                                                  \
    }

EDGEFORM_PACK_COMPARE(operator<, _mm_cmplt_pd)
EDGEFORM_PACK_COMPARE(operator>, _mm_cmpgt_pd)
EDGEFORM_PACK_COMPARE(operator<=, _mm_cmple_pd)
EDGEFORM_PACK_COMPARE(operator==, _mm_cmpeq_pd)
#undef EDGEFORM_PACK_COMPARE

/// `a < b ? a : b`. Written with the SSE2 instruction of exactly these semantics: left to
/// itself the compiler turns such selects into branches or general-register moves, which
/// lengthen the followers' recurrence.
EDGEFORM_INLINE double minOf(double a, double b) { return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(a), _mm_set_sd(b))); }
/// `a > b ? a : b` (see minOf).
EDGEFORM_INLINE double maxOf(double a, double b) { return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(a), _mm_set_sd(b))); }

/// Lanes of `whenTrue` where `mask` holds, else of `whenFalse`.
template <int K>
EDGEFORM_INLINE DoublePack<K> select(PackMask<K> mask, DoublePack<K> whenTrue, DoublePack<K> whenFalse)
{
    DoublePack<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_or_pd(_mm_and_pd(mask.v[k], whenTrue.v[k]), _mm_andnot_pd(mask.v[k], whenFalse.v[k]));
    }
    return r;
}
EDGEFORM_INLINE double select(bool mask, double whenTrue, double whenFalse) { return mask ? whenTrue : whenFalse; }

/// |x| per lane (clears the sign bit).
template <int K>
EDGEFORM_INLINE DoublePack<K> absOf(DoublePack<K> a)
{
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    DoublePack<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_and_pd(a.v[k], magnitude);
    }
    return r;
}
EDGEFORM_INLINE double absOf(double a)
{
    std::uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    bits &= 0x7FFFFFFFFFFFFFFF;
    std::memcpy(&a, &bits, sizeof bits);
    return a;
}

/// kLanes (or one) consecutive doubles from `source` as either value kind.
template <typename V>
EDGEFORM_INLINE V loadAs(const double* source)
{
    return V::load(source);
}
template <>
EDGEFORM_INLINE double loadAs<double>(const double* source)
{
    return *source;
}
template <int K>
EDGEFORM_INLINE void storeTo(DoublePack<K> value, double* destination)
{
    value.store(destination);
}
EDGEFORM_INLINE void storeTo(double value, double* destination) { *destination = value; }

/// Calls body(i, V{}) for packs of DoublePack<K>::kLanes values from i = from while they
/// fit below `count`, then with V = double for the remaining values one at a time. `body` is
/// written once, as a template over the value kind, so both paths run the same formula.
template <int K, typename Body>
EDGEFORM_INLINE void forEachLane(int from, int count, Body&& body)
{
    constexpr int kLanes = DoublePack<K>::kLanes;
    int i = from;
    for (; i + kLanes <= count; i += kLanes) {
        body(i, DoublePack<K>{});
    }
    for (; i < count; ++i) {
        body(i, 0.0);
    }
}

/// `value` at even and -`value` at odd sample positions, for the lanes from position
/// `first`. Packs always start at an even position.
template <typename V>
EDGEFORM_INLINE V alternatingFrom(double value, [[maybe_unused]] int first)
{
    double pattern[V::kLanes];
    for (int k = 0; k < V::kLanes; ++k) {
        pattern[k] = k % 2 == 0 ? value : -value;
    }
    return V::load(pattern);
}
template <>
EDGEFORM_INLINE double alternatingFrom<double>(double value, int first)
{
    return first % 2 == 0 ? value : -value;
}

/// The largest of `start` and values[0..count), by `a > b ? a : b` (so NaN values are
/// skipped unless `start` is NaN).
template <int K>
EDGEFORM_INLINE double largestOf(const double* values, int count, double start)
{
    constexpr int kLanes = DoublePack<K>::kLanes;
    DoublePack<K> lanes = DoublePack<K>::splat(start);
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        lanes = maxOf(DoublePack<K>::load(values + i), lanes);
    }
    double result = start;
    double spread[kLanes];
    lanes.store(spread);
    for (double lane : spread) {
        result = maxOf(lane, result);
    }
    for (; i < count; ++i) {
        result = maxOf(values[i], result);
    }
    return result;
}

/// Same-width splat for either value kind.
template <typename V>
EDGEFORM_INLINE V splat(double value)
{
    return V::splat(value);
}
template <>
EDGEFORM_INLINE double splat<double>(double value)
{
    return value;
}

/// Bit patterns of the lanes.
template <int K>
EDGEFORM_INLINE PackBits<K> bitsOf(DoublePack<K> a)
{
    PackBits<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_castpd_si128(a.v[k]);
    }
    return r;
}
EDGEFORM_INLINE std::uint64_t bitsOf(double a)
{
    std::uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    return bits;
}

/// Lanes with the given bit patterns.
template <int K>
EDGEFORM_INLINE DoublePack<K> fromBits(PackBits<K> a)
{
    DoublePack<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_castsi128_pd(a.v[k]);
    }
    return r;
}
EDGEFORM_INLINE double fromBits(std::uint64_t bits)
{
    double a;
    std::memcpy(&a, &bits, sizeof a);
    return a;
}

template <int K>
EDGEFORM_INLINE PackBits<K> addBits(PackBits<K> a, std::uint64_t b)
{
    const __m128i constant = _mm_set1_epi64x(static_cast<long long>(b));
    PackBits<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_add_epi64(a.v[k], constant);
    }
    return r;
}
EDGEFORM_INLINE std::uint64_t addBits(std::uint64_t a, std::uint64_t b) { return a + b; }

template <int K>
EDGEFORM_INLINE PackBits<K> subtractBits(PackBits<K> a, PackBits<K> b)
{
    PackBits<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_sub_epi64(a.v[k], b.v[k]);
    }
    return r;
}
EDGEFORM_INLINE std::uint64_t subtractBits(std::uint64_t a, std::uint64_t b) { return a - b; }

template <int K>
EDGEFORM_INLINE PackBits<K> orBits(PackBits<K> a, std::uint64_t b)
{
    const __m128i constant = _mm_set1_epi64x(static_cast<long long>(b));
    PackBits<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_or_si128(a.v[k], constant);
    }
    return r;
}
EDGEFORM_INLINE std::uint64_t orBits(std::uint64_t a, std::uint64_t b) { return a | b; }

/// Logical shifts of each 64-bit lane by the exponent field offset (52 bits).
template <int K>
EDGEFORM_INLINE PackBits<K> shiftRight52(PackBits<K> a)
{
    PackBits<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_srli_epi64(a.v[k], 52);
    }
    return r;
}
EDGEFORM_INLINE std::uint64_t shiftRight52(std::uint64_t a) { return a >> 52; }

template <int K>
EDGEFORM_INLINE PackBits<K> shiftLeft52(PackBits<K> a)
{
    PackBits<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_slli_epi64(a.v[k], 52);
    }
    return r;
}
EDGEFORM_INLINE std::uint64_t shiftLeft52(std::uint64_t a) { return a << 52; }

} // namespace dsp
