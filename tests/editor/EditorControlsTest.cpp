// The parameter controls with the mouse, the wheel and the keys, through the stub
// window: values, listener calls and the host's begin / automate / end brackets.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EditorFixture.h"
#include "editor/CHandleSlider.h"
#include "editor/CPointerKnob.h"
#include "editor/CStateButton.h"
#include "editor/CValueDisplay.h"
#include "effect/EdgeformParameters.h"
#include "platform/stub/StubNativeWindow.h"
#include "sdk/gui/AEffGUIEditor.h"

namespace editor_test {
namespace {

using edgeform::kDeadBand;
using edgeform::kGain;
using edgeform::kIn;
using edgeform::kThreshold;

// The Threshold knob's rectangle is 79, 207, 120, 247: its centre for mouse input.
constexpr int32_t kKnobX = 99;
constexpr int32_t kKnobY = 227;

class EditorControls : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        createEffect();
        ASSERT_TRUE(openWindow());
        idle();
        clearHostCalls();
    }

    void setKnobMode(int32_t mode) { dispatch(effSetEditKnobMode, 0, mode); }

    /// A point on the Threshold knob's circle at `degrees` (0 right, 90 up).
    static CPoint knobPoint(double degrees)
    {
        const double radians = degrees * 3.14159265358979 / 180.0;
        return CPoint(79 + 20 + static_cast<int32_t>(std::lround(15.0 * std::cos(radians))),
                      207 + 20 - static_cast<int32_t>(std::lround(15.0 * std::sin(radians))));
    }

    void expectOneBracket(int32_t index)
    {
        ASSERT_GE(host.editCalls.size(), 2u);
        EXPECT_EQ(host.editCalls.front().opcode, audioMasterBeginEdit);
        EXPECT_EQ(host.editCalls.front().index, index);
        EXPECT_EQ(host.editCalls.back().opcode, audioMasterEndEdit);
        EXPECT_EQ(host.editCalls.back().index, index);
        EXPECT_EQ(countCalls(audioMasterBeginEdit), 1u);
        EXPECT_EQ(countCalls(audioMasterEndEdit), 1u);
    }
};

TEST_F(EditorControls, ControlClickResetsAKnobToItsDefaultAndTellsTheHostOnce)
{
    effect->setParameterAutomated(kDeadBand, 0.8f);
    idle();
    clearHostCalls();
    click(99, 303, kControlKey);   // the DeadBand knob
    EXPECT_FLOAT_EQ(parameter(kDeadBand), edgeform::kEdgeformParameters[kDeadBand].defaultValue);
    EXPECT_EQ(countCalls(audioMasterAutomate), 1u);
    expectOneBracket(kDeadBand);
}

TEST_F(EditorControls, ControlClickResetsTheInSwitch)
{
    effect->setParameterAutomated(kIn, 0.0f);
    idle();
    clearHostCalls();
    press(200, 310, kControlKey);
    EXPECT_FLOAT_EQ(parameter(kIn), 1.0f);
    EXPECT_EQ(countCalls(audioMasterAutomate), 1u);
    release(200, 310, kControlKey);
    expectOneBracket(kIn);
    EXPECT_FLOAT_EQ(parameter(kIn), 1.0f);
}

TEST_F(EditorControls, TheInSwitchTurnsOnAtPressAndOffAtRelease)
{
    effect->setParameterAutomated(kIn, 0.0f);
    idle();
    clearHostCalls();
    press(200, 310);
    EXPECT_FLOAT_EQ(parameter(kIn), 1.0f) << "on at mouse-down";
    EXPECT_EQ(editor->getInSwitch()->getState(), 3) << "pressed frame";
    release(200, 310);
    EXPECT_FLOAT_EQ(parameter(kIn), 1.0f);
    EXPECT_EQ(editor->getInSwitch()->getState(), 2);
    expectOneBracket(kIn);

    clearHostCalls();
    press(200, 310);
    EXPECT_FLOAT_EQ(parameter(kIn), 1.0f) << "pressing an on switch changes nothing yet";
    release(200, 310);
    EXPECT_FLOAT_EQ(parameter(kIn), 0.0f) << "off at mouse-up";
    EXPECT_EQ(editor->getInSwitch()->getState(), 0);
    EXPECT_EQ(countCalls(audioMasterAutomate), 1u);
}

