#pragma once

// The two-lane registers of x86 builds. Included only through DoublePack.h, and only when
// the compiler targets x86.

#include "dsp/ForceInline.h"

#include <emmintrin.h>

#include <cstdint>

namespace dsp {

/// The SSE2 registers of a pack: two doubles per register. An instruction set for
/// VectorPack provides the register types, their width and the operations below, all
/// applied lane by lane with IEEE semantics: min(a, b) is `a < b ? a : b` and max(a, b) is
/// `a > b ? a : b`; comparisons give all bits set where they hold. A two-lane set (this one,
/// NeonRegisters) also provides the lane and scalar operations from pair() on, which the
/// engine's recurrences use on one register of two values.
struct Sse2Registers {
    using Double = __m128d;
    using Integer = __m128i;
    static constexpr int kWidth = 2;

    static EDGEFORM_INLINE Double splat(double value) { return _mm_set1_pd(value); }
    static EDGEFORM_INLINE Double load(const double* source) { return _mm_loadu_pd(source); }
    static EDGEFORM_INLINE void store(double* destination, Double a) { _mm_storeu_pd(destination, a); }
    /// kWidth floats from `source` (any alignment), widened.
    static EDGEFORM_INLINE Double loadFloats(const float* source)
    {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source))));
    }
    /// Stores the lanes rounded to float, as a conversion of each lane would.
    static EDGEFORM_INLINE void storeFloats(float* destination, Double a)
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(destination), _mm_castps_si128(_mm_cvtpd_ps(a)));
    }
    static EDGEFORM_INLINE Double add(Double a, Double b) { return _mm_add_pd(a, b); }
    static EDGEFORM_INLINE Double subtract(Double a, Double b) { return _mm_sub_pd(a, b); }
    static EDGEFORM_INLINE Double multiply(Double a, Double b) { return _mm_mul_pd(a, b); }
    static EDGEFORM_INLINE Double divide(Double a, Double b) { return _mm_div_pd(a, b); }
    static EDGEFORM_INLINE Double min(Double a, Double b) { return _mm_min_pd(a, b); }
    static EDGEFORM_INLINE Double max(Double a, Double b) { return _mm_max_pd(a, b); }
    static EDGEFORM_INLINE Double less(Double a, Double b) { return _mm_cmplt_pd(a, b); }
    static EDGEFORM_INLINE Double greater(Double a, Double b) { return _mm_cmpgt_pd(a, b); }
    static EDGEFORM_INLINE Double lessOrEqual(Double a, Double b) { return _mm_cmple_pd(a, b); }
    static EDGEFORM_INLINE Double equal(Double a, Double b) { return _mm_cmpeq_pd(a, b); }
    static EDGEFORM_INLINE Double bitAnd(Double a, Double b) { return _mm_and_pd(a, b); }
    static EDGEFORM_INLINE Double bitOr(Double a, Double b) { return _mm_or_pd(a, b); }
    /// ~a & b.
    static EDGEFORM_INLINE Double bitAndNot(Double a, Double b) { return _mm_andnot_pd(a, b); }
    static EDGEFORM_INLINE Double bitXor(Double a, Double b) { return _mm_xor_pd(a, b); }
    /// Lanes of `whenTrue` where `mask` is set, else of `whenFalse`: one two-lane register
    /// of each, as the detector's recurrence keeps its values.
    static EDGEFORM_INLINE __m128d selectPair(__m128d mask, __m128d whenTrue, __m128d whenFalse)
    {
        return _mm_or_pd(_mm_and_pd(mask, whenTrue), _mm_andnot_pd(mask, whenFalse));
    }
    /// Stores the lanes of `first` and `second` alternately: first[0], second[0], first[1]...
    static EDGEFORM_INLINE void storePairs(double* destination, Double first, Double second)
    {
        _mm_storeu_pd(destination, _mm_unpacklo_pd(first, second));
        _mm_storeu_pd(destination + 2, _mm_unpackhi_pd(first, second));
    }
    static EDGEFORM_INLINE Integer splatBits(std::uint64_t value)
    {
        return _mm_set1_epi64x(static_cast<long long>(value));
    }
    static EDGEFORM_INLINE Integer toBits(Double a) { return _mm_castpd_si128(a); }
    static EDGEFORM_INLINE Double fromBits(Integer a) { return _mm_castsi128_pd(a); }
    static EDGEFORM_INLINE Integer addBits(Integer a, Integer b) { return _mm_add_epi64(a, b); }
    static EDGEFORM_INLINE Integer subtractBits(Integer a, Integer b) { return _mm_sub_epi64(a, b); }
    static EDGEFORM_INLINE Integer orBits(Integer a, Integer b) { return _mm_or_si128(a, b); }
    static EDGEFORM_INLINE Integer shiftRight52(Integer a) { return _mm_srli_epi64(a, 52); }
    static EDGEFORM_INLINE Integer shiftLeft52(Integer a) { return _mm_slli_epi64(a, 52); }

    /// `high` in lane 1 and `low` in lane 0 (the high lane first, as _mm_set_pd takes them).
    static EDGEFORM_INLINE Double pair(double high, double low) { return _mm_set_pd(high, low); }
    static EDGEFORM_INLINE double lowLane(Double a) { return _mm_cvtsd_f64(a); }
    static EDGEFORM_INLINE double highLane(Double a) { return _mm_cvtsd_f64(_mm_unpackhi_pd(a, a)); }
    /// Lane 1 in both lanes.
    static EDGEFORM_INLINE Double highInBoth(Double a) { return _mm_unpackhi_pd(a, a); }
    static EDGEFORM_INLINE void storeLow(double* destination, Double a) { _mm_store_sd(destination, a); }
    static EDGEFORM_INLINE void storeHigh(double* destination, Double a) { _mm_storeh_pd(destination, a); }
    /// `a < b ? a : b` on plain doubles. Written with the SSE2 instruction of exactly these
    /// semantics: left to itself the compiler turns such selects into branches or
    /// general-register moves, which lengthen the followers' recurrence.
    static EDGEFORM_INLINE double minScalar(double a, double b)
    {
        return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(a), _mm_set_sd(b)));
    }
    /// `a > b ? a : b` on plain doubles (see minScalar).
    static EDGEFORM_INLINE double maxScalar(double a, double b)
    {
        return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(a), _mm_set_sd(b)));
    }
};

} // namespace dsp
