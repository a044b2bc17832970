// The window's life: open and close, the mono and stereo arrangements, changes from the
// host, the options button's faces and menu, and the about box.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "EditorFixture.h"
#include "editor/CAboutSplash.h"
#include "editor/CClipLight.h"
#include "editor/CHandleSlider.h"
#include "editor/CMeterOverlay.h"
#include "editor/COptionsButton.h"
#include "editor/CPeakMeter.h"
#include "editor/CPointerKnob.h"
#include "editor/CValueDisplay.h"
#include "effect/EdgeformParameters.h"
#include "platform/stub/StubMessageBox.h"
#include "platform/stub/StubModulePath.h"
#include "platform/stub/StubNativeWindow.h"
#include "sdk/gui/CModalDialog.h"
#include "sdk/gui/CPopupMenuView.h"

namespace editor_test {
namespace {

using namespace edgeform::layout;

// Adds no setup of its own: each test creates the effect itself, so it can act before the first
// open.
class EditorWindow : public EditorFixture {};

TEST_F(EditorWindow, TheRectangleIsKnownBeforeTheFirstOpenAndTheEffectHasAnEditor)
{
    createEffect();
    EXPECT_NE(record()->flags & effFlagsHasEditor, 0);
    // The effect answers by storing a pointer to its own rectangle here, so the test frees
    // nothing.
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 410);
    EXPECT_EQ(rect->bottom - rect->top, 337);
}

TEST_F(EditorWindow, ASecondOpenAnswersFalseAndCreatesNothing)
{
    createEffect();
    ASSERT_TRUE(openWindow());
    // Both counts are taken after the first open, so a refused second open that still added a view
    // or a window would show as a difference.
    const int32_t views = frame().getViewCount();
    const int32_t windows = platform::stubWindowsCreated();
    EXPECT_FALSE(openWindow());
    EXPECT_EQ(frame().getViewCount(), views);
    EXPECT_EQ(platform::stubWindowsCreated(), windows);
    EXPECT_EQ(window().parent(), kParentWindow);
}

TEST_F(EditorWindow, WithoutADisplayOpenAnswersFalseAndTheEffectGoesOn)
{
    createEffect();
    // Makes window creation fail in the stub until it is set back to kOk below.
    platform::stubFailWindows(platform::WindowStatus::kNoDisplay);
    EXPECT_FALSE(openWindow());
    EXPECT_EQ(editor->getFrame(), nullptr);
    // With no frame, idle and audio must still run without touching a window; the same effect then
    // has to open normally once a display is there.
    idle();
    processBlock(0.1f);
    platform::stubFailWindows(platform::WindowStatus::kOk);
    EXPECT_TRUE(openWindow());
}

TEST_F(EditorWindow, AnErrorReportedWhileTheWindowIsOpenIsShownInsideIt)
{
    createEffect();
    // Empties the stub's list of shown messages, so the count of one below comes from this test's
    // first report.
    platform::stubReset();
    effect->reportError(3);
    EXPECT_EQ(platform::stubShownMessages().size(), 1u) << "no window: the platform's box";
    ASSERT_TRUE(openWindow());
    // The same error as before, now with a window: the outside count stays at one and the text
    // moves into a modal view of the frame.
    effect->reportError(3);
    EXPECT_EQ(platform::stubShownMessages().size(), 1u) << "nothing more outside the window";
    auto* dialog = dynamic_cast<CModalDialog*>(frame().getModalView());
    ASSERT_NE(dialog, nullptr);
    // Comparing with the message recorded earlier proves that both routes show the same words.
    EXPECT_EQ(dialog->getText(), platform::stubShownMessages().front().text);
    pressKey(platform::Key::kReturn);
    EXPECT_EQ(frame().getModalView(), nullptr);
}

TEST_F(EditorWindow, OpenAndCloseRepeatedly)
{
    createEffect();
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(openWindow());
        idle();
        closeWindow();
    }
    // A null current window after the last pass shows that closing really ends the stub window and
    // does not just hide it.
    EXPECT_EQ(platform::stubCurrentWindow(), nullptr);
}

