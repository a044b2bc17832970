#pragma once

#include "dsp/ForceInline.h"

// The two-lane registers that every processor of the target architecture has.
#if defined(__aarch64__)
#include "dsp/NeonRegisters.h"
#elif defined(__x86_64__) || defined(__i386__)
#include "dsp/Sse2Registers.h"
#else
#error "the engine's vector packs are written for x86 (SSE2) and 64-bit ARM (NEON)"
#endif

#include <cstdint>
#include <cstring>

namespace dsp {

#if defined(__aarch64__)
/// The engine's two-lane registers: NEON on 64-bit ARM.
using BaseRegisters = NeonRegisters;
#else
/// The engine's two-lane registers: SSE2 on x86.
using BaseRegisters = Sse2Registers;
#endif

/// K independent registers of an instruction set R (BaseRegisters, or the wider sets the
/// engine's other sources use), handled as one value of R::kWidth * K lanes. Every
/// operation is applied to the K registers one after the other, so the long dependency
/// chains of a formula are interleaved K ways in program order and the core overlaps them.
/// The formulas (DetectorMath.h, FastMath.h) are templates that run on a plain double or on
/// a pack; lane for lane both give the same IEEE results: min and max have the semantics of
/// `a < b ? a : b` and `a > b ? a : b` in both. Pure value type.
template <typename R, int K>
struct VectorPack {
    using Registers = R;
    static constexpr int kLanes = R::kWidth * K;
    typename R::Double v[K];

