#pragma once
// A fixed-seed pseudo-random source for the panel's texture: the same numbers on every
// machine and every build, so the images come out byte for byte the same.

#include <cstdint>

namespace skin {

/// xorshift32: small, fast and fully defined by its seed (never 0).
class NoiseSource {
public:
    /// Starts the sequence at `seed` (0 is replaced, as xorshift would stay at 0).
    explicit NoiseSource(uint32_t seed) : state(seed == 0 ? 0x9E3779B9u : seed) {}

    /// The next number of the sequence, 1..2^32-1.
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    /// The next number as a fraction in [0, 1).
    double unit() { return (next() >> 8) * (1.0 / 16777216.0); }

private:
    uint32_t state;
};

} // namespace skin
