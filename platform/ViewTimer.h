#pragma once
// A periodic call on the user-interface thread, for a plug-in window whose host gives it no
// turns of its own (a VST3 view on Windows, where hosts have no run loop to offer).

#include <cstdint>
#include <memory>

namespace platform {

/// Calls its function every period from the message loop of the thread that made it, until
/// destroyed; never from another thread, never while the host's thread is inside the
/// plug-in. [user-interface thread]
class ViewTimer {
public:
    virtual ~ViewTimer() = default;
};

/// Starts calling `tick(context)` every `periodMs` milliseconds (at least 1). Null when the
/// system refuses a timer. [user-interface thread]
std::unique_ptr<ViewTimer> startViewTimer(uint32_t periodMs, void (*tick)(void* context), void* context);

} // namespace platform
