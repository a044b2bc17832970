#pragma once
// The window system the editor embeds in: one small source per OS, chosen by the build
// (ClapWindowX11.cpp on Linux, ClapWindowWin32.cpp on Windows).

#include <clap/ext/gui.h>

#include <cstdint>

namespace formats::clap {

/// The CLAP window API of this system's hosts: CLAP_WINDOW_API_X11 or CLAP_WINDOW_API_WIN32.
extern const char* const kWindowApi;

/// The native handle in a window record of kWindowApi (an X11 window id, an HWND), as the
/// editor takes its parent; 0 names no window. [main thread]
uintptr_t nativeWindowHandle(const clap_window_t& window);

}  // namespace formats::clap
