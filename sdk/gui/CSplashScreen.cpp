/*
 * Switches a control between a small trigger area and a large image shown as the frame's modal
 * view. The value decides whether draw paints the image, while size and mouseableArea grow to
 * displayRect only if the frame accepts the view as modal. keepSize remembers the trigger area for
 * the click that closes the image.
 */
#include "sdk/gui/CSplashScreen.h"

#include "sdk/gui/CBitmap.h"
#include "sdk/gui/CFrame.h"

CSplashScreen::CSplashScreen(const CRect& viewSize, CControlListener* splashListener, int32_t splashTag,
                             CBitmap* image, const CRect& display, const CPoint& imageOffset)
    : CControl(viewSize, splashListener, splashTag, image), displayRect(display), keepSize(viewSize), offset(imageOffset)
{
}

CSplashScreen::~CSplashScreen() = default;

void CSplashScreen::draw(CDrawContext* context)
{
    if (value != 0.0f && background != nullptr) {
        background->draw(context, displayRect, offset);
    }
    setDirty(false);
}

void CSplashScreen::setValue(float newValue)
{
    value = newValue;
    if (value > 0.5f && frame != nullptr && frame->setModalView(this)) {
        // When the image is already open, size equals displayRect; saving it then would lose the
        // trigger area.
        if (size != displayRect) {
            keepSize = size;
        }
        size = displayRect;
        mouseableArea = displayRect;
    }
    setDirty();
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint& /*where*/, const int32_t& buttons)
{
    if (!mouseEnabled || (buttons & kLButton) == 0) {
        return CMouseEventResult::kNotHandled;
    }
    value = value == 0.0f ? 1.0f : 0.0f;
    setDirty();
    if (value != 0.0f) {
        if (frame != nullptr && frame->setModalView(this)) {
            if (size != displayRect) {
                keepSize = size;
            }
            size = displayRect;
            mouseableArea = displayRect;
        }
        notifyListener();
    } else {
        if (frame != nullptr) {
            // Has to run before size shrinks, so that the whole area the image covered is redrawn.
            frame->invalidRect(size);
        }
        size = keepSize;
        mouseableArea = keepSize;
        notifyListener();
        if (frame != nullptr) {
            frame->setModalView(nullptr);
        }
    }
    return CMouseEventResult::kHandled;
}
