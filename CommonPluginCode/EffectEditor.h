#pragma once
// The window an effect owns, as the effect drives it for whichever host shows it.

#include <cstdint>

namespace corvel {

/// Editor of one effect. The effect owns it for its whole life; a host's requests only open
/// and close its window. Every call arrives on the host's user-interface thread.
class EffectEditor {
public:
    virtual ~EffectEditor() = default;

    /// The window's size in pixels, at the zoom it has or will open at; false without one.
    virtual bool getSize(int32_t& width, int32_t& height) = 0;
    /// Opens the window inside the host's window `parent`; false when it cannot.
    virtual bool open(void* parent) = 0;
    virtual void close() = 0;
    /// The window's regular turn (input, drawing, meters) while it is open.
    virtual void idle() {}
    /// A key the host passes on: the character (0 when `virtualKey` is used), the kit's
    /// virtual key code and its modifier bits. True when the window used it.
    virtual bool keyDown(int32_t /*character*/, uint8_t /*virtualKey*/, uint8_t /*modifiers*/) { return false; }
    virtual bool keyUp(int32_t /*character*/, uint8_t /*virtualKey*/, uint8_t /*modifiers*/) { return false; }
    /// How knobs follow the mouse (0 circular, 1 relative circular, 2 linear).
    virtual bool setKnobMode(int32_t /*mode*/) { return false; }
    /// The mouse wheel turned by `distance` steps over the window, as a host reports it.
    virtual bool onWheel(float /*distance*/) { return false; }
    /// The host's scale for the window (1.0 = 100 %); false when it is not taken.
    virtual bool setHostScale(float /*scale*/) { return false; }
};

}  // namespace corvel
