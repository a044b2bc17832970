#pragma once
// The base of everything shown in the kit's window.

#include <cstdint>

#include "sdk/gui/KeyCode.h"
#include "sdk/gui/CDrawContext.h"
#include "sdk/gui/CPoint.h"
#include "sdk/gui/CRect.h"

class CFrame;
class CBitmap;

/// Mouse button and modifier bits handed to views with every mouse event.
enum CButton : int32_t {
    kLButton = 1 << 0,
    kMButton = 1 << 1,
    kRButton = 1 << 2,
    kShift = 1 << 3,
    kControl = 1 << 4,
    kAlt = 1 << 5,
    kApple = 1 << 6,  ///< the command / "Windows" key
};
constexpr int32_t kModifierMask = kShift | kControl | kAlt | kApple;

/// A view's answer to a mouse press: whether it takes the gesture that follows.
enum class CMouseEventResult : uint8_t {
    kNotHandled,  ///< the press passes to the view below
    kHandled,     ///< the view gets the moves and the release of this gesture
};

/// A rectangle of the window that draws itself and may take input. Sizes are in window
/// coordinates. A view belongs to at most one frame at a time; the frame destroys the
/// views it holds. A gesture is state kept between events, never a loop. [main thread]
class CView {
public:
    explicit CView(const CRect& size);
    virtual ~CView();

    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    /// Draws the whole view into `context` (window coordinates); clears the dirty mark.
    virtual void draw(CDrawContext* context);

    virtual CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const int32_t& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const int32_t& buttons);
    /// A wheel turn of `distance` steps (positive away from the user); true when taken.
    virtual bool onWheel(const CPoint& where, float distance, const int32_t& buttons);
    /// A key while the view has the keyboard focus: 1 taken, -1 not.
    virtual int32_t onKeyDown(const CKeyCode& key);
    virtual int32_t onKeyUp(const CKeyCode& key);
    /// The gesture in progress ends without its release (the window closes, a modal
    /// view takes over). Views that bracket gestures close the bracket here.
    virtual void cancelGesture() {}
    /// Keyboard focus is taken away.
    virtual void looseFocus() {}
    /// Called at every idle of the window, for views that keep time (a long press).
    virtual void onIdle() {}

    /// Marks the view for redrawing at the next idle (or clears the mark).
    virtual void setDirty(bool dirty = true);
    bool isDirty() const { return dirty; }

    const CRect& getViewSize() const { return size; }
    /// Moves or resizes the view; the old and new places are redrawn.
    virtual void setViewSize(const CRect& newSize, bool invalidate = true);
    const CRect& getMouseableArea() const { return mouseableArea; }
    void setMouseableArea(const CRect& area) { mouseableArea = area; }
    void setMouseEnabled(bool enabled) { mouseEnabled = enabled; }
    bool getMouseEnabled() const { return mouseEnabled; }
    void setVisible(bool isVisible);
    bool isVisible() const { return visible; }

    CFrame* getFrame() const { return frame; }
    /// Called by the frame when the view is added to it, and with null when removed.
    virtual void setFrame(CFrame* newFrame) { frame = newFrame; }

    /// The image behind the view (not owned: the view holds a reference).
    void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }

protected:
    /// Asks the frame to redraw this view's rectangle.
    void invalidate();

    CRect size;
    CRect mouseableArea;
    CFrame* frame = nullptr;
    CBitmap* background = nullptr;
    bool dirty = false;
    bool mouseEnabled = true;
    bool visible = true;
};
