#pragma once

// The two-lane registers of 64-bit ARM builds. Included only through DoublePack.h, and
// only when the compiler targets AArch64, where every processor has these registers.

#include "dsp/ForceInline.h"

#include <arm_neon.h>

#include <cstdint>

namespace dsp {

/// The NEON (Advanced SIMD) registers of a pack: two doubles per register, the operations
/// of Sse2Registers with the same lane semantics. NEON's own minimum and maximum treat NaN
/// and signed zeros otherwise than `a < b ? a : b`, so min and max are a comparison and a
/// bitwise select, as are the scalar ones (a compare and a conditional select). Masks are
/// kept as doubles with all bits set where a comparison holds, as on SSE2. No fused
/// multiply-add: every product is rounded before its sum.
struct NeonRegisters {
    using Double = float64x2_t;
    using Integer = uint64x2_t;
    static constexpr int kWidth = 2;

    static EDGEFORM_INLINE Double splat(double value) { return vdupq_n_f64(value); }
    static EDGEFORM_INLINE Double load(const double* source) { return vld1q_f64(source); }
    static EDGEFORM_INLINE void store(double* destination, Double a) { vst1q_f64(destination, a); }
    /// kWidth floats from `source` (any alignment), widened.
    static EDGEFORM_INLINE Double loadFloats(const float* source) { return vcvt_f64_f32(vld1_f32(source)); }
    /// Stores the lanes rounded to float (to nearest, as a conversion of each lane would).
    static EDGEFORM_INLINE void storeFloats(float* destination, Double a) { vst1_f32(destination, vcvt_f32_f64(a)); }
    static EDGEFORM_INLINE Double add(Double a, Double b) { return vaddq_f64(a, b); }
    static EDGEFORM_INLINE Double subtract(Double a, Double b) { return vsubq_f64(a, b); }
    static EDGEFORM_INLINE Double multiply(Double a, Double b) { return vmulq_f64(a, b); }
    static EDGEFORM_INLINE Double divide(Double a, Double b) { return vdivq_f64(a, b); }
    static EDGEFORM_INLINE Double min(Double a, Double b) { return vbslq_f64(vcltq_f64(a, b), a, b); }
    static EDGEFORM_INLINE Double max(Double a, Double b) { return vbslq_f64(vcgtq_f64(a, b), a, b); }
    // Ordered comparisons: NaN lanes compare false in all four, as on SSE2.
    static EDGEFORM_INLINE Double less(Double a, Double b) { return vreinterpretq_f64_u64(vcltq_f64(a, b)); }
    static EDGEFORM_INLINE Double greater(Double a, Double b) { return vreinterpretq_f64_u64(vcgtq_f64(a, b)); }
    static EDGEFORM_INLINE Double lessOrEqual(Double a, Double b) { return vreinterpretq_f64_u64(vcleq_f64(a, b)); }
    static EDGEFORM_INLINE Double equal(Double a, Double b) { return vreinterpretq_f64_u64(vceqq_f64(a, b)); }
    static EDGEFORM_INLINE Double bitAnd(Double a, Double b) { return fromBits(vandq_u64(toBits(a), toBits(b))); }
    static EDGEFORM_INLINE Double bitOr(Double a, Double b) { return fromBits(vorrq_u64(toBits(a), toBits(b))); }
    /// ~a & b.
    static EDGEFORM_INLINE Double bitAndNot(Double a, Double b) { return fromBits(vbicq_u64(toBits(b), toBits(a))); }
    static EDGEFORM_INLINE Double bitXor(Double a, Double b) { return fromBits(veorq_u64(toBits(a), toBits(b))); }
    /// Lanes of `whenTrue` where `mask` is set, else of `whenFalse`, as one bitwise select.
    static EDGEFORM_INLINE Double selectPair(Double mask, Double whenTrue, Double whenFalse)
    {
        return vbslq_f64(toBits(mask), whenTrue, whenFalse);
    }
    /// Stores the lanes of `first` and `second` alternately: first[0], second[0], first[1]...
    /// (one interleaving store).
    static EDGEFORM_INLINE void storePairs(double* destination, Double first, Double second)
    {
        float64x2x2_t both;
        both.val[0] = first;
        both.val[1] = second;
        vst2q_f64(destination, both);
    }
    static EDGEFORM_INLINE Integer splatBits(std::uint64_t value) { return vdupq_n_u64(value); }
    static EDGEFORM_INLINE Integer toBits(Double a) { return vreinterpretq_u64_f64(a); }
    static EDGEFORM_INLINE Double fromBits(Integer a) { return vreinterpretq_f64_u64(a); }
    static EDGEFORM_INLINE Integer addBits(Integer a, Integer b) { return vaddq_u64(a, b); }
    static EDGEFORM_INLINE Integer subtractBits(Integer a, Integer b) { return vsubq_u64(a, b); }
    static EDGEFORM_INLINE Integer orBits(Integer a, Integer b) { return vorrq_u64(a, b); }
    static EDGEFORM_INLINE Integer shiftRight52(Integer a) { return vshrq_n_u64(a, 52); }
    static EDGEFORM_INLINE Integer shiftLeft52(Integer a) { return vshlq_n_u64(a, 52); }

    /// `high` in lane 1 and `low` in lane 0 (the high lane first, as in Sse2Registers).
    static EDGEFORM_INLINE Double pair(double high, double low)
    {
        return vcombine_f64(vdup_n_f64(low), vdup_n_f64(high));
    }
    static EDGEFORM_INLINE double lowLane(Double a) { return vgetq_lane_f64(a, 0); }
    static EDGEFORM_INLINE double highLane(Double a) { return vgetq_lane_f64(a, 1); }
    /// Lane 1 in both lanes.
    static EDGEFORM_INLINE Double highInBoth(Double a) { return vdupq_laneq_f64(a, 1); }
    static EDGEFORM_INLINE void storeLow(double* destination, Double a) { vst1q_lane_f64(destination, a, 0); }
    static EDGEFORM_INLINE void storeHigh(double* destination, Double a) { vst1q_lane_f64(destination, a, 1); }
    /// `a < b ? a : b` on plain doubles: the compiler makes it a compare and a conditional
    /// select, with no branch.
    static EDGEFORM_INLINE double minScalar(double a, double b) { return a < b ? a : b; }
    /// `a > b ? a : b` on plain doubles (see minScalar).
    static EDGEFORM_INLINE double maxScalar(double a, double b) { return a > b ? a : b; }
};

} // namespace dsp
