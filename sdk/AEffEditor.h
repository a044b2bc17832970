#pragma once
// The editor interface the effect's dispatcher forwards window requests to.

#include <cstdint>

#include "sdk/AEffect.h"

/// A key event as the host passes it with effEditKeyDown / effEditKeyUp.
struct VstKeyCode {
    int32_t character;   ///< ASCII character, 0 when virt is used
    uint8_t virt;        ///< virtual key code
    uint8_t modifier;    ///< modifier bits
};

/// Virtual key codes a host puts in VstKeyCode::virt (values fixed by the interface).
enum VstVirtualKey : uint8_t {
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

/// Modifier bits of VstKeyCode::modifier (values fixed by the interface).
enum VstModifierKey : uint8_t {
    MODIFIER_SHIFT = 1 << 0,
    MODIFIER_ALTERNATE = 1 << 1,
    MODIFIER_COMMAND = 1 << 2,
    MODIFIER_CONTROL = 1 << 3,
};

/// Editor of one effect. The effect owns it for the effect's whole life; the host's
/// requests only open and close its window. All calls arrive on the host's UI thread.
class AEffEditor {
public:
    virtual ~AEffEditor() = default;

    /// Window size; answers true and sets *rect to editor-owned storage.
    virtual bool getRect(ERect** rect) = 0;
    /// Opens the window inside the host's parent window handle.
    virtual bool open(void* parentWindow) = 0;
    virtual void close() = 0;
    /// Host's periodic idle call while the window is open.
    virtual void idle() {}
    virtual bool onKeyDown(VstKeyCode& /*keyCode*/) { return false; }
    virtual bool onKeyUp(VstKeyCode& /*keyCode*/) { return false; }
    virtual bool setKnobMode(int32_t /*mode*/) { return false; }
    /// Mouse wheel by a host's vendor-specific request; distance in wheel steps.
    virtual bool onWheel(float /*distance*/) { return false; }
    /// The host's scale for the window (1.0 = 100 %), from its vendor-specific message;
    /// false when it is not taken.
    virtual bool setHostScale(float /*scale*/) { return false; }
};