TEST_F(EditorWindow, AWindowDrawsTheSameWhileAnotherInstanceSharingItsImagesComesAndGoes)
{
    // Runs at both zooms, because the images are drawn for the zoom in use and each size has to
    // survive the sharing.
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        platform::DisplayInfo display;
        display.scale = scale;
        platform::stubSetDisplayInfo(display);
        // Alone, the only holder of its images.
        createEffect();
        ASSERT_TRUE(openWindow());
        idle();
        // A copy, not a reference: the window that holds these pixels is closed before they are
        // compared.
        const std::vector<uint32_t> alone = window().windowPixels();
        closeWindow();
        destroyEffect();

        // Another instance is made first and opens its window; it closes and goes while
        // this one's window is open, and this one draws the whole window again.
        testing_host::Vst2Face otherFace(&testing_host::ScriptedHost::callback, 2, &makeEdgeformWithEditor);
        // Built by hand because the fixture holds just one effect. After release the record
        // belongs to this test, and the effClose below ends it.
        AEffect* other = otherFace.release();
        other->dispatcher(other, effOpen, 0, 0, nullptr, 0.0f);
        ASSERT_EQ(other->dispatcher(other, effEditOpen, 0, 0, reinterpret_cast<void*>(kParentWindow), 0.0f), 1);
        // Lets the other instance handle its idle and draw before this one is created, so both
        // have used the images.
        other->dispatcher(other, effEditIdle, 0, 0, nullptr, 0.0f);
        createEffect();
        ASSERT_TRUE(openWindow());
        idle();
        other->dispatcher(other, effEditClose, 0, 0, nullptr, 0.0f);
        other->dispatcher(other, effClose, 0, 0, nullptr, 0.0f);
        // Without a full redraw the comparison could pass on pixels drawn before the other
        // instance left.
        frame().redraw();
        idle();
        // Compares inside EXPECT_TRUE so that a failure prints one line and not two lists of 410 *
        // 337 = 138170 pixels, or four times as many at scale 2.
        EXPECT_TRUE(window().windowPixels() == alone) << "the window's pixels changed";
        closeWindow();
        destroyEffect();
    }
    platform::stubSetDisplayInfo(platform::DisplayInfo{});
}

TEST_F(EditorWindow, AHostChangeWhileClosedShowsAtTheNextOpen)
{
    createEffect();
    ASSERT_TRUE(openWindow());
    closeWindow();
    // There is no window to update now, so the next open has to take the value from the effect.
    effect->setParameterAutomated(edgeform::kThreshold, 0.75f);
    ASSERT_TRUE(openWindow());
    EXPECT_FLOAT_EQ(editor->getKnob(0)->getValue(), 0.75f);
    EXPECT_STREQ(editor->getReadout(edgeform::kThreshold)->getText(), "-20.0 dB");
}

TEST_F(EditorWindow, AHostChangeWhileOpenMovesTheControlAndItsReadout)
{
    createEffect();
    ASSERT_TRUE(openWindow());
    // No idle follows: the control's value and its readout text change within this call, and just
    // the drawing waits for a pump.
    effect->setParameterAutomated(edgeform::kGain, 0.75f);
    EXPECT_FLOAT_EQ(editor->getSlider(0)->getValue(), 0.75f);
    EXPECT_STREQ(editor->getReadout(edgeform::kGain)->getText(), "+12.0 dB");
}

// Runs the effect with one connected channel. The window is left closed, so a test can check the
// channel count before opening it.
class MonoEditorWindow : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Set before the effect is created, so the mono name is already in place whenever the
        // effect looks up its module path.
        platform::stubSetModulePath("/plugins/Edgeform Mono.so");
        createEffect(1);
    }
    void TearDown() override
    {
        // The effect is closed first, while its own path still holds. The path is then put back by
        // hand, because the common SetUp does not reset it.
        EditorFixture::TearDown();
        platform::stubSetModulePath("/plugins/Edgeform.so");
    }
};