TEST_F(EditorControls, LinearModeCoversTheRangeInTwoHundredPixels)
{
    setKnobMode(kLinearMode);
    press(kKnobX, kKnobY);
    move(kKnobX + 60, kKnobY - 40);   // right and up both count: 100 pixels
    EXPECT_NEAR(parameter(kThreshold), 0.5f, 1e-6);
    move(kKnobX + 300, kKnobY);
    EXPECT_FLOAT_EQ(parameter(kThreshold), 1.0f) << "limited at the top";
    release(kKnobX + 300, kKnobY);
    expectOneBracket(kThreshold);
}

TEST_F(EditorControls, LinearModeWithShiftIsTenTimesFinerAndNeverJumps)
{
    setKnobMode(kLinearMode);
    press(kKnobX, kKnobY, kShiftKey);
    move(kKnobX + 200, kKnobY, kShiftKey);
    EXPECT_NEAR(parameter(kThreshold), 0.1f, 1e-6) << "2000 pixels cover the range";
    // Releasing Shift mid-drag: the value stays, then coarse steps follow.
    move(kKnobX + 200, kKnobY);
    EXPECT_NEAR(parameter(kThreshold), 0.1f, 1e-6);
    move(kKnobX + 220, kKnobY);
    EXPECT_NEAR(parameter(kThreshold), 0.2f, 1e-5);
    // Pressing Shift again: no jump either.
    move(kKnobX + 220, kKnobY, kShiftKey);
    EXPECT_NEAR(parameter(kThreshold), 0.2f, 1e-5);
    move(kKnobX + 240, kKnobY, kShiftKey);
    EXPECT_NEAR(parameter(kThreshold), 0.21f, 1e-5);
    release(kKnobX + 240, kKnobY, kShiftKey);
}

TEST_F(EditorControls, CircularModeDoesNotWrapAcrossTheGap)
{
    setKnobMode(kCircularMode);
    const CPoint start = knobPoint(-45.0);   // near the maximum, right of the gap
    press(start.x, start.y);
    move(start.x, start.y);
    const float nearMaximum = parameter(kThreshold);
    EXPECT_GT(nearMaximum, 0.9f);
    // Across the bottom to the left of the gap: the value must stay at the maximum end.
    const CPoint across = knobPoint(-120.0);
    move(across.x, across.y);
    EXPECT_FLOAT_EQ(parameter(kThreshold), 1.0f);
    release(across.x, across.y);
}

TEST_F(EditorControls, CircularModeFollowsTheAngle)
{
    setKnobMode(kCircularMode);
    const CPoint up = knobPoint(90.0);
    press(up.x, up.y);
    const CPoint left = knobPoint(180.0);
    move(left.x, left.y);
    // 180 degrees is 67.5 degrees clockwise of the minimum at 247.5, over a 315-degree arc.
    EXPECT_NEAR(parameter(kThreshold), 67.5f / 315.0f, 0.01f);
    release(left.x, left.y);
}

TEST_F(EditorControls, AltSwapsLinearAndCircularForOneDrag)
{
    setKnobMode(kCircularMode);
    press(kKnobX, kKnobY, kAltKey);
    move(kKnobX + 40, kKnobY, kAltKey);
    EXPECT_NEAR(parameter(kThreshold), 0.2f, 1e-6) << "linear while Alt was held at the press";
    release(kKnobX + 40, kKnobY);

    setKnobMode(kLinearMode);
    const CPoint up = knobPoint(90.0);
    press(up.x, up.y, kAltKey);
    const CPoint left = knobPoint(180.0);
    move(left.x, left.y, kAltKey);
    EXPECT_NEAR(parameter(kThreshold), 67.5f / 315.0f, 0.01f) << "circular";
    release(left.x, left.y);
}

