#pragma once
// A labelled bitmap button of the preset bar.

#include <cstdint>
#include <string>

#include "sdk/gui/CControl.h"

/// A push button: its image holds four frames of equal height stacked vertically (0 and
/// 2 at rest, 1 and 3 pressed); a label is drawn centred over it and moves one pixel
/// right and down while pressed. A click (press and release on the button) reports the
/// button to its listener. [main thread]
class CBarButton : public CControl {
public:
    CBarButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* image, const char* label);
    ~CBarButton() override;

    void setLabel(const char* text);
    const std::string& getLabel() const { return label; }
    void setLabelFont(int32_t font) { labelFont = font; }
    void setLabelColour(const CColor& colour) { labelColour = colour; }
    bool isPressed() const { return pressed; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const int32_t& buttons) override;
    void cancelGesture() override;

protected:
    void setPressed(bool isPressed);
    /// What a click does: by default, tell the listener.
    virtual void clicked() { notifyListener(); }

private:
    CBitmap* image;
    std::string label;
    int32_t labelFont = 6;
    CColor labelColour{206, 200, 188, 255};
    bool pressed = false;
};
