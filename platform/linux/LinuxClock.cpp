// Tick count on Linux: CLOCK_MONOTONIC, read through the vDSO without a kernel entry.

#include "platform/Clock.h"

#include "platform/linux/TickConversion.h"

namespace platform {

uint32_t tickCountMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return ticksFromTimespec(now);
}

} // namespace platform
