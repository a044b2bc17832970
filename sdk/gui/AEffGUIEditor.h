#pragma once
// The kit's editor base: a frame inside the host's window, driven by the host's calls.

#include <cstdint>

#include "sdk/gui/CFrame.h"
#include "sdk/gui/Canvas.h"
#include "sdk/gui/KeyCode.h"

/// Knob modes a host can set.
enum CKnobMode : int32_t {
    kCircularMode = 0,
    kRelativCircularMode = 1,
    kLinearMode = 2,
};

/// Editor with a kit frame. The host's open / close / idle / key / wheel / knob-mode
/// requests arrive here; the product editor builds its controls in `open`. Every call
/// runs on the host's user-interface thread unless a method says otherwise.
class AEffGUIEditor {
public:
    AEffGUIEditor() = default;
    virtual ~AEffGUIEditor();
    AEffGUIEditor(const AEffGUIEditor&) = delete;
    AEffGUIEditor& operator=(const AEffGUIEditor&) = delete;

    /// The window's size in pixels; false when it has none.
    virtual bool getSize(int32_t& width, int32_t& height);
    virtual bool open(void* parentWindow);
    virtual void close();
    bool isOpen() const { return frame != nullptr; }
    /// Reads window events and redraws the marked views.
    virtual void idle();
    virtual bool onKeyDown(CKeyCode& keyCode);
    virtual bool onKeyUp(CKeyCode& keyCode);
    /// Mouse wheel by a host's request; distance in wheel steps.
    virtual bool onWheel(float distance);
    virtual bool setKnobMode(int32_t mode);
    int32_t getKnobMode() const { return knobMode; }

    /// A parameter changed (from any thread; see the product editor).
    virtual void setParameter(int32_t /*index*/, float /*value*/) {}
    /// User edit brackets of a parameter; the product editor passes them on.
    virtual void beginEdit(int32_t /*index*/) {}
    virtual void endEdit(int32_t /*index*/) {}

    CFrame* getFrame() const { return frame; }
    /// The window's size in units (the layout's), and the pixels a unit it is shown at:
    /// getSize answers the size in pixels, which the host makes the window.
    void setUnitSize(int32_t width, int32_t height);
    int32_t getUnitWidth() const { return unitWidth; }
    int32_t getUnitHeight() const { return unitHeight; }
    void setScale(double pixelsPerUnit);
    double getScale() const { return scale; }
    /// The kit's millisecond tick count.
    uint32_t getTicks() const;

protected:
    CFrame* frame = nullptr;
    void* systemWindow = nullptr;

private:
    int32_t knobMode = kCircularMode;
    int32_t unitWidth = 0;
    int32_t unitHeight = 0;
    int32_t pixelWidth = 0;
    int32_t pixelHeight = 0;
    double scale = 1.0;
};
