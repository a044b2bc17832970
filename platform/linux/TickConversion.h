#pragma once
// Conversion of a monotonic clock reading to a 32-bit millisecond tick count.

#include <cstdint>
#include <time.h>

namespace platform {

/// Whole milliseconds of `time` modulo 2^32, the way a 32-bit tick counter wraps.
/// The sum is formed in 64 bits, so readings beyond 2^32 ms wrap instead of saturating.
/// [any thread]
inline uint32_t ticksFromTimespec(const timespec& time) {
    const uint64_t milliseconds = static_cast<uint64_t>(time.tv_sec) * 1000u
                                  + static_cast<uint64_t>(time.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(milliseconds);
}

} // namespace platform
