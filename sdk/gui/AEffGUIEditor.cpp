/*
 * Keeps the editor's pixel rectangle and passes host events to the frame. The base open only
 * stores the parent window, so a derived editor has to create the frame; until then, and again
 * after close, events are ignored or answered false.
 */
#include "sdk/gui/AEffGUIEditor.h"

#include "platform/Clock.h"
#include "sdk/AudioEffect.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner) : effect(owner) {}

AEffGUIEditor::~AEffGUIEditor()
{
    // The editor owns the frame but not the effect, which is only borrowed.
    delete frame;
    frame = nullptr;
}

bool AEffGUIEditor::getRect(ERect** answer)
{
    if (answer == nullptr) {
        return false;
    }
    *answer = &rect;
    return true;
}

void AEffGUIEditor::setUnitSize(int32_t width, int32_t height)
{
    unitWidth = width;
    unitHeight = height;
    // Reapplies the current scale so that rect follows the new unit size.
    setScale(scale);
}

void AEffGUIEditor::setScale(double pixelsPerUnit)
{
    // Zero, negative and NaN scales all fail the comparison and become 1. The scaled sides must
    // fit 16 bits, at most 32767 pixels.
    scale = pixelsPerUnit > 0.0 ? pixelsPerUnit : 1.0;
    rect.left = 0;
    rect.top = 0;
    rect.right = static_cast<int16_t>(gui::scaledLength(unitWidth, scale));
    rect.bottom = static_cast<int16_t>(gui::scaledLength(unitHeight, scale));
}

bool AEffGUIEditor::open(void* parentWindow)
{
    systemWindow = parentWindow;
    return true;
}

void AEffGUIEditor::close()
{
    delete frame;
    frame = nullptr;
    systemWindow = nullptr;
}

void AEffGUIEditor::idle()
{
    if (frame != nullptr) {
        frame->idle();
    }
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode)
{
    // Only an answer of exactly 1 counts as handled; any other number tells the host the key was
    // not used.
    return frame != nullptr && frame->onKeyDown(keyCode) == 1;
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& keyCode)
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

void AEffGUIEditor::beginEdit(int32_t index)
{
    if (effect != nullptr) {
        effect->beginEdit(index);
    }
}

void AEffGUIEditor::endEdit(int32_t index)
{
    if (effect != nullptr) {
        effect->endEdit(index);
    }
}

uint32_t AEffGUIEditor::getTicks() const
{
    return platform::tickCountMs();
}
