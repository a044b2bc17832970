/*
 * Owns a window's views, routes pointer, wheel and key events to them, and paints what they mark
 * as changed. idle() drives it: it empties the event queue through handleEvent, gives the views
 * their idle call, then update() draws the gathered dirty areas into one canvas and presents them.
 * A view that takes a press becomes `mouseView` and gets the moves and the release until the
 * gesture ends. Open menus form a stack in `popups`, root first, which takes keys and clicks
 * before the views do. Layout is in units; `scale` converts to and from pixels.
 */
#include "sdk/gui/CFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sdk/gui/AEffGUIEditor.h"
#include "sdk/gui/CBitmap.h"
#include "sdk/gui/COptionMenu.h"
#include "sdk/gui/CPopupMenuView.h"

namespace {

// Beyond this many separate areas, one rectangle around them all is cheaper to draw
// than the bookkeeping.
constexpr size_t kMaxDirtyAreas = 16;

// Lends the canvas's pixels without copying them, so the result is good only while the canvas
// lives and keeps its buffer.
platform::PixelImage imageOf(const gui::Canvas& canvas)
{
    platform::PixelImage image;
    image.pixels = canvas.pixels();
    image.width = canvas.width();
    image.height = canvas.height();
    image.stride = canvas.stride();
    return image;
}

platform::PixelRect pixelRect(const CRect& units, double scale)
{
    const CRect area = gui::scaledRect(units, scale);
    platform::PixelRect rect;
    rect.left = area.left;
    rect.top = area.top;
    rect.right = area.right;
    rect.bottom = area.bottom;
    return rect;
}

CKeyCode keyFromEvent(const platform::WindowEvent& event)
{
    CKeyCode key{0, 0, 0};
    switch (event.key) {
    case platform::Key::kReturn: key.virt = VKEY_RETURN; break;
    case platform::Key::kEscape: key.virt = VKEY_ESCAPE; break;
    case platform::Key::kBackspace: key.virt = VKEY_BACK; break;
    case platform::Key::kDelete: key.virt = VKEY_DELETE; break;
    case platform::Key::kTab: key.virt = VKEY_TAB; break;
    case platform::Key::kLeft: key.virt = VKEY_LEFT; break;
    case platform::Key::kRight: key.virt = VKEY_RIGHT; break;
    case platform::Key::kUp: key.virt = VKEY_UP; break;
    case platform::Key::kDown: key.virt = VKEY_DOWN; break;
    case platform::Key::kHome: key.virt = VKEY_HOME; break;
    case platform::Key::kEnd: key.virt = VKEY_END; break;
    case platform::Key::kNone: break;
    }
    // Only keys without a virtual code carry a character. Each byte is read only after the one
    // before it matched, so a short text is not overrun. "é" (C3 A9) gives (3 << 6) | 0x29 = 0xE9;
    // a four-byte sequence or a malformed one gives 0.
    if (key.virt == 0) {
        // The key's character as a code point (the text is UTF-8).
        const auto* text = reinterpret_cast<const unsigned char*>(event.text);
        int32_t codePoint = 0;
        if (text[0] < 0x80) {
            codePoint = text[0];
        } else if ((text[0] & 0xE0) == 0xC0 && (text[1] & 0xC0) == 0x80) {
            codePoint = ((text[0] & 0x1F) << 6) | (text[1] & 0x3F);
        } else if ((text[0] & 0xF0) == 0xE0 && (text[1] & 0xC0) == 0x80 && (text[2] & 0xC0) == 0x80) {
            codePoint = ((text[0] & 0x0F) << 12) | ((text[1] & 0x3F) << 6) | (text[2] & 0x3F);
        }
        key.character = codePoint;
    }
    if ((event.modifiers & platform::kModifierShift) != 0) {
        key.modifier |= MODIFIER_SHIFT;
    }
    if ((event.modifiers & platform::kModifierAlt) != 0) {
        key.modifier |= MODIFIER_ALTERNATE;
    }
    if ((event.modifiers & platform::kModifierControl) != 0) {
        key.modifier |= MODIFIER_CONTROL;
    }
    if ((event.modifiers & platform::kModifierSuper) != 0) {
        key.modifier |= MODIFIER_COMMAND;
    }
    return key;
}

}  // namespace

