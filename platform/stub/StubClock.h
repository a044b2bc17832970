#pragma once
// Test control of the stub platform backend's tick count.

#include <cstdint>

namespace platform {

/// Sets what tickCountMs() answers until the next change; the start value is 0.
/// [any thread]
void stubSetTickCount(uint32_t milliseconds);

/// Moves the tick count forward by `milliseconds`, wrapping at 2^32 like the real clock.
/// [any thread]
void stubAdvanceTickCount(uint32_t milliseconds);

} // namespace platform
