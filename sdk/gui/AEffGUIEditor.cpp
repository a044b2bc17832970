/*
 * Passes idle, key and wheel calls to the frame while one exists; without one, idle does nothing
 * and the others answer false. The pixel size is worked out again whenever the unit size or the
 * scale is set, so the two setters may come in either order.
 */
#include "sdk/gui/AEffGUIEditor.h"

#include "platform/Clock.h"

AEffGUIEditor::~AEffGUIEditor()
{
    delete frame;
    frame = nullptr;
}

bool AEffGUIEditor::getSize(int32_t& width, int32_t& height)
{
    width = pixelWidth;
    height = pixelHeight;
    return true;
}

void AEffGUIEditor::setUnitSize(int32_t width, int32_t height)
{
    unitWidth = width;
    unitHeight = height;
    setScale(scale);
}

void AEffGUIEditor::setScale(double pixelsPerUnit)
{
    // Zero, negative and NaN scales all fail the comparison and become 1.0.
    scale = pixelsPerUnit > 0.0 ? pixelsPerUnit : 1.0;
    // The host's window record holds 16-bit edges.
    pixelWidth = static_cast<int16_t>(gui::scaledLength(unitWidth, scale));
    pixelHeight = static_cast<int16_t>(gui::scaledLength(unitHeight, scale));
}

bool AEffGUIEditor::open(void* parentWindow)
{
    // No frame is made here; isOpen turns true only once a derived class sets one.
    systemWindow = parentWindow;
    return true;
}

void AEffGUIEditor::close()
{
    delete frame;
    // Clearing the pointer makes a second close, or the destructor afterwards, delete null
    // harmlessly.
    frame = nullptr;
    systemWindow = nullptr;
}

void AEffGUIEditor::idle()
{
    if (frame != nullptr) {
        frame->idle();
    }
}

bool AEffGUIEditor::onKeyDown(CKeyCode& keyCode)
{
    return frame != nullptr && frame->onKeyDown(keyCode) == 1;
}

bool AEffGUIEditor::onKeyUp(CKeyCode& keyCode)
{
    return frame != nullptr && frame->onKeyUp(keyCode) == 1;
}

bool AEffGUIEditor::onWheel(float distance)
{
    return frame != nullptr && frame->onHostWheel(distance);
}

bool AEffGUIEditor::setKnobMode(int32_t mode)
{
    knobMode = mode;
    return true;
}

uint32_t AEffGUIEditor::getTicks() const
{
    return platform::tickCountMs();
}