    /// All lanes set to `value`.
    static EDGEFORM_INLINE VectorPack splat(double value)
    {
        VectorPack p;
        for (int k = 0; k < K; ++k) {
            p.v[k] = R::splat(value);
        }
        return p;
    }
    /// kLanes consecutive doubles from `source` (any alignment).
    static EDGEFORM_INLINE VectorPack load(const double* source)
    {
        VectorPack p;
        for (int k = 0; k < K; ++k) {
            p.v[k] = R::load(source + R::kWidth * k);
        }
        return p;
    }
    /// Stores the lanes to kLanes consecutive doubles (any alignment).
    EDGEFORM_INLINE void store(double* destination) const
    {
        for (int k = 0; k < K; ++k) {
            R::store(destination + R::kWidth * k, v[k]);
        }
    }
};

/// Host samples (float or double) to and from the lanes of a pack, or of a plain double.
template <typename V>
struct SampleTransfer;

template <typename R, int K>
struct SampleTransfer<VectorPack<R, K>> {
    static EDGEFORM_INLINE VectorPack<R, K> load(const double* source) { return VectorPack<R, K>::load(source); }
    static EDGEFORM_INLINE VectorPack<R, K> load(const float* source)
    {
        VectorPack<R, K> p;
        for (int k = 0; k < K; ++k) {
            p.v[k] = R::loadFloats(source + R::kWidth * k);
        }
        return p;
    }
    static EDGEFORM_INLINE void store(VectorPack<R, K> value, double* destination) { value.store(destination); }
    static EDGEFORM_INLINE void store(VectorPack<R, K> value, float* destination)
    {
        for (int k = 0; k < K; ++k) {
            R::storeFloats(destination + R::kWidth * k, value.v[k]);
        }
    }
};

template <>
struct SampleTransfer<double> {
    static EDGEFORM_INLINE double load(const double* source) { return *source; }
    static EDGEFORM_INLINE double load(const float* source) { return static_cast<double>(*source); }
    static EDGEFORM_INLINE void store(double value, double* destination) { *destination = value; }
    static EDGEFORM_INLINE void store(double value, float* destination) { *destination = static_cast<float>(value); }
};

/// kLanes (or one) consecutive host samples from `source` as doubles.
template <typename V, typename Sample>
EDGEFORM_INLINE V loadSamples(const Sample* source)
{
    return SampleTransfer<V>::load(source);
}

/// Stores the lanes of `value` to consecutive host samples, rounded to the sample type.
template <typename V, typename Sample>
EDGEFORM_INLINE void storeSamples(V value, Sample* destination)
{
    SampleTransfer<V>::store(value, destination);
}

/// K two-lane registers: the engine's portable pack.
template <int K>
using DoublePack = VectorPack<BaseRegisters, K>;

/// Lane masks of a pack (all bits set where a comparison holds).
template <typename R, int K>
struct PackMask {
    typename R::Double v[K];
};

/// 64-bit integer lanes of a pack, for exponent and mantissa work.
template <typename R, int K>
struct PackBits {
    typename R::Integer v[K];
};

#define EDGEFORM_PACK_BINARY(Result, name, operation)                                              \
    template <typename R, int K>                                                                   \
    EDGEFORM_INLINE Result<R, K> name(VectorPack<R, K> a, VectorPack<R, K> b)                      \
    {                                                                                              \
        Result<R, K> r;                                                                            \
        for (int k = 0; k < K; ++k) {                                                              \
            r.v[k] = R::operation(a.v[k], b.v[k]);                                                 \
        }                                                                                          \
        return r;                                                                                  \
    }

EDGEFORM_PACK_BINARY(VectorPack, operator+, add)
EDGEFORM_PACK_BINARY(VectorPack, operator-, subtract)
EDGEFORM_PACK_BINARY(VectorPack, operator*, multiply)
EDGEFORM_PACK_BINARY(VectorPack, operator/, divide)
EDGEFORM_PACK_BINARY(VectorPack, minOf, min)
EDGEFORM_PACK_BINARY(VectorPack, maxOf, max)
EDGEFORM_PACK_BINARY(PackMask, operator<, less)
EDGEFORM_PACK_BINARY(PackMask, operator>, greater)
EDGEFORM_PACK_BINARY(PackMask, operator<=, lessOrEqual)
EDGEFORM_PACK_BINARY(PackMask, operator==, equal)
#undef EDGEFORM_PACK_BINARY

/// `a < b ? a : b`, in the branch-free form of the two-lane registers (minScalar).
EDGEFORM_INLINE double minOf(double a, double b) { return BaseRegisters::minScalar(a, b); }
/// `a > b ? a : b` (see minOf).
EDGEFORM_INLINE double maxOf(double a, double b) { return BaseRegisters::maxScalar(a, b); }

/// Lanes of `whenTrue` where `mask` holds, else of `whenFalse`.
template <typename R, int K>
EDGEFORM_INLINE VectorPack<R, K> select(PackMask<R, K> mask, VectorPack<R, K> whenTrue, VectorPack<R, K> whenFalse)
{
    VectorPack<R, K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = R::bitOr(R::bitAnd(mask.v[k], whenTrue.v[k]), R::bitAndNot(mask.v[k], whenFalse.v[k]));
    }
    return r;
}
EDGEFORM_INLINE double select(bool mask, double whenTrue, double whenFalse) { return mask ? whenTrue : whenFalse; }

/// |x| per lane (clears the sign bit).
template <typename R, int K>
EDGEFORM_INLINE VectorPack<R, K> absOf(VectorPack<R, K> a)
{
    const typename R::Double magnitude = R::fromBits(R::splatBits(0x7FFFFFFFFFFFFFFF));
    VectorPack<R, K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = R::bitAnd(a.v[k], magnitude);
    }
    return r;
}
/// -x per lane (flips the sign bit, which is exact).
template <typename R, int K>
EDGEFORM_INLINE VectorPack<R, K> negated(VectorPack<R, K> a)
{
    const typename R::Double sign = R::fromBits(R::splatBits(0x8000000000000000));
    VectorPack<R, K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = R::bitXor(a.v[k], sign);
    }
    return r;
}
EDGEFORM_INLINE double negated(double a) { return -a; }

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
template <typename R, int K>
EDGEFORM_INLINE void storeTo(VectorPack<R, K> value, double* destination)
{
    value.store(destination);
}
EDGEFORM_INLINE void storeTo(double value, double* destination) { *destination = value; }