TEST_F(MonoEditorWindow, OneChannelShowsTheLeftMetersCentredAndNoRightOnes)
{
    ASSERT_EQ(editor->getChannelCount(), 1);
    ASSERT_TRUE(openWindow());
    // Even indexes are the left meters and lights, odd ones the right. The left ones take special
    // mono rectangles in place of their stereo ones.
    EXPECT_EQ(editor->getPeakMeter(0)->getViewSize(), kMonoMeter0);
    EXPECT_EQ(editor->getPeakMeter(2)->getViewSize(), kMonoMeter2);
    EXPECT_EQ(editor->getClipLight(0)->getViewSize(), kMonoClipLight0);
    EXPECT_EQ(editor->getClipLight(2)->getViewSize(), kMonoClipLight2);
    EXPECT_EQ(editor->getOverlay(1)->getViewSize(), kMonoOverlays[1]);
    for (int32_t i : {1, 3}) {
        // The getters still answer for the right-hand controls; they are merely not attached to
        // the frame.
        EXPECT_FALSE(frame().isChild(editor->getPeakMeter(i))) << i;
        EXPECT_FALSE(frame().isChild(editor->getClipLight(i))) << i;
    }
    idle();
    writePng(std::string(EDGEFORM_RENDER_DIR) + "/window-mono");
}

TEST_F(MonoEditorWindow, SwitchingToTwoChannelsWhileOpenBringsTheRightMetersBack)
{
    ASSERT_TRUE(openWindow());
    // Works on the open window: the right controls are attached again and all four meters and
    // lights return to their stereo rectangles, with no close and reopen.
    editor->setChannelCount(2);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(frame().isChild(editor->getPeakMeter(i))) << i;
        EXPECT_EQ(editor->getPeakMeter(i)->getViewSize(), kPeakMeters[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(editor->getClipLight(i)->getViewSize(), kClipLights[static_cast<size_t>(i)]) << i;
    }
    editor->setChannelCount(1);
    EXPECT_FALSE(frame().isChild(editor->getPeakMeter(3)));
}

TEST_F(MonoEditorWindow, ClosingInMonoReleasesTheDetachedControlsOnce)
{
    // Run under AddressSanitizer: a double or a missing release shows there.
    for (int i = 0; i < 3; ++i) {
        // Meters and lights 1 and 3 are outside the frame here, so their release cannot be left to
        // the frame's own closing.
        ASSERT_TRUE(openWindow());
        idle();
        closeWindow();
    }
    ASSERT_TRUE(openWindow());
    // The effect ends with the window open: it is closed first.
}

// Starts each test with a stereo effect whose window is open and drawn. The options button is
// reached by a click at 60, 38 in unzoomed units.
class OptionsButton : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        createEffect();
        ASSERT_TRUE(openWindow());
        idle();
    }
    // Asks the editor each time, so the reference is fresh after the window or the effect has been
    // replaced.
    COptionsButton& button() { return *editor->getOptionsButton(); }

    /// Opens the options menu and chooses entry `index` by clicking it.
    void chooseOption(int32_t index)
    {
        // Both press and release go to the window, and the menu stays open afterwards, waiting for
        // its own events.
        click(60, 38);
        const uint32_t popup = window().topPopup();
        ASSERT_NE(popup, 0u);
        CPopupMenuView* list = frame().getPopup(0);
        ASSERT_NE(list, nullptr);
        platform::WindowEvent event;
        event.x = 30;
        // entryTop is relative to the popup, as event coordinates are; five more units land inside
        // the entry's row.
        event.y = list->entryTop(index) + 5;
        event.button = 1;
        // The pointer moves onto the entry before the button goes down, as a real mouse would.
        event.type = platform::WindowEvent::Type::kMotion;
        popupEvent(popup, event);
        event.type = platform::WindowEvent::Type::kButtonPress;
        popupEvent(popup, event);
        event.type = platform::WindowEvent::Type::kButtonRelease;
        popupEvent(popup, event);
    }

    /// Chooses entry `index` of the Zoom list (0 "Auto", then 100, 150, 200 and 300 %),
    /// which opens as the pointer moves over "Zoom", on a window shown at `scale`.
    void chooseZoom(int32_t index, int32_t scale = 1)
    {
        // Events are in pixels while layout and entry positions are in units, so on a window at
        // 200 % the click goes to 120, 76.
        click(60 * scale, 38 * scale);
        const uint32_t menu = window().topPopup();
        ASSERT_NE(menu, 0u);
        platform::WindowEvent event;
        event.x = 30 * scale;
        event.y = (frame().getPopup(0)->entryTop(10) + 5) * scale;
        event.type = platform::WindowEvent::Type::kMotion;
        popupEvent(menu, event);
        const uint32_t list = window().topPopup();
        // A changed top popup proves the hover opened the list; without this check the events
        // below would go to the options menu.
        ASSERT_NE(list, menu) << "the Zoom list did not open";
        ASSERT_NE(frame().getPopup(1), nullptr);
        // Only y changes: x stays at 30 units, now measured from the list's left edge, and the
        // type is still kMotion for the first event.
        event.y = (frame().getPopup(1)->entryTop(index) + 5) * scale;
        popupEvent(list, event);
        event.button = 1;
        event.type = platform::WindowEvent::Type::kButtonPress;
        popupEvent(list, event);
        event.type = platform::WindowEvent::Type::kButtonRelease;
        popupEvent(list, event);
    }
};

