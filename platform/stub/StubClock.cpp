/*
 * Keeps the tick count in one shared atomic that tests set or advance; relaxed order makes each
 * access atomic but orders no other memory.
 */
#include "platform/Clock.h"
#include "platform/stub/StubClock.h"

#include "platform/stub/StubState.h"

namespace platform {

uint32_t tickCountMs() { return stubState().tickCount.load(std::memory_order_relaxed); }

void stubSetTickCount(uint32_t milliseconds) {
    stubState().tickCount.store(milliseconds, std::memory_order_relaxed);
}

void stubAdvanceTickCount(uint32_t milliseconds) {
    // Unsigned addition wraps modulo 2^32.
    stubState().tickCount.fetch_add(milliseconds, std::memory_order_relaxed);
}

} // namespace platform
