/*
 * Opens the about box over its display rectangle and shrinks it back to the small trigger area.
 * Opening, by setValue or a click, first asks the frame for modal view, then widens both size and
 * mouseableArea; a closing click restores both from keptSize and gives the modal view up. Drawing
 * depends on value, which is zero while the box is hidden.
 */
#include "editor/CAboutSplash.h"

#include "editor/BuildStamp.h"
#include "sdk/gui/CBitmap.h"
#include "sdk/gui/CFrame.h"

namespace {

constexpr CColor kAboutText{255, 255, 255, 255};
constexpr CColor kAboutBand{8, 24, 82, 255};
constexpr size_t kMaxBuildText = 128;

}  // namespace

CAboutSplash::CAboutSplash(const CRect& triggerArea, CControlListener* splashListener, int32_t splashTag,
                           CBitmap* image, const CRect& display, const CPoint& imageOffset)
    : CSplashScreen(triggerArea, splashListener, splashTag, image, display, imageOffset),
      versionRect(display.left, display.top + 160, display.right, display.top + 185),
      buildRect(display.left, display.top + 185, display.right, display.top + 200),
      keptSize(triggerArea)
{
    // The std::string in the middle makes each + a concatenation; two plain C strings could not be
    // added.
    buildText = "Built on " + std::string(edgeform::buildDate()) + " at " + edgeform::buildTime();
    buildText = buildText.substr(0, kMaxBuildText);
}

void CAboutSplash::setValue(float newValue)
{
    value = newValue;
    if (newValue > 0.5f && frame != nullptr && frame->setModalView(this)) {
        // If the box is already open, size equals displayRect; saving it then would lose the
        // trigger area that closing has to restore.
        if (size != displayRect) {
            keptSize = size;
        }
        size = displayRect;
        mouseableArea = displayRect;
    }
    setDirty();
}

CMouseEventResult CAboutSplash::onMouseDown(CPoint& /*where*/, const int32_t& buttons)
{
    if (!mouseEnabled || (buttons & kLButton) == 0) {
        return CMouseEventResult::kNotHandled;
    }
    // Zero becomes 1 and opens the box; any other value becomes 0 and closes it. The tests below
    // see the new value.
    value = value == 0.0f ? 1.0f : 0.0f;
    clicked = true;
    setDirty();
    if (value != 0.0f) {
        if (frame != nullptr && frame->setModalView(this)) {
            if (size != displayRect) {
                keptSize = size;
            }
            size = displayRect;
            mouseableArea = displayRect;
        }
        notifyListener();
        return CMouseEventResult::kHandled;
    }
    if (frame != nullptr) {
        // Must come before size shrinks, so that the whole area the box covered is repainted, not
        // just the trigger.
        frame->invalidRect(size);
    }
    size = keptSize;
    mouseableArea = keptSize;
    // Cleared before the listener is called, so wasClicked() reads true during the opening
    // notification and false during the closing one.
    clicked = false;
    notifyListener();
    if (frame != nullptr) {
        frame->redraw();
        frame->setModalView(nullptr);
    }
    return CMouseEventResult::kHandled;
}

void CAboutSplash::draw(CDrawContext* context)
{
    if (value == 0.0f) {
        setDirty(false);
        return;   // hidden: the trigger pixel shows what is under it
    }
    if (background != nullptr) {
        background->draw(context, displayRect, offset);
    }
    if (versionText != nullptr) {
        context->setFont(kNormalFont, 0, 0);
        context->setFontColor(kAboutText);
        context->setFillColor(kAboutBand);
        context->drawString(versionText->c_str(), versionRect, true, kCenterText);
        context->drawString(buildText.c_str(), buildRect, true, kCenterText);
    }
    setDirty(false);
}
