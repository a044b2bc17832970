#pragma once
// The host's side of an X display for the editor tests: its own xcb connection, the
// windows it gives the plug-in, input through the XTEST extension, and a window's
// pixels read back.

#include <cstdint>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace x11host_test {

/// Where a window sits in its parent, and whether it is shown.
struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
};

/// One connection to the display, used as a host uses its own. Every call waits for
/// the server, so its effects have happened when it returns. [test thread]
class XcbHost {
public:
    explicit XcbHost(const std::string& display);
    ~XcbHost();
    XcbHost(const XcbHost&) = delete;
    XcbHost& operator=(const XcbHost&) = delete;

    /// True while the connection works and the server has the XTEST extension.
    bool ok() const;
    /// The screen's root window, where top-level windows and menus live.
    xcb_window_t root() const;

    /// A mapped top-level window at x, y of the root (no window manager moves it).
    xcb_window_t createWindow(int x, int y, int width, int height);
    void destroyWindow(xcb_window_t window);
    /// Gives `window` a new size, as a host does when the plug-in asks for one.
    void resizeWindow(xcb_window_t window, int width, int height);
    /// Sets the server's resources (the root window's RESOURCE_MANAGER, what xrdb sets);
    /// an empty text removes them.
    void setResources(const std::string& text);
    /// The window's children, bottom first; empty when it has none or does not exist.
    std::vector<xcb_window_t> children(xcb_window_t window);
    /// False when the window does not exist.
    bool geometry(xcb_window_t window, WindowGeometry& answer);
    /// The window holding the keyboard focus.
    xcb_window_t focus();
    /// True when no client holds the pointer grabbed: this connection could grab it (and
    /// let it go again at once), as a host's own menu would.
    bool pointerIsFree();

    /// Fake input, as a user would give it: root coordinates, X button numbers (4 and 5
    /// are the wheel), keys by their keycode.
    void moveTo(int rootX, int rootY);
    void button(bool press, int number);
    void key(bool press, xcb_keycode_t keycode);
    /// The keycode whose unshifted symbol is `keysym` in the server's keyboard mapping; 0
    /// when no key carries it.
    xcb_keycode_t keycodeOf(xcb_keysym_t keysym);

    /// The window's pixels as 0xRRGGBB, row by row, from its top-left corner; empty when
    /// the server refused (the window is gone, not shown, or not a 24-bit true-colour one).
    std::vector<uint32_t> readPixels(xcb_window_t window, int width, int height);

    /// X errors this connection received since the last call. Takes every queued event.
    int takeErrors();

private:
    // A round trip: everything sent before it has been carried out.
    void sync();

    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    bool hasXtest_ = false;
};

} // namespace x11host_test
