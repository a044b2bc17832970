/*
 * Draws a push button from a strip of image frames with a label on top, and turns a left press and
 * release into a click. The mouse handlers change the pressed state through setPressed(), which
 * marks the view dirty; draw() then picks the frame and label position from that state.
 */
#include "presets/CBarButton.h"

#include "sdk/gui/CBitmap.h"
#include "sdk/gui/COffscreenContext.h"

namespace {

constexpr int32_t kFrames = 4;

}  // namespace

CBarButton::CBarButton(const CRect& viewSize, CControlListener* buttonListener, int32_t buttonTag, CBitmap* buttonImage,
                       const char* buttonLabel)
    : CControl(viewSize, buttonListener, buttonTag), image(buttonImage), label(buttonLabel != nullptr ? buttonLabel : "")
{
    // Holds a reference to the shared image for the button's lifetime; the destructor gives it
    // back.
    if (image != nullptr) {
        image->remember();
    }
}

CBarButton::~CBarButton()
{
    if (image != nullptr) {
        image->forget();
    }
}

void CBarButton::setLabel(const char* text)
{
    label = text != nullptr ? text : "";
    setDirty();
}

void CBarButton::setPressed(bool isPressed)
{
    if (pressed != isPressed) {
        pressed = isPressed;
        setDirty();
    }
}

void CBarButton::draw(CDrawContext* context)
{
    COffscreenContext offscreen(size.width(), size.height(), kBlackCColor, context->getCanvas().scale());
    const CRect local(0, 0, size.width(), size.height());
    if (image != nullptr) {
        // For an image 80 high, a frame is 20 high: drawing starts at 0 at rest and at 20 when
        // pressed.
        const int32_t frameHeight = image->getHeight() / kFrames;
        image->draw(&offscreen, local, CPoint(0, (pressed ? 1 : 0) * frameHeight));
    }
    if (!label.empty()) {
        offscreen.setFont(labelFont);
        offscreen.setFontColor(labelColour);
        CRect textRect = local;
        if (pressed) {
            textRect.offset(1, 1);
        }
        offscreen.drawString(label.c_str(), textRect, false, kCenterText);
    }
    offscreen.copyFrom(context, size);
    setDirty(false);
}

CMouseEventResult CBarButton::onMouseDown(CPoint& /*where*/, const int32_t& buttons)
{
    if (!mouseEnabled || (buttons & kLButton) == 0) {
        return CMouseEventResult::kNotHandled;
    }
    setPressed(true);
    return CMouseEventResult::kHandled;
}

CMouseEventResult CBarButton::onMouseUp(CPoint& where, const int32_t& /*buttons*/)
{
    if (!pressed) {
        return CMouseEventResult::kNotHandled;
    }
    // Released before clicked() runs, so the listener already sees the button at rest. A release
    // outside the button ends the press without a click.
    setPressed(false);
    if (size.pointInside(where)) {
        clicked();
    }
    return CMouseEventResult::kHandled;
}

void CBarButton::cancelGesture()
{
    setPressed(false);
}
