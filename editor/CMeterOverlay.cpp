/*
 * Composes a piece of the background and a transparent image offscreen, then copies the result to
 * the window in one step. Both bitmaps are held by reference from construction to destruction; a
 * null one just leaves its layer out.
 */
#include "editor/CMeterOverlay.h"

#include "sdk/gui/CBitmap.h"
#include "sdk/gui/COffscreenContext.h"

CMeterOverlay::CMeterOverlay(const CRect& viewSize, CControlListener* overlayListener, int32_t overlayTag,
                             CBitmap* overlayImage, CBitmap* backdropImage)
    : CControl(viewSize, overlayListener, overlayTag), image(overlayImage), backdrop(backdropImage)
{
    if (image != nullptr) {
        image->remember();
    }
    if (backdrop != nullptr) {
        backdrop->remember();
    }
}

CMeterOverlay::~CMeterOverlay()
{
    if (image != nullptr) {
        image->forget();
    }
    if (backdrop != nullptr) {
        backdrop->forget();
    }
}

void CMeterOverlay::draw(CDrawContext* context)
{
    COffscreenContext offscreen(size.width(), size.height(), kBlackCColor, context->getCanvas().scale());
    const CRect local(0, 0, size.width(), size.height());
    if (backdrop != nullptr) {
        // The source offset is the view's own place, so the backdrop has to be an image in window
        // coordinates, not one cut to the view.
        backdrop->draw(&offscreen, local, CPoint(size.left, size.top));
    }
    if (image != nullptr) {
        image->drawTransparent(&offscreen, local);
    }
    offscreen.copyFrom(context, size);
    setDirty(false);
}

// The press reports to the listener at once, without waiting for the release and without changing
// the value.
CMouseEventResult CMeterOverlay::onMouseDown(CPoint& /*where*/, const int32_t& buttons)
{
    if (!mouseEnabled || (buttons & kLButton) == 0) {
        return CMouseEventResult::kNotHandled;
    }
    notifyListener();
    return CMouseEventResult::kHandled;
}
