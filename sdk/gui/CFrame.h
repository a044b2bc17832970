#pragma once
// The window's root view: holds the views, routes input, redraws what is marked.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/NativeWindow.h"
#include "sdk/gui/CDrawContext.h"
#include "sdk/gui/CView.h"
#include "sdk/gui/Canvas.h"

class AEffGUIEditor;
class CBitmap;
class CPopupMenuView;

/// The root of a window. It owns the views added to it (destroying them with itself),
/// keeps the window's pixels in a canvas of its own, and on each `idle` reads the native
/// window's events, hands them to the views and shows what was redrawn: only the marked
/// views' rectangles are drawn and sent to the screen. The views live in units (the
/// layout's coordinates); the window has `scale` pixels a unit, so at 200 % a frame of
/// 410 × 337 units is a window of 820 × 674 pixels, drawn at that resolution, and pointer
/// positions arrive in units with their fractions. [main thread]
class CFrame : public CView {
public:
    CFrame(const CRect& size, AEffGUIEditor* editor, double scale = 1.0);
    ~CFrame() override;

    /// Opens the native window inside `parent`; false (and *status) when it cannot.
    bool open(uintptr_t parent, platform::WindowStatus* status = nullptr);
    bool isWindowOpen() const { return window != nullptr; }
    /// Pixels a unit.
    double getScale() const { return scale; }
    /// The window's size in pixels.
    int32_t getPixelWidth() const { return gui::scaledLength(size.width(), scale); }
    int32_t getPixelHeight() const { return gui::scaledLength(size.height(), scale); }
    platform::NativeWindow* getNativeWindow() const { return window.get(); }

    /// Adds a view on top of the others; the frame owns it from now on.
    bool addView(CView* view);
    /// Takes a view out; it is destroyed unless `keepAlive`, in which case the caller owns it.
    bool removeView(CView* view, bool keepAlive = false);
    bool isChild(const CView* view) const;
    int32_t getViewCount() const { return static_cast<int32_t>(views.size()); }
    CView* getView(int32_t index) const;

    /// The image drawn under every view (the frame holds a reference).
    void setBackground(CBitmap* bitmap);

    /// The view that gets every click while it is set; false when another view holds the
    /// role. Null releases it.
    bool setModalView(CView* view);
    CView* getModalView() const { return modalView; }

    /// The view that gets the keys.
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }

    /// Marks an area for redrawing at the next idle.
    void invalidRect(const CRect& area);
    /// Marks the whole window.
    void redraw();

    /// Reads the window's events and answers them, then redraws what is marked.
    void idle();
    /// Draws every marked area into the frame's pixels and shows it; answers the number
    /// of pixels drawn.
    int64_t update();

    /// One event from the native window (idle calls this; tests may call it directly).
    void handleEvent(const platform::WindowEvent& event);
    /// Keys and wheel turns the host passes on. Keys go to the focus view.
    int32_t onKeyDown(const CKeyCode& key) override;
    int32_t onKeyUp(const CKeyCode& key) override;
    /// A wheel turn from the host, for the view under the pointer.
    bool onHostWheel(float distance);

    /// Opens a pop-up menu view over its own native surface (or inside the window when
    /// the window system has none). The frame owns the view until `closePopup`.
    bool openPopup(std::unique_ptr<CPopupMenuView> popup);
    void closePopup(CPopupMenuView* popup);
    bool hasPopup() const { return !popups.empty(); }
    CPopupMenuView* getPopup(size_t index) const;
    size_t getPopupCount() const { return popups.size(); }

    /// Ends the gesture in progress, if any (its view gets cancelGesture).
    void cancelGesture();

    AEffGUIEditor* getEditor() const { return editor; }
    /// The window's pixels as last drawn.
    const gui::Canvas& getCanvas() const { return *canvas; }
    CDrawContext* getDrawContext() { return &context; }
    /// Where the pointer was last seen, and which buttons and modifiers were held.
    CPoint getCurrentMouseLocation() const { return mousePosition; }
    int32_t getCurrentMouseButtons() const { return mouseButtons; }
    /// When the window system saw the pointer event being handled (or the last one), in
    /// its own milliseconds (platform::WindowEvent::time): views that time a gesture take
    /// the unsigned difference of two such times, which holds however late the events are
    /// read and across the clock's wrap.
    uint32_t getCurrentMouseTime() const { return mouseTime; }

    void draw(CDrawContext* drawContext) override;

private:
    CView* viewAt(const CPoint& where) const;
    /// A position on a surface, in pixels, as units with their fractions.
    CPoint unitsOf(int32_t x, int32_t y) const;
    void mouseDown(const platform::WindowEvent& event);
    void mouseMoved(const platform::WindowEvent& event);
    void mouseUp(const platform::WindowEvent& event);
    void popupEvent(CPopupMenuView* popup, const platform::WindowEvent& event);
    CPopupMenuView* popupForSurface(uint32_t surface) const;
    void drawArea(const CRect& area);
    void present(const CRect& area);

    AEffGUIEditor* editor;
    double scale;
    std::unique_ptr<platform::NativeWindow> window;
    std::unique_ptr<gui::Canvas> canvas;
    CDrawContext context;
    std::vector<CView*> views;
    std::vector<std::unique_ptr<CPopupMenuView>> popups;
    std::vector<CRect> dirtyAreas;
    CView* modalView = nullptr;
    CView* focusView = nullptr;
    CView* mouseView = nullptr;   ///< the view that took the press of the gesture in progress
    CPoint mousePosition;
    int32_t mouseButtons = 0;
    uint32_t mouseTime = 0;
    bool pressedInPopup = false;  ///< a press landed inside an open menu list
    bool trackedPointer = false;  ///< the pointer moved over a menu's entries
};

/// Kit button bits from window modifier bits and a pressed button (1 left, 2 middle, 3 right).
int32_t buttonsFromEvent(uint32_t modifiers, int32_t button);