TEST_F(OptionsButton, AZoomChosenInTheMenuResizesTheHostsWindowAtOnceAndIsKept)
{
    // Entry 3 is 200 %, so 410 by 337 becomes 820 by 674, asked of the host exactly once.
    chooseZoom(3);
    idle();
    ASSERT_EQ(host.windowSizes.size(), 1u);
    EXPECT_EQ(host.windowSizes[0], std::make_pair(820, 674));
    EXPECT_EQ(window().width(), 820);
    EXPECT_EQ(window().height(), 674);
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 820);
    EXPECT_TRUE(button().getEntry(10)->submenu->isCheckEntry(3)) << "200%";

    // The next instance opens at the user's choice; "Auto" again leaves the desktop's.
    destroyEffect();
    createEffect();
    ASSERT_TRUE(openWindow());
    idle();
    EXPECT_EQ(window().width(), 820);
    host.windowSizes.clear();
    // The scale argument is 2 because the menu is now shown on a window at 200 %. Auto then
    // follows the stub display, whose default gives 410 by 337.
    chooseZoom(0, 2);
    idle();
    EXPECT_EQ(host.windowSizes, (std::vector<std::pair<int32_t, int32_t>>{{410, 337}}));
    EXPECT_EQ(window().width(), 410);
}

TEST_F(OptionsButton, AHostThatRefusesTheResizeKeepsTheZoomAndTheWindowSaysSo)
{
    // The host still records the request but answers that it did not resize.
    host.resizesWindow = false;
    chooseZoom(2);
    idle();
    // Entry 2 is 150 %: 410 * 1.5 = 615, and 337 * 1.5 = 505.5 is rounded up to 506.
    EXPECT_EQ(host.windowSizes, (std::vector<std::pair<int32_t, int32_t>>{{615, 506}}));
    EXPECT_EQ(window().width(), 410);
    auto* dialog = dynamic_cast<CModalDialog*>(frame().getModalView());
    ASSERT_NE(dialog, nullptr) << "the refusal is told inside the window";
    EXPECT_NE(dialog->getText().find("100 %"), std::string::npos) << dialog->getText();
    EXPECT_TRUE(button().getEntry(10)->submenu->isCheckEntry(0)) << "the menu shows the zoom it has";
}

TEST_F(OptionsButton, AMenuThatWouldReachPastTheScreenOpensInsideItAndStillWorks)
{
    // A screen that ends above the options menu's bottom and left of its Zoom list's
    // right edge (the window at its top-left corner).
    platform::DisplayInfo display;
    display.screenWidth = 240;
    display.screenHeight = 200;
    // Changed after the window has opened, so the menus must read the screen size when they open.
    platform::stubSetDisplayInfo(display);
    click(60, 38);
    const uint32_t menu = window().topPopup();
    ASSERT_NE(menu, 0u);
    const CRect options = frame().getPopup(0)->getArea();
    EXPECT_LE(options.bottom, 200);
    EXPECT_GE(options.top, 0);
    platform::WindowEvent event;
    event.x = 30;
    event.y = frame().getPopup(0)->entryTop(10) + 5;
    event.type = platform::WindowEvent::Type::kMotion;
    popupEvent(menu, event);
    ASSERT_NE(frame().getPopup(1), nullptr);
    const CRect zoom = frame().getPopup(1)->getArea();
    EXPECT_LE(zoom.right, 240);
    EXPECT_LE(zoom.bottom, 200);
    // The moved list answers where it is shown: its "200%" is chosen.
    const uint32_t list = window().topPopup();
    event.y = frame().getPopup(1)->entryTop(3) + 5;
    popupEvent(list, event);
    event.button = 1;
    event.type = platform::WindowEvent::Type::kButtonPress;
    popupEvent(list, event);
    event.type = platform::WindowEvent::Type::kButtonRelease;
    popupEvent(list, event);
    idle();
    // The choice stays ticked although no resize is requested: 820 by 674 cannot fit a screen of
    // 240 by 200, so the window keeps its size.
    EXPECT_TRUE(button().getEntry(10)->submenu->isCheckEntry(3));
    EXPECT_TRUE(host.windowSizes.empty()) << "the largest zoom that fits the screen is the 100 % it has";
    EXPECT_EQ(window().width(), 410);
}

