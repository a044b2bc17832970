#pragma once
// A millisecond tick count for gesture timing and hold times.

#include <cstdint>

namespace platform {

/// Milliseconds from a monotonic clock (never set back by clock changes), truncated to
/// 32 bits: it wraps to 0 after 2^32 ms (about 49.7 days), so compare two readings by
/// their unsigned difference `later - earlier`, never with `<`. No allocation, no lock.
/// [any thread]
uint32_t tickCountMs();

} // namespace platform