struct WheelCase {
    uint32_t modifiers;
    float steps;
    float start;
    float expected;
};

TEST_F(EditorControls, AWheelStepMovesAKnobByAFiftiethOrAFineStepWithShift)
{
    const WheelCase cases[] = {
        {0, 1.0f, 0.5f, 0.52f},
        {0, -1.0f, 0.5f, 0.48f},
        {kShiftKey, 1.0f, 0.5f, 0.504f},
        {0, 3.0f, 0.99f, 1.0f},     // limited
        {0, -1.0f, 0.0f, 0.0f},
    };
    for (const WheelCase& c : cases) {
        effect->setParameterAutomated(kThreshold, c.start);
        idle();
        clearHostCalls();
        wheel(kKnobX, kKnobY, c.steps, c.modifiers);
        EXPECT_NEAR(parameter(kThreshold), c.expected, 1e-6) << c.start << " + " << c.steps;
        EXPECT_EQ(countCalls(audioMasterBeginEdit), 0u) << "no bracket around a wheel step";
    }
}

TEST_F(EditorControls, TheHostsWheelMessageReachesTheKnobUnderThePointer)
{
    effect->setParameterAutomated(kThreshold, 0.5f);
    move(kKnobX, kKnobY);
    const intptr_t taken = dispatch(effVendorSpecific, 0x73744341, 0x57686565, nullptr, 1.0f);
    EXPECT_EQ(taken, 1);
    EXPECT_NEAR(parameter(kThreshold), 0.52f, 1e-6);
}

TEST_F(EditorControls, ASliderMovesOnlyWhenItsHandleIsGrabbed)
{
    // The Gain slider, 25, 108, 55, 297, at 0.5: the handle's top is at 108 + 73.
    press(40, 120);   // on the slot, above the handle
    move(40, 110);
    release(40, 110);
    EXPECT_FLOAT_EQ(parameter(kGain), 0.5f);
    EXPECT_EQ(countCalls(audioMasterAutomate), 0u);

    const CRect handle = editor->getSlider(0)->handleRect();
    EXPECT_EQ(handle.top, 108 + 73);
    press(40, handle.top + 20);
    move(40, handle.top + 20 - 73);   // half the handle travel upward
    EXPECT_NEAR(parameter(kGain), 1.0f, 1e-6);
    release(40, handle.top + 20 - 73);
    expectOneBracket(kGain);
}

/// The controls on a window opened at a zoom (the desktop's scale), driven by pointer
/// positions in the window's pixels.
class ZoomedDrag : public EditorFixture, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        platform::DisplayInfo display;
        display.scale = zoom() / 100.0;
        platform::stubSetDisplayInfo(display);
        createEffect();
        ASSERT_TRUE(openWindow());
        idle();
        ASSERT_EQ(window().width(), px(410));
    }
    int32_t zoom() const { return GetParam(); }
    double scale() const { return zoom() / 100.0; }
    /// The window pixel of a position in units.
    int32_t px(double units) const { return static_cast<int32_t>(std::floor(units * scale() + 0.5)); }
};

TEST_P(ZoomedDrag, TheSameDistanceInUnitsGivesTheSameValueAndEveryPixelCounts)
{
    // Linear knob mode: 200 units of travel cover the range whatever the zoom, and a
    // pixel, a fraction of a unit on a zoomed window, moves the value by its share.
    dispatch(effSetEditKnobMode, 0, kLinearMode);
    const int32_t x = px(kKnobX);
    const int32_t y = px(kKnobY);
    press(x, y);
    move(x + px(60), y - px(40));
    EXPECT_NEAR(parameter(kThreshold), 0.5f, 1e-5);
    move(x + px(60) + 1, y - px(40));
    EXPECT_NEAR(parameter(kThreshold), 0.5f + 1.0f / (200.0f * static_cast<float>(scale())), 1e-5);
    release(x + px(60) + 1, y - px(40));

    // The Gain slider: its handle's 146 units of travel cover the range.
    const CRect handle = editor->getSlider(0)->handleRect();
    ASSERT_EQ(handle.top, 108 + 73) << "in units at every zoom";
    const int32_t grab = px(handle.top + 20);
    press(px(40), grab);
    move(px(40), grab - 3);
    EXPECT_NEAR(parameter(kGain), 0.5f + 3.0f / (146.0f * static_cast<float>(scale())), 1e-5);
    move(px(40), grab - px(73));
    EXPECT_NEAR(parameter(kGain), 1.0f, 1e-5);
    release(px(40), grab - px(73));
}

