#pragma once
// The kit's editor base: a frame inside the host's window, driven by the host's calls.

#include <cstdint>

#include "sdk/AEffEditor.h"
#include "sdk/gui/CFrame.h"
#include "sdk/gui/Canvas.h"

class AudioEffect;

/// Knob modes a host can set with effSetEditKnobMode.
enum CKnobMode : int32_t {
    kCircularMode = 0,
    kRelativCircularMode = 1,
    kLinearMode = 2,
};

/// Editor with a kit frame. The host's open / close / idle / key / wheel / knob-mode
/// requests arrive here; the product editor builds its controls in `open`. Every call
/// runs on the host's user-interface thread unless a method says otherwise.
class AEffGUIEditor : public AEffEditor {
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    AudioEffect* getEffect() const { return effect; }
    bool getRect(ERect** rect) override;
    bool open(void* parentWindow) override;
    void close() override;
    bool isOpen() const { return frame != nullptr; }
    /// Reads window events and redraws the marked views.
    void idle() override;
    bool onKeyDown(VstKeyCode& keyCode) override;
    bool onKeyUp(VstKeyCode& keyCode) override;
    bool onWheel(float distance) override;
    bool setKnobMode(int32_t mode) override;
    int32_t getKnobMode() const { return knobMode; }

    /// A parameter changed (from any thread; see the product editor).
    virtual void setParameter(int32_t /*index*/, float /*value*/) {}
    /// User edit brackets of a parameter, passed to the effect and the host.
    virtual void beginEdit(int32_t index);
    virtual void endEdit(int32_t index);

    CFrame* getFrame() const { return frame; }
    /// The window's size in units (the layout's), and the pixels a unit it is shown at:
    /// getRect answers the size in pixels, which the host makes the window.
    void setUnitSize(int32_t width, int32_t height);
    int32_t getUnitWidth() const { return unitWidth; }
    int32_t getUnitHeight() const { return unitHeight; }
    void setScale(double pixelsPerUnit);
    double getScale() const { return scale; }
    /// The kit's millisecond tick count.
    uint32_t getTicks() const;

protected:
    AudioEffect* effect;
    CFrame* frame = nullptr;
    ERect rect{};
    void* systemWindow = nullptr;

private:
    int32_t knobMode = kCircularMode;
    int32_t unitWidth = 0;
    int32_t unitHeight = 0;
    double scale = 1.0;
};
