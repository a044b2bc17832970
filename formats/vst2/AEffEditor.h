#pragma once
// The editor interface the effect's dispatcher forwards window requests to.

#include <cstdint>

#include "formats/vst2/AEffect.h"

/// A key event as the host passes it with effEditKeyDown / effEditKeyUp. The virtual key
/// codes and modifier bits are the GUI kit's (sdk/gui/KeyCode.h): the interface fixes both.
struct VstKeyCode {
    int32_t character;   ///< ASCII character, 0 when virt is used
    uint8_t virt;        ///< virtual key code
    uint8_t modifier;    ///< modifier bits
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
