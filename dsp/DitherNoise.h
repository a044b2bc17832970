#pragma once

#include "dsp/ForceInline.h"

#include <cstdint>

namespace dsp {

/// Uniform pseudo-random integers over 0..32767 for the dither: a counter run through a
/// 32-bit integer hash (a bijection, so every value appears equally often over the
/// 2^32-long period). Deterministic for a given seed, allocation- and lock-free; one
/// generator feeds both channels of an engine. Audio-thread state.
class DitherNoise {
public:
    static constexpr std::int32_t kMaxValue = 32767;
    static constexpr std::uint32_t kDefaultSeed = 0x9E3779B9u;

    /// Starts the sequence at `seed`. [any thread, before use]
    explicit DitherNoise(std::uint32_t seed = kDefaultSeed) : counter(seed) {}

    /// A seed no earlier call in this process returned (until 2^32 calls): kDefaultSeed
    /// for the first, then steps of the golden ratio of 2^32 around the period. Two
    /// generators seeded this way walk the same sequence from starting points far apart
    /// (for a few thousand instances, tens of seconds at least), so instances running
    /// side by side add uncorrelated noise. [any thread]
    static std::uint32_t nextInstanceSeed();

    /// Restarts the sequence at `seed`. [audio thread, or while no block is processed]
    void setSeed(std::uint32_t seed) { counter = seed; }

    /// Next value, 0..32767. [audio thread]
    std::int32_t next() { return valueAt(counter++); }

    /// The next `count` values, in order, into `values`. [audio thread]
    EDGEFORM_INLINE void fill(std::int32_t* values, int count)
    {
        const std::uint32_t start = counter;
        for (int i = 0; i < count; ++i) {
            values[i] = valueAt(start + static_cast<std::uint32_t>(i));
        }
        counter = start + static_cast<std::uint32_t>(count);
    }

private:
    static EDGEFORM_INLINE std::int32_t valueAt(std::uint32_t position)
    {
        std::uint32_t x = position;
        x ^= x >> 16;
        x *= 0x7FEB352Du;
        x ^= x >> 15;
        x *= 0x846CA68Bu;
        x ^= x >> 16;
        return static_cast<std::int32_t>(x >> 17);
    }

    std::uint32_t counter;
};

} // namespace dsp
