// The editor's window system on Linux: the host gives an X11 window id.

#include "formats/clap/ClapWindowSystem.h"

namespace formats::clap {

const char* const kWindowApi = CLAP_WINDOW_API_X11;

uintptr_t nativeWindowHandle(const clap_window_t& window)
{
    return static_cast<uintptr_t>(window.x11);
}

}  // namespace formats::clap