// Button 0 sets no button bit: moves, releases and the wheel pass it to get the modifiers alone.
int32_t buttonsFromEvent(uint32_t modifiers, int32_t button)
{
    int32_t buttons = 0;
    if (button == 1) {
        buttons |= kLButton;
    } else if (button == 2) {
        buttons |= kMButton;
    } else if (button == 3) {
        buttons |= kRButton;
    }
    if ((modifiers & platform::kModifierShift) != 0) {
        buttons |= kShift;
    }
    if ((modifiers & platform::kModifierControl) != 0) {
        buttons |= kControl;
    }
    if ((modifiers & platform::kModifierAlt) != 0) {
        buttons |= kAlt;
    }
    if ((modifiers & platform::kModifierSuper) != 0) {
        buttons |= kApple;
    }
    return buttons;
}

// Members are initialised in the order the class declares them, so `scale` must be declared before
// `canvas`, and `canvas` before `context`. A scale of zero or less becomes 1.0, which keeps the
// later divisions by it valid.
CFrame::CFrame(const CRect& frameSize, AEffGUIEditor* frameEditor, double pixelsPerUnit)
    : CView(frameSize), editor(frameEditor), scale(pixelsPerUnit > 0.0 ? pixelsPerUnit : 1.0),
      canvas(gui::createCanvas(gui::scaledLength(frameSize.width(), scale),
                               gui::scaledLength(frameSize.height(), scale), scale)),
      context(canvas.get())
{
    redraw();
}

CFrame::~CFrame()
{
    // Gesture and focus end first, while the views they call still exist.
    cancelGesture();
    if (focusView != nullptr) {
        focusView->looseFocus();
        focusView = nullptr;
    }
    while (!popups.empty()) {
        closePopup(popups.back().get());
    }
    modalView = nullptr;
    std::vector<CView*> owned;
    // The list is emptied before any view is deleted, so a destructor that calls back into the
    // frame finds no children, rather than pointers to views already gone.
    owned.swap(views);
    for (CView* view : owned) {
        view->setFrame(nullptr);
        delete view;
    }
    window.reset();
}

bool CFrame::open(uintptr_t parent, platform::WindowStatus* status)
{
    // Without a window the frame still works: update() goes on drawing into the canvas, and
    // present() does nothing.
    window = platform::createNativeWindow(parent, getPixelWidth(), getPixelHeight(), status);
    if (window == nullptr) {
        return false;
    }
    redraw();
    return true;
}

bool CFrame::addView(CView* view)
{
    // The frame deletes its views, so a view listed twice would be deleted twice. On false the
    // caller still owns the view.
    if (view == nullptr || isChild(view)) {
        return false;
    }
    views.push_back(view);
    view->setFrame(this);
    invalidRect(view->getViewSize());
    return true;
}

bool CFrame::removeView(CView* view, bool keepAlive)
{
    auto found = std::find(views.begin(), views.end(), view);
    if (found == views.end()) {
        return false;
    }
    // Every pointer the frame holds to the view is dropped before the delete below. The gesture
    // and focus calls come while the view is still attached, so it can still reach the frame to
    // finish an edit.
    if (mouseView == view) {
        view->cancelGesture();
        mouseView = nullptr;
    }
    if (focusView == view) {
        view->looseFocus();
        focusView = nullptr;
    }
    if (modalView == view) {
        modalView = nullptr;
    }
    invalidRect(view->getViewSize());
    views.erase(found);
    view->setFrame(nullptr);
    // With `keepAlive` the view passes back to the caller, who must delete it.
    if (!keepAlive) {
        delete view;
    }
    return true;
}

bool CFrame::isChild(const CView* view) const
{
    return std::find(views.begin(), views.end(), view) != views.end();
}

CView* CFrame::getView(int32_t index) const
{
    if (index < 0 || index >= getViewCount()) {
        return nullptr;
    }
    return views[static_cast<size_t>(index)];
}

void CFrame::setBackground(CBitmap* bitmap)
{
    CView::setBackground(bitmap);
    redraw();
}

bool CFrame::setModalView(CView* view)
{
    // One modal view at a time: a second one is refused until the first is cleared with null.
    // Setting the same view again succeeds.
    if (view != nullptr && modalView != nullptr && modalView != view) {
        return false;
    }
    // A gesture running in another view is cancelled, since the modal view is to get the input
    // from now on.
    if (view != nullptr && mouseView != nullptr && mouseView != view) {
        mouseView->cancelGesture();
        mouseView = nullptr;
    }
    modalView = view;
    return true;
}

