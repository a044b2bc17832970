#pragma once
// A bitmap button that walks through a fixed sequence of visual states on press and release.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/gui/CControl.h"
#include "sdk/gui/COffscreenContext.h"

/// A multi-state button. Its image holds `frames` frames stacked vertically; `frameMap`
/// says which frame each visual state shows (0 off, 1 off pressed, 2 on, 3 on pressed,
/// 4 label, 5 label pressed). A press steps once through `sequence` and a release steps
/// again; an entry -k in the sequence jumps k entries back. The value follows the state:
/// 0 for states 0 and 1, 1 for 2 and 3, position / (positions - 1) for the label
/// states. Control + click resets to the default value. [main thread]
class CStateButton : public CControl {
public:
    /// The In switch's sequence: off, on pressed, on, on pressed, back to off.
    static const std::vector<int32_t> kSwitchSequence;
    /// The label variant's sequence: label, label pressed, back to label.
    static const std::vector<int32_t> kLabelSequence;

    CStateButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* image, int32_t frames,
                 std::vector<int32_t> sequence, int32_t positions, const int32_t frameMap[6]);
    ~CStateButton() override;

    virtual void setLabelFont(int32_t font) { labelFont = font; }
    virtual void setLabelColour(const CColor& colour) { labelColour = colour; }
    virtual void setLabelStyle(int32_t style) { labelStyle = style; }
    virtual void setLabels(std::vector<std::string> texts);
    virtual void stepForward();
    virtual void stepBackward();
    /// Sets the value from the state; true when the value changed.
    virtual bool updateValueFromState();

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const int32_t& buttons) override;
    void setValue(float newValue) override;
    bool checkDefaultValue(int32_t buttons) override;
    void cancelGesture() override;

    int32_t getState() const { return state; }
    int32_t getPosition() const { return position; }
    bool isPressed() const { return pressed; }
    bool isLabelVariant() const { return positions >= 0; }

private:
    void step(int32_t direction);

    CBitmap* image;
    int32_t frames;
    int32_t frameHeight;
    std::vector<int32_t> sequence;
    int32_t sequencePos = 0;
    int32_t state = 0;
    int32_t frameMap[6];
    bool pressed = false;
    bool resetHeld = false;   ///< a Control-click reset waits for its release
    int32_t positions;
    int32_t position = 0;
    std::vector<std::string> labels;
    int32_t labelFont = kNormalFontSmaller;
    CColor labelColour = kBlackCColor;
    int32_t labelStyle = 0;
    std::unique_ptr<COffscreenContext> offscreen;
};
