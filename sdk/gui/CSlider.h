#pragma once
// A slider: a handle image that moves along a track over a backdrop.

#include <cstdint>

#include "sdk/gui/CControl.h"

class CBitmap;

/// Slider styles.
enum CSliderStyle : int32_t {
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kLeft = 1 << 2,
    kRight = 1 << 3,
    kTop = 1 << 4,
    kBottom = 1 << 5,   ///< vertical: the minimum at the bottom
};

/// A slider. The handle's top (vertical) moves from `minPos` to `maxPos` in window
/// coordinates; the value runs from the minimum at one end to the maximum at the other.
/// Without free click the handle must be grabbed: a press elsewhere does nothing. A drag
/// moves the value by the pointer's travel over the handle's range, divided by the zoom
/// factor while Shift is held; Control + click resets to the default; a wheel step or an
/// arrow key moves the value by the wheel increment (a tenth of it with Shift).
/// [main thread]
class CSlider : public CControl {
public:
    CSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
            CBitmap* handle, CBitmap* background, const CPoint& offset, int32_t style = kBottom | kVertical);
    ~CSlider() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const int32_t& buttons) override;
    bool onWheel(const CPoint& where, float distance, const int32_t& buttons) override;
    int32_t onKeyDown(const CKeyCode& key) override;

    void setFreeClick(bool freeClick) { freeClickMode = freeClick; }
    bool getFreeClick() const { return freeClickMode; }
    void setDrawTransparentHandle(bool transparent) { transparentHandle = transparent; }
    void setZoomFactor(float factor) { zoomFactor = factor; }
    float getZoomFactor() const { return zoomFactor; }
    void setOffsetHandle(const CPoint& handleOffset) { offsetHandle = handleOffset; }

    /// The handle's rectangle for the current value, in window coordinates.
    CRect handleRect() const;

protected:
    /// The handle's offset along the track (0 at the minimum's end) for a value.
    int32_t handlePosition(float forValue) const;

    CBitmap* handle;
    CPoint backdropOffset;
    CPoint offsetHandle;
    int32_t style;
    int32_t minPos;
    int32_t maxPos;
    int32_t range;
    int32_t handleWidth;
    int32_t handleHeight;
    float zoomFactor = 10.0f;
    bool freeClickMode = true;
    bool transparentHandle = true;

private:
    float valueForPointer(double along) const;

    bool dragging = false;
    double dragStart = 0.0; ///< pointer position along the track at the press, in units
    float dragStartValue = 0.0f;
    bool dragZoomed = false;
};
