#include "presets/CMenuButton.h"

#include "platform/Clock.h"
#include "sdk/gui/CFrame.h"

/// The button's pop-up: an option menu that is never part of the window itself.
class CMenuButton::CommandMenu : public COptionMenu {
public:
    CommandMenu(CMenuButton& owner, const CRect& area) : COptionMenu(area, &owner, kMenuTag), owner(owner) {}
    void popupClosed() override { owner.valueChanged(nullptr, nullptr); }

private:
    CMenuButton& owner;
};

CMenuButton::CMenuButton(const CRect& viewSize, CControlListener* buttonListener, int32_t buttonTag,
                         CBitmap* buttonImage, const char* buttonLabel, std::vector<std::string> menuItems,
                         bool compare)
    : CBarButton(viewSize, buttonListener, buttonTag, buttonImage, buttonLabel),
      items(std::move(menuItems)),
      compareKind(compare)
{
}

// The frame closes an open pop-up before it destroys its views, so the menu is never
// shown after its button is gone.
CMenuButton::~CMenuButton() = default;

CMouseEventResult CMenuButton::onMouseDown(CPoint& where, const int32_t& buttons)
{
    if (!mouseEnabled || (buttons & kLButton) == 0 || menuOpen) {
        return CMouseEventResult::kNotHandled;
    }
    setPressed(true);
    pressPoint = where;
    if (!compareKind) {
        openMenu();
        return CMouseEventResult::kNotHandled;
    }
    holding = true;
    pressTime = frame != nullptr ? frame->getCurrentMouseTime() : 0;
    pressReadTick = platform::tickCountMs();
    return CMouseEventResult::kHandled;
}

bool CMenuButton::heldLongByNow() const
{
    // Unsigned difference: right across the tick count's wrap.
    return platform::tickCountMs() - pressReadTick >= kLongPressMs;
}

CMouseEventResult CMenuButton::onMouseUp(CPoint& /*where*/, const int32_t& /*buttons*/)
{
    if (!holding) {
        return CMouseEventResult::kNotHandled;
    }
    holding = false;
    // The press and the release may both have waited in the queue (the host did not idle
    // the window), or only the release: the times the window system gave them decide,
    // never when they were read. Unsigned difference: right across the clock's wrap.
    const uint32_t releaseTime = frame != nullptr ? frame->getCurrentMouseTime() : 0;
    if (releaseTime - pressTime >= kLongPressMs) {
        openMenu();
        return CMouseEventResult::kHandled;
    }
    setPressed(false);
    chosen = 0;
    notifyListener();
    return CMouseEventResult::kHandled;
}

void CMenuButton::onIdle()
{
    if (!holding || frame == nullptr) {
        return;
    }
    // The frame hands queued events over before it idles the views: with the button
    // still down here, the press is at least as old as the time since it was read.
    if (heldLongByNow()) {
        holding = false;
        // The menu takes the rest of the gesture from here.
        frame->cancelGesture();
        openMenu();
    }
}

void CMenuButton::cancelGesture()
{
    if (holding) {
        holding = false;
        return;   // the press turns into the menu, or the window closes: no click
    }
    CBarButton::cancelGesture();
}

void CMenuButton::openMenu()
{
    if (frame == nullptr) {
        setPressed(false);
        return;
    }
    menu = std::make_unique<CommandMenu>(*this, size);
    menu->setColours(menuColours);
    for (const std::string& item : items) {
        menu->addEntry(item.c_str());
    }
    menu->setFrame(frame);
    menuOpen = menu->popup(CPoint(pressPoint.x, size.bottom));
    if (!menuOpen) {
        setPressed(false);
    }
}

void CMenuButton::valueChanged(CDrawContext* /*context*/, CControl* control)
{
    // From the menu: a choice (control set) or a close without one.
    menuOpen = false;
    setPressed(false);
    if (control != nullptr && menu != nullptr) {
        chosen = menu->getLastResult();
        if (chosen >= 0) {
            notifyListener();
        }
    }
}
