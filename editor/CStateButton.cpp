/*
 * Turns mouse presses and releases into steps through a list of visual states and derives the
 * control's value from the state reached. A press opens an edit, sets the pressed flag, steps and
 * notifies the listener if the value changed; the release clears the flag, steps again and closes
 * the edit. The flag must change before each step, because a label position moves only while it is
 * set. Setting a value from outside runs the other way: the value picks the state, which is then
 * looked up in the sequence.
 */
#include "editor/CStateButton.h"

#include <algorithm>
#include <cmath>

#include "sdk/gui/CBitmap.h"

// From off, the press reaches 3 and already gives value 1. From on, the press stays at value 1,
// and the release meets -4 at index 4, returns to index 0 and gives 0.
const std::vector<int32_t> CStateButton::kSwitchSequence = {0, 3, 2, 3, -4};
const std::vector<int32_t> CStateButton::kLabelSequence = {4, 5, -2};

CStateButton::CStateButton(const CRect& viewSize, CControlListener* buttonListener, int32_t buttonTag,
                           CBitmap* buttonImage, int32_t frameCount, std::vector<int32_t> stateSequence,
                           int32_t positionCount, const int32_t map[6])
    : CControl(viewSize, buttonListener, buttonTag),
      image(buttonImage),
      frames(std::max(frameCount, 1)),
      sequence(std::move(stateSequence)),
      positions(positionCount)
{
    if (image != nullptr) {
        image->remember();
    }
    frameHeight = image != nullptr ? image->getHeight() / frames : viewSize.height();
    std::copy(map, map + 6, frameMap);
    // step() and the first state need a non-negative first entry; with the lone 0, stepping wraps
    // back to it.
    if (sequence.empty() || sequence.front() < 0) {
        sequence = {0};
    }
    state = sequence.front();
    updateValueFromState();
}

CStateButton::~CStateButton()
{
    if (image != nullptr) {
        image->forget();
    }
}

void CStateButton::setLabels(std::vector<std::string> texts)
{
    labels = std::move(texts);
    setDirty();
}

void CStateButton::step(int32_t direction)
{
    sequencePos += 1;
    if (sequencePos >= static_cast<int32_t>(sequence.size())) {
        sequencePos = 0;
    }
    state = sequence[static_cast<size_t>(sequencePos)];
    // In the label sequence, -2 at index 2 leads back to index 0. The clamp stops a longer jump at
    // the first entry.
    if (state < 0) {
        sequencePos = std::max(sequencePos + state, 0);
        state = sequence[static_cast<size_t>(sequencePos)];
    }
    // The direction moves the label position, not the sequence. Adding positions keeps the
    // remainder non-negative: with 4 positions, a step back from 0 gives (0 - 1 + 4) % 4 = 3.
    if (isLabelVariant() && pressed && positions > 0) {
        position = (position + direction + positions) % positions;
    }
}

void CStateButton::stepForward()
{
    step(1);
}

void CStateButton::stepBackward()
{
    step(-1);
}

bool CStateButton::updateValueFromState()
{
    float next = 0.0f;
    if (state == 2 || state == 3) {
        next = 1.0f;
    } else if (state == 4 || state == 5) {
        next = positions > 1 ? static_cast<float>(position) / static_cast<float>(positions - 1) : 0.0f;
    }
    if (next == value) {
        return false;
    }
    value = next;
    return true;
}

void CStateButton::setValue(float newValue)
{
    if (isLabelVariant()) {
        value = newValue;
        // Rounds to the nearest position: with 4 positions, 0.5 gives floor(0.5 * 3 + 0.5) = 2,
        // while value itself stays unrounded.
        position = positions > 1 ? static_cast<int32_t>(std::floor(newValue * (positions - 1) + 0.5f)) : 0;
        position = std::clamp(position, 0, std::max(positions - 1, 0));
        state = pressed ? 5 : 4;
    } else if (newValue > 0.5f) {
        value = 1.0f;
        state = pressed ? 3 : 2;
    } else {
        value = 0.0f;
        state = pressed ? 1 : 0;
    }
    // Finds the first entry with this state, so the next step continues from there; a state the
    // sequence lacks leaves the place unchanged.
    for (size_t i = 0; i < sequence.size() && sequence[i] >= 0; ++i) {
        if (sequence[i] == state) {
            sequencePos = static_cast<int32_t>(i);
            break;
        }
    }
    setDirty();
}

bool CStateButton::checkDefaultValue(int32_t buttons)
{
    // The match is exact: with a further modifier held, the click is an ordinary press.
    if (buttons != (kLButton | kControl)) {
        return false;
    }
    beginEdit();
    setValue(defaultValue);
    // setValue always marks the button, so the listener always hears of the reset.
    notifyListener();
    resetHeld = true;
    return true;
}

CMouseEventResult CStateButton::onMouseDown(CPoint& /*where*/, const int32_t& buttons)
{
    if (!mouseEnabled || (buttons & kLButton) == 0) {
        return CMouseEventResult::kNotHandled;
    }
    if (checkDefaultValue(buttons)) {
        return CMouseEventResult::kHandled;   // the edit ends with the release
    }
    beginEdit();
    pressed = true;
    if ((buttons & (kAlt | kApple)) != 0) {
        stepBackward();
    } else {
        stepForward();
    }
    setDirty();
    if (updateValueFromState()) {
        notifyListener();
    }
    return CMouseEventResult::kHandled;
}

CMouseEventResult CStateButton::onMouseUp(CPoint& /*where*/, const int32_t& /*buttons*/)
{
    if (resetHeld) {
        resetHeld = false;
        endEdit();
        return CMouseEventResult::kHandled;
    }
    if (!pressed) {
        return CMouseEventResult::kNotHandled;
    }
    pressed = false;
    stepForward();
    setDirty();
    if (updateValueFromState()) {
        notifyListener();
    }
    endEdit();
    return CMouseEventResult::kHandled;
}

void CStateButton::cancelGesture()
{
    // The window goes away in the middle of a press: the value stays as the press left
    // it, and the host still gets the end of the edit.
    pressed = false;
    resetHeld = false;
    endEdit();
}

void CStateButton::draw(CDrawContext* context)
{
    const int32_t frame = frameMap[std::clamp(state, 0, 5)];
    const CPoint source(0, frame * frameHeight);
    if (isLabelVariant() && !labels.empty()) {
        if (offscreen == nullptr || offscreen->getCanvas().scale() != context->getCanvas().scale()) {
            offscreen = std::make_unique<COffscreenContext>(size.width(), size.height(), kBlackCColor,
                                                            context->getCanvas().scale());
        }
        const CRect local(0, 0, size.width(), size.height());
        if (image != nullptr) {
            image->draw(offscreen.get(), local, source);
        }
        offscreen->setFontColor(labelColour);
        offscreen->setFont(labelFont, 0, labelStyle);
        CRect textRect = local;
        if (pressed) {
            textRect.offset(1, 1);
        }
        // There may be fewer labels than positions; the last label then serves the rest.
        const size_t index = static_cast<size_t>(std::clamp(position, 0, static_cast<int32_t>(labels.size()) - 1));
        offscreen->drawString(labels[index].c_str(), textRect, false, kCenterText);
        offscreen->copyFrom(context, size);
    } else if (image != nullptr) {
        image->draw(context, size, source);
    }
    setDirty(false);
}
