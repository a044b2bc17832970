#pragma once

#include "dsp/DoublePack.h"

#include <immintrin.h>

namespace dsp {

/// The AVX2 registers of a pack (VectorPack<Avx2Registers, K>): four doubles per register,
/// the same operations with the same lane semantics as Sse2Registers. Only sources
/// compiled for AVX2 include this header, and only code that has checked the processor
/// runs what they compile. No fused multiply-add: every product is rounded before its sum,
/// as in the SSE2 packs and the per-sample formulas.
struct Avx2Registers {
    using Double = __m256d;
    using Integer = __m256i;
    static constexpr int kWidth = 4;

    static EDGEFORM_INLINE Double splat(double value) { return _mm256_set1_pd(value); }
    static EDGEFORM_INLINE Double load(const double* source) { return _mm256_loadu_pd(source); }
    static EDGEFORM_INLINE void store(double* destination, Double a) { _mm256_storeu_pd(destination, a); }
    static EDGEFORM_INLINE Double loadFloats(const float* source) { return _mm256_cvtps_pd(_mm_loadu_ps(source)); }
    static EDGEFORM_INLINE void storeFloats(float* destination, Double a) { _mm_storeu_ps(destination, _mm256_cvtpd_ps(a)); }
    static EDGEFORM_INLINE Double add(Double a, Double b) { return _mm256_add_pd(a, b); }
    static EDGEFORM_INLINE Double subtract(Double a, Double b) { return _mm256_sub_pd(a, b); }
    static EDGEFORM_INLINE Double multiply(Double a, Double b) { return _mm256_mul_pd(a, b); }
    static EDGEFORM_INLINE Double divide(Double a, Double b) { return _mm256_div_pd(a, b); }
    static EDGEFORM_INLINE Double min(Double a, Double b) { return _mm256_min_pd(a, b); }
    static EDGEFORM_INLINE Double max(Double a, Double b) { return _mm256_max_pd(a, b); }
    // The SSE2 comparisons' predicates: ordered and signalling for <, > and <=, ordered and
    // quiet for ==, so NaN lanes compare false in all four.
    static EDGEFORM_INLINE Double less(Double a, Double b) { return _mm256_cmp_pd(a, b, _CMP_LT_OS); }
    static EDGEFORM_INLINE Double greater(Double a, Double b) { return _mm256_cmp_pd(a, b, _CMP_GT_OS); }
    static EDGEFORM_INLINE Double lessOrEqual(Double a, Double b) { return _mm256_cmp_pd(a, b, _CMP_LE_OS); }
    static EDGEFORM_INLINE Double equal(Double a, Double b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static EDGEFORM_INLINE Double bitAnd(Double a, Double b) { return _mm256_and_pd(a, b); }
    static EDGEFORM_INLINE Double bitOr(Double a, Double b) { return _mm256_or_pd(a, b); }
    /// ~a & b.
    static EDGEFORM_INLINE Double bitAndNot(Double a, Double b) { return _mm256_andnot_pd(a, b); }
    static EDGEFORM_INLINE Double bitXor(Double a, Double b) { return _mm256_xor_pd(a, b); }
    /// The same select as Sse2Registers::selectPair, as one instruction.
    static EDGEFORM_INLINE __m128d selectPair(__m128d mask, __m128d whenTrue, __m128d whenFalse)
    {
        return _mm_blendv_pd(whenFalse, whenTrue, mask);
    }
    static EDGEFORM_INLINE void storePairs(double* destination, Double first, Double second)
    {
        const Double low = _mm256_unpacklo_pd(first, second);  // first[0] second[0] first[2] second[2]
        const Double high = _mm256_unpackhi_pd(first, second); // first[1] second[1] first[3] second[3]
        _mm256_storeu_pd(destination, _mm256_permute2f128_pd(low, high, 0x20));
        _mm256_storeu_pd(destination + 4, _mm256_permute2f128_pd(low, high, 0x31));
    }
    static EDGEFORM_INLINE Integer splatBits(std::uint64_t value)
    {
        return _mm256_set1_epi64x(static_cast<long long>(value));
    }
    static EDGEFORM_INLINE Integer toBits(Double a) { return _mm256_castpd_si256(a); }
    static EDGEFORM_INLINE Double fromBits(Integer a) { return _mm256_castsi256_pd(a); }
    static EDGEFORM_INLINE Integer addBits(Integer a, Integer b) { return _mm256_add_epi64(a, b); }
    static EDGEFORM_INLINE Integer subtractBits(Integer a, Integer b) { return _mm256_sub_epi64(a, b); }
    static EDGEFORM_INLINE Integer orBits(Integer a, Integer b) { return _mm256_or_si256(a, b); }
    static EDGEFORM_INLINE Integer shiftRight52(Integer a) { return _mm256_srli_epi64(a, 52); }
    static EDGEFORM_INLINE Integer shiftLeft52(Integer a) { return _mm256_slli_epi64(a, 52); }
};

} // namespace dsp