TEST_F(OptionsButton, TheFaceShowsTheEffectStateByPrecedence)
{
    EXPECT_STREQ(button().faceText(), "");
    // The states pile up without being cleared, so each new text proves that its state outranks
    // the earlier ones: disabled over suspended over bypassed.
    editor->bypassChanged(true);
    EXPECT_STREQ(button().faceText(), "Byp");
    editor->suspendedChanged(true);
    EXPECT_STREQ(button().faceText(), "Off");
    editor->engineReady(false);
    EXPECT_STREQ(button().faceText(), "DISABLED");
    idle();
    writePng(std::string(EDGEFORM_RENDER_DIR) + "/window-disabled");
    editor->engineReady(true);
    editor->suspendedChanged(false);
    editor->bypassChanged(false);
    EXPECT_STREQ(button().faceText(), "");
}

TEST_F(OptionsButton, TheHostsBypassAndSuspendReachTheFace)
{
    dispatch(effSetBypass, 0, 1);
    EXPECT_STREQ(button().faceText(), "Byp");
    // Bypass is lifted before the suspend, so the face returns to empty on resume and not to
    // "Byp".
    dispatch(effSetBypass, 0, 0);
    dispatch(effMainsChanged, 0, 0);
    EXPECT_STREQ(button().faceText(), "Off");
    dispatch(effMainsChanged, 0, 1);
    EXPECT_STREQ(button().faceText(), "");
}

TEST_F(OptionsButton, TheMenuHasTheEntriesTheAboutEntryAndTheZoomList)
{
    ASSERT_EQ(button().getNbEntries(), 11);
    EXPECT_EQ(button().getEntry(10)->text, "Zoom");
    ASSERT_NE(button().getEntry(10)->submenu, nullptr);
    EXPECT_TRUE(button().getEntry(10)->submenu->isCheckEntry(0)) << "Auto, the first use's zoom";
    EXPECT_EQ(button().getEntry(0)->text, "Enable 24 bit dithering");
    EXPECT_FALSE(button().getEntry(0)->checked);
    EXPECT_TRUE(button().getEntry(2)->checked) << "Clip Lights Hold Indefinitely";
    EXPECT_TRUE(button().getEntry(6)->checked) << "Show Preset Name Path";
    EXPECT_EQ(button().getEntry(8)->text, "About Tamrel Corvel Edgeform...");
    // Opens the menu so that writePng also saves it, as a second image beside the window's.
    click(60, 38);
    writePng(std::string(EDGEFORM_RENDER_DIR) + "/window-menu");
}

TEST_F(OptionsButton, ChoosingAHoldModeChecksOnlyItAndReachesTheLights)
{
    // Entries 2 to 4 exclude one another, and entry 3 stands for hold mode 1.
    chooseOption(3);
    EXPECT_EQ(window().topPopup(), 0u) << "the menu closed";
    EXPECT_FALSE(button().isCheckEntry(2));
    EXPECT_TRUE(button().isCheckEntry(3));
    EXPECT_FALSE(button().isCheckEntry(4));
    EXPECT_EQ(editor->getClipLight(0)->getHoldMode(), 1);
    chooseOption(3);
    EXPECT_TRUE(button().isCheckEntry(3)) << "choosing the checked entry keeps its mark";
    closeWindow();
    ASSERT_TRUE(openWindow());
    EXPECT_TRUE(button().isCheckEntry(3)) << "kept for the next window";
    // Checks the last light this time, so the kept mode is seen to reach more than the first one
    // after the reopen.
    EXPECT_EQ(editor->getClipLight(3)->getHoldMode(), 1);
}

