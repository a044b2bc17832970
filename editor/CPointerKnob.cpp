/*
 * Draws a knob with a line pointer and turns mouse drags and wheel moves into a value. onMouseDown
 * picks linear, circular or relative circular dragging and records the starting state;
 * onMouseMoved works from that state, and onMouseUp or cancelGesture closes the edit that
 * onMouseDown opened. valueFromPoint maps a mouse position to a value through the coefficients,
 * while valueToPoint maps the value back to pointer ends for drawing. Both work in coordinates
 * local to the view.
 */
#include "editor/CPointerKnob.h"

#include <algorithm>
#include <cmath>

#include "sdk/gui/AEffGUIEditor.h"
#include "sdk/gui/CBitmap.h"
#include "sdk/gui/CFrame.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;
// 160 degrees in radians: the pointer's sweep to either side of straight up.
constexpr double kHalfSweep = 2.79256170996282;
constexpr double kQuarterTurn = 1.5707963269;
constexpr float kLinearDivisor = 200.0f;
constexpr float kWheelIncrement = 0.04f;

}  // namespace

CPointerKnob::CPointerKnob(const CRect& viewSize, CControlListener* knobListener, int32_t knobTag,
                           CBitmap* backdropImage, const CPoint& offsetInBackdrop)
    : CControl(viewSize, knobListener, knobTag),
      backdrop(backdropImage),
      backdropOffset(offsetInBackdrop),
      mouseRadius(static_cast<float>(viewSize.width()) / 2.0f)
{
    if (backdrop != nullptr) {
        backdrop->remember();
    }
    wheelInc = kWheelIncrement;
    // Derives the radii and the centre from the view size, which draw needs before anyone calls
    // setInset.
    setInset(inset);
    computeCoefficients();
}

CPointerKnob::~CPointerKnob()
{
    if (backdrop != nullptr) {
        backdrop->forget();
    }
}

// The inset comes off both sides: a width of 40 with an inset of 3 gives a radius of 17. The
// centre does not depend on it.
void CPointerKnob::setInset(int32_t newInset)
{
    inset = newInset;
    radiusX = (size.width() - 2 * inset) / 2;
    radiusY = (size.height() - 2 * inset) / 2;
    centreX = size.width() / 2;
    centreY = size.height() / 2;
}

// Has to run again whenever an angle or the value range changes. rangeAngle must not be zero,
// since it is the divisor; its sign sets the direction. halfAngle is half of the gap the arc
// leaves open: a range of 320 degrees leaves 40, so 20.
void CPointerKnob::computeCoefficients()
{
    aCoef = (vmax - vmin) / rangeAngle;
    bCoef = vmin - aCoef * startAngle;
    halfAngle = (kTwoPi - std::fabs(rangeAngle)) / 2.0f;
}

void CPointerKnob::setStartAngle(float angle)
{
    startAngle = angle;
    computeCoefficients();
}

void CPointerKnob::setRangeAngle(float angle)
{
    rangeAngle = angle;
    computeCoefficients();
}

void CPointerKnob::setParameterInfo(const char* parameterName, float minimum, float maximum, int16_t parameterCurve)
{
    // The name is cut to 31 characters, and null is stored as an empty name.
    name = parameterName != nullptr ? std::string(parameterName).substr(0, 31) : std::string();
    realMin = minimum;
    realMax = maximum;
    curve = parameterCurve;
}

float CPointerKnob::valueFromPoint(const CPoint& point) const
{
    // The y difference is reversed because window y grows downward while the angle grows
    // counterclockwise. mouseRadius serves as the centre on both axes, so the mapping expects a
    // square view.
    float theta =
        std::atan2(mouseRadius - static_cast<float>(point.exactY()), static_cast<float>(point.exactX()) - mouseRadius);
    if (theta < 0.0f) {
        theta += kTwoPi;
    }
    // The arc runs clockwise from the minimum at startAngle to startAngle + rangeAngle;
    // angles past a full turn are unwrapped onto the arc's far end.
    const float arcEnd = startAngle + rangeAngle;   // negative: beyond 0 clockwise
    // Take a start of 250 degrees and a range of -320, so the arc ends at -70. An angle of 300 is
    // past 290 and unwraps to -60, near the maximum. An angle of 260 lies in the gap within 20 of
    // the start and gives vmin; 280 gives vmax.
    if (theta > startAngle) {
        if (theta >= arcEnd + kTwoPi) {
            theta -= kTwoPi;
        } else {
            // In the gap below the knob: the nearer end of the range.
            return theta - startAngle <= halfAngle ? vmin : vmax;
        }
    }
    // With the same arc and values 0 to 1, straight up (90 degrees) gives 1 - 160 / 320 = 0.5.
    return vmax + aCoef * (theta - startAngle - rangeAngle);
}