void CFrame::setFocusView(CView* view)
{
    if (focusView == view) {
        return;
    }
    CView* previous = focusView;
    // The new focus is in place before the old view hears of its loss, so a call back into
    // setFocusView from looseFocus works on the new state and does not notify the old view again.
    focusView = view;
    if (previous != nullptr) {
        previous->looseFocus();
    }
    if (view != nullptr && window != nullptr) {
        window->takeKeyboardFocus();
    }
}

void CFrame::invalidRect(const CRect& area)
{
    // Areas are clipped to the frame, whose own coordinates start at 0, 0 wherever `size` lies.
    CRect added = area.intersection(CRect(0, 0, size.width(), size.height()));
    if (added.isEmpty()) {
        return;
    }
    // Merge with every area it touches, so that no pixel is drawn twice.
    bool merged = true;
    // The search starts over after each merge, because the grown rectangle may now touch areas it
    // passed before. With x ranges 0–10 and 20–30 waiting, adding 8–22 first grows to 0–22, then
    // to 0–30. The break is also needed because erase invalidates the iterator.
    while (merged) {
        merged = false;
        for (auto it = dirtyAreas.begin(); it != dirtyAreas.end(); ++it) {
            if (it->intersects(added)) {
                added = added.unite(*it);
                dirtyAreas.erase(it);
                merged = true;
                break;
            }
        }
    }
    dirtyAreas.push_back(added);
    if (dirtyAreas.size() > kMaxDirtyAreas) {
        CRect all;
        for (const CRect& each : dirtyAreas) {
            all = all.unite(each);
        }
        dirtyAreas.assign(1, all);
    }
}

void CFrame::redraw()
{
    // One area covering the whole frame replaces the list, since it contains all the others.
    dirtyAreas.assign(1, CRect(0, 0, size.width(), size.height()));
}

void CFrame::idle()
{
    platform::WindowEvent event;
    // The window is tested on each turn because a close event handled inside the loop destroys it.
    while (window != nullptr && window->nextEvent(event)) {
        handleEvent(event);
    }
    // A view's idle work may add or remove views: walk a copy.
    const std::vector<CView*> current = views;
    for (CView* view : current) {
        // The copy may hold views that an earlier onIdle removed and deleted. isChild only
        // compares pointers, so asking about such a view is harmless.
        if (isChild(view)) {
            view->onIdle();
        }
    }
    update();
}

// Returns the area drawn in square units, not pixels; at scale 2 a 10 × 10 area counts 100 though
// it covers 400 pixels.
int64_t CFrame::update()
{
    // Views marked dirty by a value change that came without an invalidation.
    for (CView* view : views) {
        if (view->isDirty() && view->isVisible()) {
            invalidRect(view->getViewSize());
        }
    }
    int64_t drawn = 0;
    std::vector<CRect> areas;
    // Taking the list away first means that an invalidation made while drawing lands in a fresh
    // list and waits for the next update, instead of changing the vector being walked.
    areas.swap(dirtyAreas);
    for (const CRect& area : areas) {
        drawArea(area);
        present(area);
        drawn += int64_t{area.width()} * area.height();
    }
    return drawn;
}

// Paints the background alone over the whole frame; update() goes through drawArea, which also
// draws the views.
void CFrame::draw(CDrawContext* drawContext)
{
    if (background != nullptr) {
        background->draw(drawContext, CRect(0, 0, size.width(), size.height()));
    } else {
        drawContext->getCanvas().fillRect(CRect(0, 0, size.width(), size.height()), kBlackCColor);
    }
}

void CFrame::drawArea(const CRect& area)
{
    canvas->pushClip(area);
    if (background != nullptr) {
        // The image offset equals the area's corner, so a partial repaint shows the same piece of
        // the background that a full one would put there.
        background->draw(&context, area, CPoint(area.left, area.top));
    } else {
        canvas->fillRect(area, kBlackCColor);
    }
    // Views draw in the order they were added, so later ones lie on top. Each draws itself whole
    // and the clip keeps it within the area; views that only border on the change are skipped.
    for (CView* view : views) {
        if (view->isVisible() && view->getViewSize().intersects(area)) {
            view->draw(&context);
        }
    }
    canvas->popClip();
}

void CFrame::present(const CRect& area)
{
    if (window != nullptr) {
        window->present(0, imageOf(*canvas), pixelRect(area, scale));
    }
}