TEST_F(OptionsButton, TheDitherEntrySwitchesTheEffectsDither)
{
    chooseOption(0);
    EXPECT_TRUE(effect->getDitherMenuState());
    EXPECT_TRUE(button().isCheckEntry(0));
    // Unlike the hold modes, this entry is a toggle: choosing it again turns it off.
    chooseOption(0);
    EXPECT_FALSE(effect->getDitherMenuState());
}

TEST_F(OptionsButton, EscapeAClickOutsideOrALostPointerClosesTheMenuWithoutAChoice)
{
    click(60, 38);
    ASSERT_NE(window().topPopup(), 0u);
    // The key is sent to the window, not to the popup, and still has to close the menu.
    pressKey(platform::Key::kEscape);
    EXPECT_EQ(window().topPopup(), 0u);

    click(60, 38);
    const uint32_t popup = window().topPopup();
    ASSERT_NE(popup, 0u);
    platform::WindowEvent outside;
    outside.type = platform::WindowEvent::Type::kButtonPress;
    // Relative to the popup, so this is 50 pixels left of its edge; the popup receives the press
    // even though it lies outside.
    outside.x = -50;
    outside.y = 300;
    outside.button = 1;
    popupEvent(popup, outside);
    EXPECT_EQ(window().topPopup(), 0u);
    EXPECT_TRUE(button().isCheckEntry(2)) << "nothing chosen";

    // The menu no longer gets the pointer (the user switched to another program).
    click(60, 38);
    const uint32_t again = window().topPopup();
    ASSERT_NE(again, 0u);
    platform::WindowEvent lost;
    lost.type = platform::WindowEvent::Type::kFocusOut;
    popupEvent(again, lost);
    EXPECT_EQ(window().topPopup(), 0u);
    EXPECT_TRUE(button().isCheckEntry(2)) << "nothing chosen";
}

TEST_F(OptionsButton, TheAboutBoxShowsOverTheMiddleIsModalAndHidesOnAClick)
{
    chooseOption(8);
    CAboutSplash* about = button().getAboutBox();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(button().isShowingAbout());
    // The box is 230 high and centred in 337: (337 - 230) / 2 = 53.5, cut to 53, which puts its
    // bottom at 283.
    EXPECT_EQ(about->getViewSize(), CRect(0, 53, 410, 283));
    EXPECT_EQ(about->getVersionRect(), CRect(0, 213, 410, 238));
    EXPECT_EQ(about->getBuildRect(), CRect(0, 238, 410, 253));
    EXPECT_EQ(button().getVersionText(), "Version: 1.3.1 for VST Native");
    // rfind with position 0 tests for a prefix; the rest of the text depends on the build.
    EXPECT_EQ(about->getBuildText().rfind("Built on ", 0), 0u);
    EXPECT_EQ(frame().getModalView(), about);
    idle();
    writePng(std::string(EDGEFORM_RENDER_DIR) + "/window-about");
    // The text band is white on dark blue.
    EXPECT_EQ(pixel(2, 215), 0x081852u);

    // A click on a control under the box reaches the box, not the control.
    const float gain = parameter(edgeform::kGain);
    // This point is inside the box, whose rows run from 53 to 283, and the unchanged gain shows
    // the click went no further.
    click(40, 200);
    EXPECT_FLOAT_EQ(parameter(edgeform::kGain), gain);
    EXPECT_FALSE(button().isShowingAbout());
    EXPECT_EQ(frame().getModalView(), nullptr);
    EXPECT_FALSE(button().isCheckEntry(8));
    // Hiding shrinks the box to one pixel in the corner and keeps the object, so the pointer is
    // still usable here.
    EXPECT_EQ(about->getViewSize(), CRect(0, 0, 1, 1));
}

TEST_F(OptionsButton, AClickOnTheTopLeftPixelAlsoShowsTheAboutBox)
{
    // The hidden box occupies just this pixel, so the click lands on it and shows it without going
    // through the menu.
    click(0, 0);
    CAboutSplash* about = button().getAboutBox();
    EXPECT_EQ(frame().getModalView(), about);
    EXPECT_FALSE(effect->getDitherMenuState());
    click(200, 100);
    EXPECT_EQ(frame().getModalView(), nullptr);
    EXPECT_FALSE(effect->getDitherMenuState()) << "hiding the box chooses no menu entry";
}

}  // namespace
}  // namespace editor_test
