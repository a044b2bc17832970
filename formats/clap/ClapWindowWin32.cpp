// The editor's window system on Windows: the host gives an HWND, which the editor's window
// becomes a child of.

#include "formats/clap/ClapWindowSystem.h"

namespace formats::clap {

const char* const kWindowApi = CLAP_WINDOW_API_WIN32;

uintptr_t nativeWindowHandle(const clap_window_t& window)
{
    return reinterpret_cast<uintptr_t>(window.win32);
}

}  // namespace formats::clap