CPoint CFrame::unitsOf(int32_t x, int32_t y) const
{
    if (scale == 1.0) {
        return CPoint(x, y);
    }
    // Rounds down and keeps the remainder, so fine drags lose nothing. At scale 1.5, pixel 100
    // becomes unit 66 with fraction 0.667; pixel -1, left of the window during a drag, becomes
    // unit -1 with fraction 0.333, where a plain cast would give 0.
    const double exactX = x / scale;
    const double exactY = y / scale;
    CPoint point(static_cast<int32_t>(std::floor(exactX)), static_cast<int32_t>(std::floor(exactY)));
    point.fractionX = exactX - point.x;
    point.fractionY = exactY - point.y;
    return point;
}

CView* CFrame::viewAt(const CPoint& where) const
{
    // Walks backwards through the drawing order, so the topmost of overlapping views gets the
    // pointer.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        CView* view = *it;
        if (view->isVisible() && view->getMouseEnabled() && view->getMouseableArea().pointInside(where)) {
            return view;
        }
    }
    return nullptr;
}

void CFrame::handleEvent(const platform::WindowEvent& event)
{
    using Type = platform::WindowEvent::Type;
    // Surface 0 is the window itself and other numbers are menus. An event still queued for a menu
    // that has closed finds no popup and is dropped.
    if (event.surface != 0) {
        CPopupMenuView* popup = popupForSurface(event.surface);
        if (popup != nullptr) {
            popupEvent(popup, event);
        }
        return;
    }
    switch (event.type) {
    case Type::kButtonPress:
        mouseDown(event);
        break;
    case Type::kMotion:
        mouseMoved(event);
        break;
    case Type::kButtonRelease:
        mouseUp(event);
        break;
    case Type::kScroll: {
        // The position is stored even when a menu swallows the wheel, because onKeyDown and
        // onHostWheel later pick their view by it.
        mousePosition = unitsOf(event.x, event.y);
        if (hasPopup()) {
            break;
        }
        CView* target = modalView != nullptr ? modalView : viewAt(mousePosition);
        if (target != nullptr) {
            CPoint where = mousePosition;
            target->onWheel(where, event.scrollSteps, buttonsFromEvent(event.modifiers, 0));
        }
        break;
    }
    case Type::kKeyPress: {
        const CKeyCode key = keyFromEvent(event);
        if (hasPopup()) {
            platform::WindowEvent forPopup = event;
            popupEvent(popups.back().get(), forPopup);
        } else {
            onKeyDown(key);
        }
        break;
    }
    case Type::kKeyRelease:
        onKeyUp(keyFromEvent(event));
        break;
    // The start is rounded down and the end up: at scale 1.5, pixels 10 to 20 become units 6 to
    // 14.
    case Type::kExpose:
        // Every unit the exposed pixels touch.
        invalidRect(CRect(static_cast<int32_t>(std::floor(event.area.left / scale)),
                          static_cast<int32_t>(std::floor(event.area.top / scale)),
                          static_cast<int32_t>(std::ceil(event.area.right / scale)),
                          static_cast<int32_t>(std::ceil(event.area.bottom / scale))));
        break;
    case Type::kFocusOut:
        setFocusView(nullptr);
        break;
    case Type::kClosed:
        cancelGesture();
        while (!popups.empty()) {
            closePopup(popups.back().get());
        }
        window.reset();
        break;
    }
}

void CFrame::mouseDown(const platform::WindowEvent& event)
{
    mousePosition = unitsOf(event.x, event.y);
    mouseTime = event.time;
    mouseButtons = buttonsFromEvent(event.modifiers, event.button);
    if (hasPopup()) {
        // A click in the window while a menu is open only closes the menu.
        COptionMenu* menu = popups.front()->getMenu();
        while (!popups.empty()) {
            closePopup(popups.back().get());
        }
        if (menu != nullptr) {
            menu->popupClosed();
        }
        return;
    }
    if (mouseView != nullptr) {
        return;  // a second button during a gesture belongs to that gesture
    }
    CView* target = modalView != nullptr ? modalView : viewAt(mousePosition);
    // A press anywhere but on the focused view takes its focus away before the pressed view hears
    // of the click.
    if (focusView != nullptr && focusView != target) {
        setFocusView(nullptr);
    }
    if (target == nullptr) {
        return;
    }
    CPoint where = mousePosition;
    if (target->onMouseDown(where, mouseButtons) == CMouseEventResult::kHandled) {
        // The view may have been removed by what its press did.
        if (isChild(target)) {
            mouseView = target;
        }
    }
}

