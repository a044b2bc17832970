#include "platform/linux/XcbKeyboard.h"

#include <cstdarg>
// xcb/xkb.h, written for C, names a structure field `explicit`, a C++ keyword. Renaming
// the field for this one include changes no layout; nothing here uses that field.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace platform {
namespace {

// xkbcommon logs to standard error by default; the host's terminal is not ours to write.
void discardLog(xkb_context*, xkb_log_level, const char*, va_list) {}

Key keyOf(xkb_keysym_t symbol)
{
    switch (symbol) {
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: return Key::kReturn;
    case XKB_KEY_Escape: return Key::kEscape;
    case XKB_KEY_BackSpace: return Key::kBackspace;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete: return Key::kDelete;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab: // Shift+Tab
    case XKB_KEY_KP_Tab: return Key::kTab;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left: return Key::kLeft;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right: return Key::kRight;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up: return Key::kUp;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down: return Key::kDown;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home: return Key::kHome;
    case XKB_KEY_End:
    case XKB_KEY_KP_End: return Key::kEnd;
    default: return Key::kNone;
    }
}

// The core event state: modifier bits 0-7 (Shift, Lock, Control, Mod1-Mod5, the same
// order as xkbcommon's first eight modifier indices) and the XKB group in bits 13-14.
constexpr uint16_t kCoreModifierBits = 0xff;
constexpr int kGroupShift = 13;
constexpr uint16_t kGroupBits = 0x3;

} // namespace

XcbKeyboard::~XcbKeyboard()
{
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

bool XcbKeyboard::open(xcb_connection_t* connection)
{
    connection_ = connection;
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
        return false;
    }
    deviceId_ = xkb_x11_get_core_keyboard_device_id(connection);
    if (deviceId_ < 0) {
        return false;
    }
    // A keymap read from the server needs no include paths and no environment defaults.
    context_ = xkb_context_new(
        static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (context_ == nullptr) {
        return false;
    }
    xkb_context_set_log_fn(context_, discardLog);
    // A held key then repeats as presses alone, not as release-press pairs. This
    // setting belongs to this connection only.
    const auto flags = xcb_xkb_per_client_flags(connection, static_cast<xcb_xkb_device_spec_t>(deviceId_),
                                                XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                                XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0);
    xcb_discard_reply(connection, flags.sequence);
    return loadKeymap();
}

void XcbKeyboard::reload()
{
    if (context_ != nullptr) {
        loadKeymap();
    }
}

bool XcbKeyboard::loadKeymap()
{
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context_, connection_, deviceId_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr) {
        return false;
    }
    xkb_state* state = xkb_x11_state_new_from_device(keymap, connection_, deviceId_);
    if (state == nullptr) {
        xkb_keymap_unref(keymap);
        return false;
    }
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = state;
    return true;
}

void XcbKeyboard::translate(xcb_keycode_t keycode, uint16_t state, Key& key, char (&text)[8])
{
    key = Key::kNone;
    text[0] = '\0';
    if (state_ == nullptr) {
        return;
    }
    // The event's own state says which modifiers were down when the key went down, even
    // when their presses went to another window; it replaces whatever the state held.
    const xkb_layout_index_t group = (state >> kGroupShift) & kGroupBits;
    xkb_state_update_mask(state_, state & kCoreModifierBits, 0, 0, 0, 0, group);
    const xkb_keysym_t symbol = xkb_state_key_get_one_sym(state_, keycode);
    key = keyOf(symbol);
    if (key != Key::kNone) {
        return;
    }
    // The keysym's own text, not xkb_state_key_get_utf8: that turns Control+letter into
    // a control character, and the editor wants the letter with the Control modifier.
    const int length = xkb_keysym_to_utf8(symbol, text, sizeof text);
    const auto first = static_cast<unsigned char>(text[0]);
    if (length <= 1 || first < 0x20 || first == 0x7f) {
        text[0] = '\0';
    }
}

} // namespace platform
