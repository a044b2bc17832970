#include "sdk/gui/CSlider.h"

#include <algorithm>

#include "sdk/gui/CBitmap.h"

CSlider::CSlider(const CRect& viewSize, CControlListener* sliderListener, int32_t sliderTag, int32_t minPosition,
                 int32_t maxPosition, CBitmap* handleImage, CBitmap* backgroundImage, const CPoint& offset,
                 int32_t sliderStyle)
    : CControl(viewSize, sliderListener, sliderTag, backgroundImage),
      handle(handleImage),
      backdropOffset(offset),
      style(sliderStyle),
      minPos(minPosition),
      maxPos(maxPosition)
{
    // The slider holds its own reference to the handle image until the destructor gives it back.
    // Without an image the handle counts as 1 by 1.
    if (handle != nullptr) {
        handle->remember();
        handleWidth = handle->getWidth();
        handleHeight = handle->getHeight();
    } else {
        handleWidth = 1;
        handleHeight = 1;
    }
    // At least 1, because valueForPointer divides by it and equal end positions would give 0.
    range = std::max(maxPos - minPos, 1);
}

CSlider::~CSlider()
{
    if (handle != nullptr) {
        handle->forget();
    }
}

// The result counts from minPos. With a range of 100, a value a quarter of the way up gives 75 on
// a vertical slider without kTop, and 25 with it.
int32_t CSlider::handlePosition(float forValue) const
{
    const float span = vmax - vmin;
    // An empty value range counts as 0 instead of dividing by zero.
    float normal = span != 0.0f ? (forValue - vmin) / span : 0.0f;
    normal = std::clamp(normal, 0.0f, 1.0f);
    // The minimum lies at the bottom (or left) end unless the style says otherwise.
    const bool minimumAtEnd = (style & kVertical) != 0 ? (style & kTop) == 0 : (style & kRight) != 0;
    const float along = minimumAtEnd ? 1.0f - normal : normal;
    return static_cast<int32_t>(along * static_cast<float>(range));
}

// Only the coordinate along the track follows the value; the other is the view's edge plus
// offsetHandle.
CRect CSlider::handleRect() const
{
    CRect rect;
    if ((style & kVertical) != 0) {
        rect.left = size.left + offsetHandle.x;
        rect.top = std::clamp(minPos + handlePosition(value), minPos, maxPos);
    } else {
        rect.left = std::clamp(minPos + handlePosition(value), minPos, maxPos);
        rect.top = size.top + offsetHandle.y;
    }
    rect.setWidth(handleWidth).setHeight(handleHeight);
    return rect;
}

void CSlider::draw(CDrawContext* context)
{
    if (background != nullptr) {
        background->draw(context, size, backdropOffset);
    }
    if (handle != nullptr) {
        if (transparentHandle) {
            handle->drawTransparent(context, handleRect());
        } else {
            handle->draw(context, handleRect());
        }
    }
    setDirty(false);
}

float CSlider::valueForPointer(double along) const
{
    // Pointer travel over the handle range moves the value over its range; upward (or
    // rightward, for a horizontal slider) increases it.
    const float travel = static_cast<float>(along - dragStart);
    const bool vertical = (style & kVertical) != 0;
    // Window y grows downward, hence the minus. On a vertical slider without kTop, with a range of
    // 100 and values from 0 to 1, 25 units up give +0.25, or +0.025 under Shift at a zoom factor
    // of 10.
    float delta = (vertical ? -travel : travel) / static_cast<float>(range) * (vmax - vmin);
    if ((style & kTop) != 0 && vertical) {
        delta = -delta;
    }
    if (dragZoomed) {
        delta /= zoomFactor;
    }
    return dragStartValue + delta;
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const int32_t& buttons)
{
    if (!mouseEnabled || (buttons & kLButton) == 0) {
        return CMouseEventResult::kNotHandled;
    }
    if (checkDefaultValue(buttons)) {
        return CMouseEventResult::kNotHandled;
    }
    // In free click mode a press off the handle also starts a drag, but the value stays put until
    // the pointer moves.
    if (!freeClickMode && !handleRect().pointInside(where)) {
        return CMouseEventResult::kNotHandled;
    }
    dragging = true;
    // With the pointer's fractions, so a drag on a zoomed window moves by every pixel.
    dragStart = (style & kVertical) != 0 ? where.exactY() : where.exactX();
    dragStartValue = value;
    dragZoomed = (buttons & kShift) != 0;
    beginEdit();
    return CMouseEventResult::kHandled;
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const int32_t& buttons)
{
    if (!dragging) {
        return CMouseEventResult::kNotHandled;
    }
    const double along = (style & kVertical) != 0 ? where.exactY() : where.exactX();
    const bool zoomed = (buttons & kShift) != 0;
    if (zoomed != dragZoomed) {
        // Restart the drag from here so that pressing or releasing Shift never jumps.
        dragStartValue = valueForPointer(along);
        // Must come after the line above, which still measures with the old dragStart and
        // dragZoomed.
        dragStart = along;
        dragZoomed = zoomed;
    }
    const float oldValue = value;
    value = valueForPointer(along);
    bounceValue();
    if (value != oldValue) {
        setDirty();
        notifyListener();
    }
    return CMouseEventResult::kHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint& /*where*/, const int32_t& /*buttons*/)
{
    // A release without a press taken here is refused, so endEdit stays paired with beginEdit.
    if (!dragging) {
        return CMouseEventResult::kNotHandled;
    }
    dragging = false;
    endEdit();
    return CMouseEventResult::kHandled;
}

bool CSlider::onWheel(const CPoint& /*where*/, float distance, const int32_t& buttons)
{
    if (!mouseEnabled) {
        return false;
    }
    const float step = (buttons & kShift) != 0 ? wheelInc * 0.1f : wheelInc;
    const float oldValue = value;
    // The increment is a share of the value range: a wheelInc of 0.1 over values 0 to 10 moves by
    // 1 a step.
    value += distance * step * (vmax - vmin);
    bounceValue();
    if (value != oldValue) {
        setDirty();
        notifyListener();
    }
    return true;
}

int32_t CSlider::onKeyDown(const CKeyCode& key)
{
    float direction = 0.0f;
    if (key.virt == VKEY_UP || key.virt == VKEY_RIGHT) {
        direction = 1.0f;
    } else if (key.virt == VKEY_DOWN || key.virt == VKEY_LEFT) {
        direction = -1.0f;
    }
    if (direction == 0.0f) {
        return -1;
    }
    const int32_t buttons = (key.modifier & MODIFIER_SHIFT) != 0 ? kShift : 0;
    onWheel(CPoint(), direction, buttons);
    return 1;
}