void CFrame::mouseMoved(const platform::WindowEvent& event)
{
    mousePosition = unitsOf(event.x, event.y);
    mouseTime = event.time;
    if (mouseView == nullptr) {
        return;
    }
    // Move events name no button, so the held ones come from the stored press, while the modifiers
    // are those of this event: Shift let go in mid-drag counts at once.
    const int32_t held = mouseButtons & (kLButton | kMButton | kRButton);
    CPoint where = mousePosition;
    mouseView->onMouseMoved(where, held | buttonsFromEvent(event.modifiers, 0));
}

void CFrame::mouseUp(const platform::WindowEvent& event)
{
    mousePosition = unitsOf(event.x, event.y);
    mouseTime = event.time;
    if (mouseView == nullptr) {
        return;
    }
    CView* view = mouseView;
    // The gesture is over before the view is told, so a view that removes itself in onMouseUp is
    // not also sent a cancelGesture.
    mouseView = nullptr;
    const int32_t released = mouseButtons & (kLButton | kMButton | kRButton);
    mouseButtons = 0;
    CPoint where = mousePosition;
    view->onMouseUp(where, released | buttonsFromEvent(event.modifiers, 0));
}

void CFrame::cancelGesture()
{
    // `mouseView` is cleared first, so a second call made from within the view's cancelGesture
    // finds nothing left to cancel.
    if (mouseView != nullptr) {
        CView* view = mouseView;
        mouseView = nullptr;
        view->cancelGesture();
    }
    mouseButtons = 0;
}

int32_t CFrame::onKeyDown(const CKeyCode& key)
{
    if (hasPopup()) {
        platform::WindowEvent event;
        event.type = platform::WindowEvent::Type::kKeyPress;
        // The key is turned back into a window event so that both routes share popupEvent. Keys a
        // menu has no use for become kNone, yet 1 is returned: an open menu takes every key.
        event.key = key.virt == VKEY_ESCAPE                            ? platform::Key::kEscape
                    : key.virt == VKEY_RETURN || key.virt == VKEY_ENTER ? platform::Key::kReturn
                    : key.virt == VKEY_UP                               ? platform::Key::kUp
                    : key.virt == VKEY_DOWN                             ? platform::Key::kDown
                    : key.virt == VKEY_LEFT                             ? platform::Key::kLeft
                    : key.virt == VKEY_RIGHT                            ? platform::Key::kRight
                                                                        : platform::Key::kNone;
        popupEvent(popups.back().get(), event);
        return 1;
    }
    // The focus view's answer is final; a key it refuses does not go on to the view under the
    // pointer.
    if (focusView != nullptr) {
        return focusView->onKeyDown(key);
    }
    // Without a focus view the keys go to the control under the pointer (arrow keys
    // move a slider).
    CView* target = modalView != nullptr ? modalView : viewAt(mousePosition);
    return target != nullptr ? target->onKeyDown(key) : -1;
}

int32_t CFrame::onKeyUp(const CKeyCode& key)
{
    if (focusView != nullptr) {
        return focusView->onKeyUp(key);
    }
    return -1;
}

bool CFrame::onHostWheel(float distance)
{
    if (hasPopup()) {
        return false;
    }
    // The call brings no position, so the last one seen from the window decides which view turns.
    CView* target = modalView != nullptr ? modalView : viewAt(mousePosition);
    if (target == nullptr) {
        return false;
    }
    CPoint where = mousePosition;
    return target->onWheel(where, distance, mouseButtons & kModifierMask);
}

// -- Pop-up menus ---------------------------------------------------------------------