INSTANTIATE_TEST_SUITE_P(Zooms, ZoomedDrag, ::testing::Values(100, 150, 200, 300),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return std::to_string(info.param) + "percent";
                         });

TEST_F(EditorControls, AWindowClosedDuringADragStillEndsTheEdit)
{
    setKnobMode(kLinearMode);
    press(kKnobX, kKnobY);
    move(kKnobX + 20, kKnobY);
    closeWindow();
    expectOneBracket(kThreshold);
}

class ReadoutEntry : public EditorControls {
protected:
    /// Opens the Threshold read-out (74, 191, 124, 202) and types into it.
    void typeIntoThreshold(const std::string& text)
    {
        click(99, 196);
        typeText(text);
        pressKey(platform::Key::kReturn);
    }
};

TEST_F(ReadoutEntry, TypedDecibelsSetTheParameterAndTheReadoutShowsTheFormattedValue)
{
    const char* spellings[] = {"-12", "12", "-12 dB"};   // the range ends at 0: "12" means -12
    for (const char* typed : spellings) {
        effect->setParameterAutomated(kThreshold, 0.0f);
        idle();
        typeIntoThreshold(typed);
        EXPECT_NEAR(effect->getRealValue(kThreshold), -12.0f, 1e-4) << typed;
        EXPECT_STREQ(editor->getReadout(kThreshold)->getText(), "-12.0 dB") << typed;
        EXPECT_NEAR(editor->getKnob(0)->getValue(), parameter(kThreshold), 1e-6) << "the knob follows";
    }
}

TEST_F(ReadoutEntry, TextThatIsNotANumberReadsAsZeroAndIsClamped)
{
    typeIntoThreshold("loud");
    EXPECT_FLOAT_EQ(effect->getRealValue(kThreshold), 0.0f);
    // Gain: -24..24 dB, so 0 sits in the middle; a huge number is clamped.
    click(36, 87);
    typeText("1e30");
    pressKey(platform::Key::kReturn);
    EXPECT_FLOAT_EQ(parameter(kGain), 1.0f);
}

TEST_F(ReadoutEntry, OverLongTextIsCutAndEscapeCancels)
{
    click(99, 196);
    typeText(std::string(400, '7'));
    EXPECT_LE(std::string(editor->getReadout(kThreshold)->getEditText()).size(), CTextEdit::kMaxTextLength);
    pressKey(platform::Key::kEscape);
    EXPECT_FALSE(editor->getReadout(kThreshold)->isEditingText());
    EXPECT_EQ(countCalls(audioMasterAutomate), 0u);
}

TEST_F(ReadoutEntry, KeysPassedByTheHostReachTheReadout)
{
    click(99, 196);
    for (char c : std::string("-30")) {
        VstKeyCode key{c, 0, 0};
        dispatch(effEditKeyDown, key.character, key.virt, nullptr, key.modifier);
    }
    dispatch(effEditKeyDown, 0, VKEY_RETURN, nullptr, 0.0f);
    EXPECT_NEAR(effect->getRealValue(kThreshold), -30.0f, 1e-4);
}

TEST_F(ReadoutEntry, AClickElsewhereCommitsTheTypedValue)
{
    click(99, 196);
    typeText("-40");
    click(200, 60);   // the panel
    EXPECT_NEAR(effect->getRealValue(kThreshold), -40.0f, 1e-4);
}

}  // namespace
}  // namespace editor_test