/// Stores the lanes of `first` and `second` alternately (first[0], second[0], first[1], ...):
/// 2 * kLanes doubles, or two for plain doubles.
template <typename R, int K>
EDGEFORM_INLINE void storePairs(VectorPack<R, K> first, VectorPack<R, K> second, double* destination)
{
    for (int k = 0; k < K; ++k) {
        R::storePairs(destination + 2 * R::kWidth * k, first.v[k], second.v[k]);
    }
}
EDGEFORM_INLINE void storePairs(double first, double second, double* destination)
{
    destination[0] = first;
    destination[1] = second;
}

/// Calls body(i, Pack{}) for packs of Pack::kLanes values from i = from while they fit
/// below `count`, then with V = double for the remaining values one at a time. `body` is
/// written once, as a template over the value kind, so both paths run the same formula.
template <typename Pack, typename Body>
EDGEFORM_INLINE void forEachLane(int from, int count, Body&& body)
{
    constexpr int kLanes = Pack::kLanes;
    int i = from;
    for (; i + kLanes <= count; i += kLanes) {
        body(i, Pack{});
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
/// skipped unless `start` is NaN), taken Pack::kLanes values at a time.
template <typename Pack>
EDGEFORM_INLINE double largestOf(const double* values, int count, double start)
{
    constexpr int kLanes = Pack::kLanes;
    Pack lanes = Pack::splat(start);
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        lanes = maxOf(Pack::load(values + i), lanes);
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
template <typename R, int K>
EDGEFORM_INLINE PackBits<R, K> bitsOf(VectorPack<R, K> a)
{
    PackBits<R, K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = R::toBits(a.v[k]);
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
template <typename R, int K>
EDGEFORM_INLINE VectorPack<R, K> fromBits(PackBits<R, K> a)
{
    VectorPack<R, K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = R::fromBits(a.v[k]);
    }
    return r;
}
EDGEFORM_INLINE double fromBits(std::uint64_t bits)
{
    double a;
    std::memcpy(&a, &bits, sizeof a);
    return a;
}

template <typename R, int K>
EDGEFORM_INLINE PackBits<R, K> addBits(PackBits<R, K> a, std::uint64_t b)
{
    const typename R::Integer constant = R::splatBits(b);
    PackBits<R, K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = R::addBits(a.v[k], constant);
    }
    return r;
}
EDGEFORM_INLINE std::uint64_t addBits(std::uint64_t a, std::uint64_t b) { return a + b; }

template <typename R, int K>
EDGEFORM_INLINE PackBits<R, K> subtractBits(PackBits<R, K> a, PackBits<R, K> b)
{
    PackBits<R, K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = R::subtractBits(a.v[k], b.v[k]);
    }
    return r;
}
EDGEFORM_INLINE std::uint64_t subtractBits(std::uint64_t a, std::uint64_t b) { return a - b; }

template <typename R, int K>
EDGEFORM_INLINE PackBits<R, K> orBits(PackBits<R, K> a, std::uint64_t b)
{
    const typename R::Integer constant = R::splatBits(b);
    PackBits<R, K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = R::orBits(a.v[k], constant);
    }
    return r;
}
EDGEFORM_INLINE std::uint64_t orBits(std::uint64_t a, std::uint64_t b) { return a | b; }

/// Logical shifts of each 64-bit lane by the exponent field offset (52 bits).
template <typename R, int K>
EDGEFORM_INLINE PackBits<R, K> shiftRight52(PackBits<R, K> a)
{
    PackBits<R, K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = R::shiftRight52(a.v[k]);
    }
    return r;
}
EDGEFORM_INLINE std::uint64_t shiftRight52(std::uint64_t a) { return a >> 52; }

template <typename R, int K>
EDGEFORM_INLINE PackBits<R, K> shiftLeft52(PackBits<R, K> a)
{
    PackBits<R, K> r;
    for (int k = 0; k < K; ++k) {
        r.v[k] = R::shiftLeft52(a.v[k]);
    }
    return r;
}
EDGEFORM_INLINE std::uint64_t shiftLeft52(std::uint64_t a) { return a << 52; }

} // namespace dsp