bool CFrame::openPopup(std::unique_ptr<CPopupMenuView> popup)
{
    if (popup == nullptr || window == nullptr) {
        return false;
    }
    platform::PixelRect rect = pixelRect(popup->getArea(), scale);
    // A list that would reach past the screen holding the window moves back inside it,
    // so every entry shows; at its left and top edge when it is larger than the screen.
    const platform::PixelRect screen = window->screenArea();
    if (!screen.empty()) {
        // Gives the shift in pixels along one axis; list and screen must be in the same
        // coordinates. On a screen 0–1920, a list at 1850–2000 moves by max(-80, -1850) = -80, one
        // at -30–100 by 30. A list at 100–2200 is too long, so max(-280, -100) = -100 puts its
        // start at the screen's edge.
        const auto inside = [](int32_t low, int32_t high, int32_t screenLow, int32_t screenHigh) {
            return high > screenHigh ? std::max(screenHigh - high, screenLow - low) : std::max(0, screenLow - low);
        };
        const int32_t dx = inside(rect.left, rect.right, screen.left, screen.right);
        const int32_t dy = inside(rect.top, rect.bottom, screen.top, screen.bottom);
        if (dx != 0 || dy != 0) {
            // Whole units, rounded away from the edge the list came past.
            const auto units = [this](int32_t pixels) {
                // Rounding to nearest could leave a pixel outside: at scale 1.5, 80 pixels are
                // 53.3 units, so the list moves 54.
                const auto whole = static_cast<int32_t>(std::ceil(std::abs(pixels) / scale));
                return pixels < 0 ? -whole : whole;
            };
            popup->moveBy(units(dx), units(dy));
            rect = pixelRect(popup->getArea(), scale);
        }
    }
    const uint32_t surface = window->openPopup(rect);
    // Surface 0 means that no popup window was made; the list is destroyed on return and the stack
    // stays as it was.
    if (surface == 0) {
        return false;
    }
    // Only a new root menu starts with a clean pointer state; a submenu opened in mid-drag must
    // keep it, or the release would choose nothing.
    if (popups.empty()) {
        pressedInPopup = false;
        trackedPointer = false;
    }
    popup->setSurface(surface);
    popup->render();
    const gui::Canvas& pixels = popup->getCanvas();
    window->present(surface, imageOf(pixels), platform::PixelRect{0, 0, pixels.width(), pixels.height()});
    popups.push_back(std::move(popup));
    return true;
}

void CFrame::closePopup(CPopupMenuView* popup)
{
    auto found = std::find_if(popups.begin(), popups.end(),
                              [popup](const std::unique_ptr<CPopupMenuView>& each) { return each.get() == popup; });
    if (found == popups.end()) {
        return;
    }
    // Closing a list closes its open submenus with it.
    while (popups.back().get() != popup) {
        if (window != nullptr) {
            window->closePopup(popups.back()->getSurface());
        }
        popups.pop_back();
    }
    if (window != nullptr) {
        window->closePopup(popup->getSurface());
    }
    // Destroys the list, so the caller's `popup` pointer is dead from here on.
    popups.pop_back();
}

CPopupMenuView* CFrame::getPopup(size_t index) const
{
    return index < popups.size() ? popups[index].get() : nullptr;
}

CPopupMenuView* CFrame::popupForSurface(uint32_t surface) const
{
    for (const auto& popup : popups) {
        if (popup->getSurface() == surface) {
            return popup.get();
        }
    }
    return nullptr;
}

