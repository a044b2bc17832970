#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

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
    inline DoublePack<K> name(DoublePack<K> a, DoublePack<K> b)                                    \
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
    inline PackMask<K> name(DoublePack<K> a, DoublePack<K> b)                                      \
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

/// `a < b ? a : b` per lane.
inline double minOf(double a, double b) { return a < b ? a : b; }
/// `a > b ? a : b` per lane.
inline double maxOf(double a, double b) { return a > b ? a : b; }

/// Lanes of `whenTrue` where `mask` holds, else of `whenFalse`.
template <int K>
inline DoublePack<K> select(PackMask<K> mask, DoublePack<K> whenTrue, DoublePack<K> whenFalse)
{
    DoublePack<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_or_pd(_mm_and_pd(mask.v[k], whenTrue.v[k]), _mm_andnot_pd(mask.v[k], whenFalse.v[k]));
    }
    return r;
}
inline double select(bool mask, double whenTrue, double whenFalse) { return mask ? whenTrue : whenFalse; }

/// |x| per lane (clears the sign bit).
template <int K>
inline DoublePack<K> absOf(DoublePack<K> a)
{
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    DoublePack<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_and_pd(a.v[k], magnitude);
    }
    return r;
}
inline double absOf(double a)
{
    std::uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    bits &= 0x7FFFFFFFFFFFFFFF;
    std::memcpy(&a, &bits, sizeof bits);
    return a;
}

/// Same-width splat for either value kind.
template <typename V>
inline V splat(double value)
{
    return V::splat(value);
}
template <>
inline double splat<double>(double value)
{
    return value;
}

/// Bit patterns of the lanes.
template <int K>
inline PackBits<K> bitsOf(DoublePack<K> a)
{
    PackBits<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_castpd_si128(a.v[k]);
    }
    return r;
}
inline std::uint64_t bitsOf(double a)
{
    std::uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    return bits;
}

/// Lanes with the given bit patterns.
template <int K>
inline DoublePack<K> fromBits(PackBits<K> a)
{
    DoublePack<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_castsi128_pd(a.v[k]);
    }
    return r;
}
inline double fromBits(std::uint64_t bits)
{
    double a;
    std::memcpy(&a, &bits, sizeof a);
    return a;
}

template <int K>
inline PackBits<K> addBits(PackBits<K> a, std::uint64_t b)
{
    const __m128i constant = _mm_set1_epi64x(static_cast<long long>(b));
    PackBits<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_add_epi64(a.v[k], constant);
    }
    return r;
}
inline std::uint64_t addBits(std::uint64_t a, std::uint64_t b) { return a + b; }

template <int K>
inline PackBits<K> subtractBits(PackBits<K> a, PackBits<K> b)
{
    PackBits<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_sub_epi64(a.v[k], b.v[k]);
    }
    return r;
}
inline std::uint64_t subtractBits(std::uint64_t a, std::uint64_t b) { return a - b; }

template <int K>
inline PackBits<K> orBits(PackBits<K> a, std::uint64_t b)
{
    const __m128i constant = _mm_set1_epi64x(static_cast<long long>(b));
    PackBits<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_or_si128(a.v[k], constant);
    }
    return r;
}
inline std::uint64_t orBits(std::uint64_t a, std::uint64_t b) { return a | b; }

/// Logical shifts of each 64-bit lane by the exponent field offset (52 bits).
template <int K>
inline PackBits<K> shiftRight52(PackBits<K> a)
{
    PackBits<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_srli_epi64(a.v[k], 52);
    }
    return r;
}
inline std::uint64_t shiftRight52(std::uint64_t a) { return a >> 52; }

template <int K>
inline PackBits<K> shiftLeft52(PackBits<K> a)
{
    PackBits<K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = _mm_slli_epi64(a.v[k], 52);
    }
    return r;
}
inline std::uint64_t shiftLeft52(std::uint64_t a) { return a << 52; }

} // namespace dsp
