/*
 * Shows a lit or unlit image according to the readings passed to setValue, which both lights the
 * lamp and ends its hold. There is no timer here: a hold runs out only when a later reading
 * arrives after its time. Ticks come from the editor through the frame, and drawing composes
 * backdrop and lamp offscreen before copying them to the window.
 */
#include "editor/CClipLight.h"

#include <cmath>

#include "sdk/gui/AEffGUIEditor.h"
#include "sdk/gui/CBitmap.h"
#include "sdk/gui/CFrame.h"
#include "sdk/gui/COffscreenContext.h"

namespace {

constexpr uint32_t kShortHoldMs = 2000;
constexpr uint32_t kLongHoldMs = 5000;

}  // namespace

CClipLight::CClipLight(const CRect& viewSize, CControlListener* lightListener, int32_t lightTag, CBitmap* unlit,
                       CBitmap* litBitmap, int32_t alignment, CBitmap* backdropImage)
    : CControl(viewSize, lightListener, lightTag), unlitImage(unlit), litImage(litBitmap), backdrop(backdropImage)
{
    // Each image given is retained here and released once in the destructor, so the two lists must
    // stay the same; null images are skipped in both.
    for (CBitmap* bitmap : {unlitImage, litImage, backdrop}) {
        if (bitmap != nullptr) {
            bitmap->remember();
        }
    }
    // The unlit image sets the placement for both states. In a view 20 wide, an image 11 wide
    // starts at 0, 9 or 4 for left, right or centre; without an unlit image the rectangle fills
    // the view.
    const int32_t imageWidth = unlitImage != nullptr ? unlitImage->getWidth() : viewSize.width();
    const int32_t imageHeight = unlitImage != nullptr ? unlitImage->getHeight() : viewSize.height();
    int32_t left = 0;
    if (alignment == kAlignRight) {
        left = viewSize.width() - imageWidth;
    } else if (alignment == kAlignCentre) {
        left = (viewSize.width() - imageWidth) / 2;
    }
    const int32_t top = (viewSize.height() - imageHeight) / 2;
    // Relative to the control's own top-left corner, because draw uses it inside the offscreen
    // context.
    imageRect = CRect(left, top, left + imageWidth, top + imageHeight);
}

CClipLight::~CClipLight()
{
    for (CBitmap* bitmap : {unlitImage, litImage, backdrop}) {
        if (bitmap != nullptr) {
            bitmap->forget();
        }
    }
}

uint32_t CClipLight::now() const
{
    if (frame != nullptr && frame->getEditor() != nullptr) {
        return frame->getEditor()->getTicks();
    }
    return 0;
}

void CClipLight::setLit(bool on)
{
    lit = on;
    setDirty();
}

void CClipLight::setValue(float reading)
{
    const uint32_t time = now();
    value = reading;
    // The magnitude counts, so -1.0 lights it too, and each further clip restarts the hold.
    if (std::fabs(reading) >= 0.999999f) {
        lit = true;
        litTime = time;
    } else {
        // A hold of 0 means no timeout. In mode 1 the light survives a difference of exactly 2000
        // and goes out at 2001; from tick 0xFFFFFF00 to 0x800 the difference is 2304, so it goes
        // out.
        const uint32_t hold = holdMode == 1 ? kShortHoldMs : holdMode == 2 ? kLongHoldMs : 0;
        // Unsigned difference: correct across the tick count's wrap.
        if (hold != 0 && time - litTime > hold) {
            lit = false;
            litTime = time;
        }
    }
    setDirty();
}

void CClipLight::draw(CDrawContext* context)
{
    COffscreenContext offscreen(size.width(), size.height(), kBlackCColor, context->getCanvas().scale());
    const CRect local(0, 0, size.width(), size.height());
    if (backdrop != nullptr) {
        // The offset selects the part of the backdrop that lies at the control's position.
        backdrop->draw(&offscreen, local, CPoint(size.left, size.top));
    }
    CBitmap* face = lit ? litImage : unlitImage;
    if (face != nullptr) {
        face->draw(&offscreen, imageRect);
    }
    offscreen.copyFrom(context, size);
    setDirty(false);
}

CMouseEventResult CClipLight::onMouseDown(CPoint& /*where*/, const int32_t& buttons)
{
    if (!mouseEnabled || (buttons & kLButton) == 0) {
        return CMouseEventResult::kNotHandled;
    }
    // Switched off before the listener is told, so isLit() already reads false in its callback.
    setLit(false);
    notifyListener();
    return CMouseEventResult::kHandled;
}
