// Tick count on Windows: GetTickCount, the system's millisecond counter since start-up,
// which already wraps at 2^32 like the interface promises.

#include "platform/Clock.h"

#include <windows.h>

namespace platform {

uint32_t tickCountMs()
{
    return static_cast<uint32_t>(GetTickCount());
}

} // namespace platform