// `popup` must be an open list. It only tells whose surface the coordinates belong to; the list
// acted on is the one under the pointer or, for keys, the deepest.
void CFrame::popupEvent(CPopupMenuView* popup, const platform::WindowEvent& event)
{
    using Type = platform::WindowEvent::Type;
    // Fetched now, because closing the lists destroys the views through which the menu is reached.
    COptionMenu* root = popups.empty() ? nullptr : popups.front()->getMenu();
    auto closeAll = [this, root](bool notify) {
        while (!popups.empty()) {
            closePopup(popups.back().get());
        }
        if (notify && root != nullptr) {
            root->popupClosed();
        }
    };
    auto refresh = [this](CPopupMenuView* view) {
        view->render();
        if (window != nullptr) {
            const gui::Canvas& pixels = view->getCanvas();
            window->present(view->getSurface(), imageOf(pixels),
                            platform::PixelRect{0, 0, pixels.width(), pixels.height()});
        }
    };
    // The list under a point given in the event's surface, deepest first, and the point
    // in that list's coordinates.
    const CPoint onPopup = unitsOf(event.x, event.y);
    // Goes through window coordinates, because an event reported on one list's surface may lie
    // over another. With the list at 100, 50 and the event at 20, 5 the point is 120, 55. A
    // submenu overlaps its parent, so the search takes the deepest first.
    const CPoint inWindow(popup->getArea().left + onPopup.x, popup->getArea().top + onPopup.y);
    CPopupMenuView* under = nullptr;
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        if ((*it)->getArea().pointInside(inWindow)) {
            under = it->get();
            break;
        }
    }
    const CPoint local = under != nullptr ? CPoint(inWindow.x - under->getArea().left, inWindow.y - under->getArea().top)
                                          : CPoint();
    // `list` must be open, since the loop closes lists until it is the last. An entry without a
    // submenu thus just closes the deeper lists. The refresh at the end shows the new highlight.
    auto openSubmenu = [this, &refresh](CPopupMenuView* list, int32_t index) {
        const COptionMenuEntry* entry = list->getMenu()->getEntry(index);
        // Close the lists deeper than this one first.
        while (popups.back().get() != list) {
            closePopup(popups.back().get());
        }
        if (entry != nullptr && entry->submenu != nullptr && entry->enabled) {
            // The submenu starts level with its entry and 2 units inside the parent's right edge,
            // so the pointer crosses no gap between them.
            const CPoint origin(list->getArea().right - 2, list->getArea().top + list->entryTop(index));
            openPopup(std::make_unique<CPopupMenuView>(entry->submenu, origin, list->getLevel() + 1, scale));
        }
        refresh(list);
    };
    auto choose = [&closeAll, root](CPopupMenuView* list, int32_t index) {
        // The menu is read from the list before closeAll destroys it. The root gets takeChoice
        // here and not popupClosed, which stands for closing without a choice.
        COptionMenu* menu = list->getMenu();
        closeAll(false);
        if (root != nullptr) {
            root->takeChoice(menu, index);
        }
    };

    switch (event.type) {
    case Type::kMotion:
        if (under != nullptr) {
            const int32_t index = under->entryAt(local);
            // Submenus are opened and lists redrawn only when the highlight changes, not at every
            // move.
            if (under->setHighlight(index)) {
                trackedPointer = true;
                openSubmenu(under, index);
            }
        }
        break;
    case Type::kButtonPress:
        if (under == nullptr) {
            closeAll(true);
        } else {
            pressedInPopup = true;
        }
        break;
    case Type::kFocusOut:
        // The menu lost the pointer or the keyboard to another program: it closes as
        // after a click outside.
        closeAll(true);
        break;
    case Type::kButtonRelease:
        // The release of the click that opened the menu may arrive here and must not choose. It
        // counts only after a press inside a list or a move that changed the highlight, which
        // allows both click-click and press-drag-release.
        if (under != nullptr && (pressedInPopup || trackedPointer)) {
            const int32_t index = under->entryAt(local);
            const COptionMenuEntry* entry = under->getMenu()->getEntry(index);
            // A release on a separator, a disabled entry or one with a submenu chooses nothing and
            // leaves the menu open.
            if (entry != nullptr && entry->enabled && entry->submenu == nullptr && !entry->isSeparator()) {
                pressedInPopup = false;
                trackedPointer = false;
                choose(under, index);
                return;
            }
        }
        pressedInPopup = false;
        break;
    case Type::kKeyPress: {
        CPopupMenuView* deepest = popups.back().get();
        switch (event.key) {
        case platform::Key::kEscape:
            closeAll(true);
            break;
        case platform::Key::kUp:
        case platform::Key::kDown:
            deepest->stepHighlight(event.key == platform::Key::kUp ? -1 : 1);
            refresh(deepest);
            break;
        case platform::Key::kLeft:
            // Left steps back one level, but does not close the root list.
            if (popups.size() > 1) {
                closePopup(deepest);
            }
            break;
        case platform::Key::kRight:
        case platform::Key::kReturn: {
            const int32_t index = deepest->getHighlight();
            const COptionMenuEntry* entry = deepest->getMenu()->getEntry(index);
            if (entry == nullptr || !entry->enabled) {
                break;
            }
            if (entry->submenu != nullptr) {
                openSubmenu(deepest, index);
                // openPopup can fail, and then `deepest` is still the last list. Otherwise the
                // highlight moves into the new submenu, so the arrow keys can go on from there.
                if (popups.back().get() != deepest) {
                    popups.back()->stepHighlight(1);
                    refresh(popups.back().get());
                }
            } else if (event.key == platform::Key::kReturn) {
                choose(deepest, index);
                return;
            }
            break;
        }
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    // Covers the cases that closed the whole menu, so no press or tracking is carried over to the
    // next one.
    if (popups.empty()) {
        pressedInPopup = false;
        trackedPointer = false;
    }
}
