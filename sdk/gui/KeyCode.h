#pragma once
// A key press or release as the kit's views receive it.

#include <cstdint>

/// One key event: a character, or a virtual key, with modifier bits.
struct CKeyCode {
    int32_t character;   ///< ASCII character, 0 when virt is used
    uint8_t virt;        ///< virtual key code (CVirtualKey)
    uint8_t modifier;    ///< modifier bits (CModifierKey)
};

/// Virtual key codes of CKeyCode::virt (the values hosts pass).
enum CVirtualKey : uint8_t {
    VKEY_BACK = 1,
    VKEY_TAB = 2,
    VKEY_RETURN = 4,
    VKEY_ESCAPE = 6,
    VKEY_SPACE = 7,
    VKEY_END = 9,
    VKEY_HOME = 10,
    VKEY_LEFT = 11,
    VKEY_UP = 12,
    VKEY_RIGHT = 13,
    VKEY_DOWN = 14,
    VKEY_ENTER = 19,
    VKEY_DELETE = 22,
};

/// Modifier bits of CKeyCode::modifier (the values hosts pass).
enum CModifierKey : uint8_t {
    MODIFIER_SHIFT = 1 << 0,
    MODIFIER_ALTERNATE = 1 << 1,
    MODIFIER_COMMAND = 1 << 2,
    MODIFIER_CONTROL = 1 << 3,
};

