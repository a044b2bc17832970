// A DLL holding the Windows window backend, for the test that loads two copies of it at
// once the way a host loads the stereo and the mono plug-in.

#include <cstdint>

#include "platform/NativeWindow.h"

extern "C" {

/// Creates a window of the copy's backend in `parent`; null on failure, *status set.
__declspec(dllexport) platform::NativeWindow* testCreateWindow(uintptr_t parent, int32_t width, int32_t height,
                                                               platform::WindowStatus* status)
{
    return platform::createNativeWindow(parent, width, height, status).release();
}

/// Destroys a window made by testCreateWindow of the same copy.
__declspec(dllexport) void testDestroyWindow(platform::NativeWindow* window)
{
    delete window;
}

/// The window's HWND.
__declspec(dllexport) uintptr_t testWindowHandle(platform::NativeWindow* window)
{
    return window->handle();
}

/// Takes the window's next event; 0 when none is pending.
__declspec(dllexport) int testNextEvent(platform::NativeWindow* window, platform::WindowEvent* event)
{
    return window->nextEvent(*event) ? 1 : 0;
}

} // extern "C"
