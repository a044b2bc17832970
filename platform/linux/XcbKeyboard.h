#pragma once
// Key translation for the X11 window: keycodes to the window's Key values and UTF-8 text,
// through xkbcommon and the keymap the server's core keyboard has. Uses only the window's
// own xcb connection.

#include "platform/NativeWindow.h"

#include <cstdint>
#include <xcb/xcb.h>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace platform {

/// The keyboard of one xcb connection. Without the XKB extension it translates nothing.
/// [the window's thread]
class XcbKeyboard {
public:
    XcbKeyboard() = default;
    ~XcbKeyboard();
    XcbKeyboard(const XcbKeyboard&) = delete;
    XcbKeyboard& operator=(const XcbKeyboard&) = delete;

    /// Sets up the XKB extension on `connection` (not owned; it must outlive this object)
    /// and reads the core keyboard's keymap; a few round trips. False when the server has
    /// no usable XKB, and every key is then translated to nothing.
    bool open(xcb_connection_t* connection);

    /// Reads the keymap again after the server announced a change; keeps the old one when
    /// the new one cannot be read.
    void reload();

    /// Fills `key` and `text` (zero-terminated, "" when the key has no printable text) for
    /// the key `keycode` pressed with the core modifier and group bits `state` of its event.
    void translate(xcb_keycode_t keycode, uint16_t state, Key& key, char (&text)[8]);

private:
    bool loadKeymap();

    xcb_connection_t* connection_ = nullptr;
    int32_t deviceId_ = -1;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
};

} // namespace platform