void CPointerKnob::valueToPoint(CPoint& outer, CPoint& inner) const
{
    // Angles here run clockwise, as y grows downward. Value 0.5 gives minus a quarter turn,
    // straight up; 0 and 1 lie 160 degrees to either side. The sweep is this constant, not
    // startAngle and rangeAngle, so an arc set through those must match it for the pointer to
    // follow the mouse.
    const double angle = (2.0 * value - 1.0) * kHalfSweep - kQuarterTurn;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    outer.x = static_cast<int32_t>(std::lround(c * radiusX + centreX));
    outer.y = static_cast<int32_t>(std::lround(s * radiusY + centreY));
    // The inner end sits at 55 percent of the radius, so the pointer is a short line near the rim.
    inner.x = static_cast<int32_t>(std::lround(0.55 * c * radiusX + centreX));
    inner.y = static_cast<int32_t>(std::lround(0.55 * s * radiusY + centreY));
}

void CPointerKnob::drawPointer(CDrawContext* context)
{
    CPoint outer;
    CPoint inner;
    valueToPoint(outer, inner);
    // The wide outline has to come first: the 3-wide line over the 5-wide one leaves an edge of
    // one unit on either side.
    context->setFrameColor(outlineColour);
    context->setLineWidth(5);
    context->moveTo(outer);
    context->lineTo(inner);
    context->setFrameColor(pointerColour);
    context->setLineWidth(3);
    context->moveTo(outer);
    context->lineTo(inner);
}

void CPointerKnob::draw(CDrawContext* context)
{
    // The offscreen is kept between draws and rebuilt when the window's scale changes, so that its
    // pixels match the target. The backdrop drawn over it each time erases the previous pointer.
    if (offscreen == nullptr || offscreen->getCanvas().scale() != context->getCanvas().scale()) {
        offscreen = std::make_unique<COffscreenContext>(size.width(), size.height(), kBlackCColor,
                                                        context->getCanvas().scale());
    }
    const CRect local(0, 0, size.width(), size.height());
    if (backdrop != nullptr) {
        backdrop->draw(offscreen.get(), local, backdropOffset);
    }
    drawPointer(offscreen.get());
    offscreen->copyFrom(context, size);
    setDirty(false);
}

float CPointerKnob::linearStep(bool fine) const
{
    // For a range of 0 to 1, a normal step is 0.005 per pixel, so 200 pixels cover the full range.
    // Fine mode divides that by zoomFactor.
    const float divisor = fine ? kLinearDivisor * zoomFactor : kLinearDivisor;
    return (vmax - vmin) / divisor;
}

CMouseEventResult CPointerKnob::onMouseDown(CPoint& where, const int32_t& buttons)
{
    if (!mouseEnabled || (buttons & kLButton) == 0) {
        return CMouseEventResult::kNotHandled;
    }
    // The listener sees modifier clicks before the reset check and before any drag state is set,
    // so a click it takes starts no edit.
    if ((buttons & kModifierMask) != 0 && listener != nullptr &&
        listener->controlModifierClicked(frame != nullptr ? frame->getDrawContext() : nullptr, this, buttons) != 0) {
        return CMouseEventResult::kNotHandled;
    }
    if (checkDefaultValue(buttons)) {
        return CMouseEventResult::kNotHandled;
    }
    int32_t knobMode = kCircularMode;
    if (frame != nullptr && frame->getEditor() != nullptr) {
        knobMode = frame->getEditor()->getKnobMode();
    }
    // Alt swaps linear and circular; from relative circular it also leads to linear.
    if ((buttons & kAlt) != 0) {
        knobMode = knobMode == kLinearMode ? kCircularMode : kLinearMode;
    }
    // The pointer's fractions stay: on a zoomed window a drag follows every pixel.
    CPoint local = where;
    local.offset(-size.left, -size.top);
    if (knobMode == kLinearMode) {
        mode = DragMode::kLinear;
        fineStep = (buttons & kShift) != 0;
        step = linearStep(fineStep);
        firstPoint = where;
        startValue = value;
    } else {
        mode = knobMode == kRelativCircularMode ? DragMode::kRelativeCircular : DragMode::kCircular;
        previous = valueFromPoint(local);
        // The distance between the pressed position and the current value. Relative dragging
        // subtracts it, so pressing at 0.3 with the value at 0.5 and moving to 0.4 gives 0.6
        // instead of jumping to the pointer.
        offset = previous - value;
    }
    dragging = true;
    // Opens the edit that onMouseUp or cancelGesture must end. The value itself does not change on
    // the press.
    beginEdit();
    return CMouseEventResult::kHandled;
}

