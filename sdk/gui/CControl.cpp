/*
 * Stores a control's value and reports user edits along two paths: the listener hears the value
 * change, while the frame's editor hears where the edit starts and ends. The editing flag keeps
 * those brackets paired.
 */
#include "sdk/gui/CControl.h"

#include <algorithm>

#include "sdk/gui/AEffGUIEditor.h"
#include "sdk/gui/CFrame.h"

CControl::CControl(const CRect& viewSize, CControlListener* controlListener, int32_t controlTag,
                   CBitmap* backgroundImage)
    : CView(viewSize), listener(controlListener), tag(controlTag)
{
    if (backgroundImage != nullptr) {
        setBackground(backgroundImage);
        dirty = false;
    }
}

CControl::~CControl() = default;

void CControl::setValue(float newValue)
{
    // No range check happens here; bounceValue does that. An unchanged value causes no redraw.
    if (newValue != value) {
        value = newValue;
        setDirty();
    }
}

void CControl::bounceValue()
{
    // NaN compares false both ways: it becomes the minimum.
    if (!(value >= vmin)) {
        value = vmin;
    } else if (value > vmax) {
        value = vmax;
    }
}

bool CControl::checkDefaultValue(int32_t buttons)
{
    // An exact match: holding a further modifier prevents the reset.
    if (buttons != (kLButton | kControl)) {
        return false;
    }
    beginEdit();
    setValue(defaultValue);
    notifyListener();
    endEdit();
    return true;
}

void CControl::beginEdit()
{
    if (editing) {
        return;
    }
    // Set before the editor is called, so a nested beginEdit returns early and sends no second
    // start.
    editing = true;
    if (frame != nullptr && frame->getEditor() != nullptr) {
        frame->getEditor()->beginEdit(tag);
    }
}

void CControl::endEdit()
{
    if (!editing) {
        return;
    }
    editing = false;
    if (frame != nullptr && frame->getEditor() != nullptr) {
        frame->getEditor()->endEdit(tag);
    }
}

void CControl::cancelGesture()
{
    // Does nothing when no edit is open.
    endEdit();
}

void CControl::notifyListener()
{
    if (listener != nullptr) {
        // Without a frame the listener receives a null context.
        listener->valueChanged(frame != nullptr ? frame->getDrawContext() : nullptr, this);
    }
}
