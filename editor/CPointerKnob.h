#pragma once
// A knob drawn as a coloured pointer line over the window background.

#include <cstdint>
#include <memory>
#include <string>

#include "sdk/gui/CControl.h"
#include "sdk/gui/COffscreenContext.h"

/// A knob: the body is part of the window background; only the pointer is drawn, a
/// yellow line with an orange outline from 55 % of the radius to the rim, sweeping 160
/// degrees to either side of straight up. Mouse modes follow the editor's knob mode
/// (circular, relative circular, linear; Alt swaps linear and circular for one drag);
/// the linear mode covers the range in 200 pixels of right-or-up travel (2000 with
/// Shift). A wheel step moves 0.02 of the range (0.004 with Shift). [main thread]
class CPointerKnob : public CControl {
public:
    CPointerKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* backdrop,
                 const CPoint& backdropOffset);
    ~CPointerKnob() override;

    virtual void drawPointer(CDrawContext* context);
    virtual void setStartAngle(float angle);
    virtual float getStartAngle() const { return startAngle; }
    virtual void setRangeAngle(float angle);
    virtual float getRangeAngle() const { return rangeAngle; }
    /// The value a point (relative to the knob) points at, by its angle.
    virtual float valueFromPoint(const CPoint& point) const;
    /// The pointer's outer and inner end for the current value (relative to the knob).
    virtual void valueToPoint(CPoint& outer, CPoint& inner) const;
    virtual void setInset(int32_t newInset);
    virtual void setOutlineColour(const CColor& colour) { outlineColour = colour; }
    virtual void setPointerColour(const CColor& colour) { pointerColour = colour; }
    virtual void setZoomFactor(float factor) { zoomFactor = factor; }
    virtual float getZoomFactor() const { return zoomFactor; }
    /// The parameter's name, real range and curve, kept for the owner.
    void setParameterInfo(const char* name, float realMin, float realMax, int16_t curve);
    const std::string& getName() const { return name; }
    bool isDragging() const { return dragging; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const int32_t& buttons) override;
    bool onWheel(const CPoint& where, float distance, const int32_t& buttons) override;
    void cancelGesture() override;

private:
    enum class DragMode : uint8_t { kCircular, kRelativeCircular, kLinear };

    void computeCoefficients();
    float linearStep(bool fine) const;

    CBitmap* backdrop;
    CPoint backdropOffset;
    CColor pointerColour{255, 255, 0, 255};
    CColor outlineColour{215, 107, 41, 255};
    int32_t inset = 2;
    int32_t radiusX;
    int32_t radiusY;
    int32_t centreX;
    int32_t centreY;
    float startAngle = 4.31969f;    // 247.5 degrees: the minimum for mouse input
    float rangeAngle = -5.49779f;   // 315 degrees clockwise
    float aCoef = 0.0f;
    float bCoef = 0.0f;
    float halfAngle = 0.0f;
    float mouseRadius;
    float zoomFactor = 10.0f;
    std::string name;
    float realMin = 0.0f;
    float realMax = 1.0f;
    int16_t curve = 0;

    bool dragging = false;
    bool resetHeld = false;
    DragMode mode = DragMode::kCircular;
    CPoint firstPoint;
    float startValue = 0.0f;
    float step = 0.0f;
    bool fineStep = false;
    float previous = 0.0f;
    float offset = 0.0f;
    std::unique_ptr<COffscreenContext> offscreen;
};
