#pragma once

/// The formulas, pack operations and other helpers of the engine's block loop are small and
/// called in its innermost loops: they are always inlined, so that a pack stays in registers
/// instead of being passed through memory. It also keeps them from ever being emitted out of
/// line: the engine compiles the same headers for different instruction sets in different
/// sources, and an out-of-line copy from one could stand in for another's at link time.
#define EDGEFORM_INLINE inline __attribute__((always_inline))
#define EDGEFORM_INLINE_LAMBDA __attribute__((always_inline))