CMouseEventResult CPointerKnob::onMouseMoved(CPoint& where, const int32_t& buttons)
{
    if (!dragging) {
        return CMouseEventResult::kNotHandled;
    }
    const float oldValue = value;
    const float halfRange = (vmax - vmin) / 2.0f;
    if (mode == DragMode::kLinear) {
        // Right and up both raise the value, and they add up: 10 pixels right and 10 up count as
        // 20. The distance is measured from the press, so a drag beyond an end must come back
        // before the value moves again.
        const float delta =
            static_cast<float>((where.exactX() - firstPoint.exactX()) - (where.exactY() - firstPoint.exactY()));
        const bool fine = (buttons & kShift) != 0;
        if (fine != fineStep) {
            // A new step size from here on, with the start moved so the value stays put.
            const float newStep = linearStep(fine);
            // At start 0.5, delta 40 and step 0.005 the value is 0.7. Changing to a step of 0.0005
            // moves the start to 0.68, and 0.68 + 0.02 is 0.7 again.
            startValue += (step - newStep) * delta;
            step = newStep;
            fineStep = fine;
        }
        value = std::clamp(delta * step + startValue, 0.0f, 1.0f);
    } else {
        CPoint local = where;
        local.offset(-size.left, -size.top);
        float v = valueFromPoint(local);
        if (mode == DragMode::kRelativeCircular) {
            // A jump of more than half the range means the pointer crossed the gap. previous is
            // not updated then, so the value is held until the pointer comes back within half a
            // range of the last accepted position.
            if (previous - v > halfRange) {
                v = vmax;
            } else if (v - previous > halfRange) {
                v = vmin;
            } else {
                previous = v;
            }
            value = std::clamp(v - offset, 0.0f, 1.0f);
        } else {
            // Crossing the gap would jump from one end to the other: stay at the end.
            if (previous - v > halfRange) {
                // From 0.95 to 0.02 the difference is 0.93, so the value stops at vmax and
                // previous remains 0.95.
                value = vmax;
            } else if (v - previous > halfRange) {
                value = vmin;
            } else {
                previous = v;
                value = v;
            }
        }
    }
    // The listener hears of real changes, not of moves that leave the value where it was, such as
    // those against an end.
    if (value != oldValue) {
        setDirty();
        notifyListener();
    }
    return CMouseEventResult::kHandled;
}

CMouseEventResult CPointerKnob::onMouseUp(CPoint& /*where*/, const int32_t& /*buttons*/)
{
    if (!dragging) {
        return CMouseEventResult::kNotHandled;
    }
    dragging = false;
    endEdit();
    return CMouseEventResult::kHandled;
}

// Ends the edit but keeps the value reached so far; it does not go back to the value at the press.
void CPointerKnob::cancelGesture()
{
    dragging = false;
    endEdit();
}

bool CPointerKnob::onWheel(const CPoint& /*where*/, float distance, const int32_t& buttons)
{
    if (!mouseEnabled) {
        return false;
    }
    const float oldValue = value;
    // With wheelInc at 0.04, a distance of 1 moves the value by 0.02, or by 0.004 with Shift.
    value += distance * wheelInc * ((buttons & kShift) != 0 ? 0.1f : 0.5f);
    value = std::clamp(value, 0.0f, 1.0f);
    if (value != oldValue) {
        setDirty();
        notifyListener();
    }
    // The wheel counts as handled even at an end of the range, where nothing changed.
    return true;
}
