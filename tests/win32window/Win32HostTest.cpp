// The built Windows module's editor on a real display (wine on a private X server). This
// program is the host: it loads Edgeform.dll through its entry point, opens the editor in
// a window of its own, dispatches messages and calls idle as a host's loop does, drives
// the controls with input through the system's queue, and reads the window back.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editor/EdgeformLayout.h"
#include "effect/EdgeformParameters.h"
#include "formats/vst2/AEffEditor.h"
#include "support/HostRequests.h"
#include "support/ScriptedHost.h"
#include "TestHost.h"
#include "win32/LoadedLibrary.h"

namespace {

namespace layout = edgeform::layout;
using edgeform::kGain;
using edgeform::kIn;
using testing_host::EditCall;
using testing_host::ScriptedHost;

using window_test::bitmapResource;
using window_test::Bitmap;
using window_test::dispatchPending;
using window_test::hostFrame;
using window_test::mouseInput;
using window_test::pumpUntil;
using window_test::shownPixel;

// Plays the host for one effect at a time: the module is loaded once for the suite, and each test
// gets its own effect and a child window in the shared host frame. Commands go in through the
// effect's dispatcher; mouse input goes through the system's queue and takes effect while
// idleUntil dispatches messages and calls idle. The outcome is read from parameter values, from
// the edit calls recorded in `host` and from the pixels on screen. A test that closes the editor
// itself must clear `editorOpen`, or TearDown closes it a second time.
class Win32Host : public ::testing::Test {
protected:
    static void SetUpTestSuite() { module = new testing_host::LoadedLibrary(EDGEFORM_MODULE_PATH); }
    // Runs after the last test has finished its effect. The effects' code lives in the DLL, so
    // unloading it any earlier would leave their function pointers dangling.
    static void TearDownTestSuite()
    {
        delete module;
        module = nullptr;
    }

    void SetUp() override
    {
        container = makeContainer();
        ASSERT_NE(container, nullptr);
        effect = testing_host::startEffect(*module);
        ASSERT_NE(effect, nullptr);
        // Drops anything recorded while the effect started, so expectOneEdit judges only the
        // test's own calls.
        host.editCalls.clear();
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp failed, so there may be no effect. Otherwise
        // the order is editor, processing, effect, and the container goes last because the
        // editor's window is its child.
        if (effect != nullptr) {
            if (editorOpen) {
                dispatch(effEditClose);
            }
            dispatch(effMainsChanged, 0, 0);
            testing_host::finishEffect(effect);
        }
        DestroyWindow(container);
        dispatchPending();
    }

    /// The window the host gives the editor: a child of its frame, as hosts do.
    static HWND makeContainer()
    {
        // The window class is registered inside hostFrame(). As an argument it is evaluated before
        // the call is made, so the class exists by the time this child needs it, even in the first
        // test.
        return CreateWindowExW(0, L"EdgeformTestHost", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 500, 450,
                               hostFrame(), nullptr, GetModuleHandleW(nullptr), nullptr);
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    float parameter(int32_t index) { return effect->getParameter(effect, index); }

    /// Opens the editor in the host's window and answers the child window it made there.
    HWND openEditor()
    {
        // On any other answer `editorOpen` stays false, so TearDown does not close an editor that
        // never opened.
        if (dispatch(effEditOpen, 0, 0, container) != 1) {
            return nullptr;
        }
        editorOpen = true;
        return GetWindow(container, GW_CHILD);
    }

    // Each round dispatches the waiting messages, calls idle and only then tests the condition, so
    // the condition sees what both have done. Answers false once pumpUntil's time limit has
    // passed.
    bool idleUntil(const std::function<bool()>& condition)
    {
        return pumpUntil([&] {
            dispatch(effEditIdle);
            return condition();
        });
    }

    // Takes client coordinates of the editor and moves the real cursor there. The editor learns of
    // the move only when messages are next dispatched, so a wait has to follow.
    void pointAt(HWND editor, int32_t x, int32_t y)
    {
        POINT point{x, y};
        ClientToScreen(editor, &point);
        SetCursorPos(point.x, point.y);
    }

    bool sawCall(int32_t opcode, int32_t index) const
    {
        return std::any_of(host.editCalls.begin(), host.editCalls.end(),
                           [&](const EditCall& call) { return call.opcode == opcode && call.index == index; });
    }

    /// The host saw one edit of `index`: begin, at least one automate, end, in that order,
    /// and nothing about any other parameter.
    void expectOneEdit(int32_t index)
    {
        // Asserted first because front() and back() need a non-empty list. Of five calls, for
        // example, 0 must be the begin, 4 the end, and 1 to 3 automation.
        ASSERT_GE(host.editCalls.size(), 3u);
        EXPECT_EQ(host.editCalls.front().opcode, audioMasterBeginEdit);
        EXPECT_EQ(host.editCalls.back().opcode, audioMasterEndEdit);
        for (size_t i = 0; i < host.editCalls.size(); ++i) {
            EXPECT_EQ(host.editCalls[i].index, index) << "call " << i;
            if (i > 0 && i + 1 < host.editCalls.size()) {
                EXPECT_EQ(host.editCalls[i].opcode, audioMasterAutomate) << "call " << i;
            }
        }
    }

    static testing_host::LoadedLibrary* module;
    ScriptedHost host;
    AEffect* effect = nullptr;
    HWND container = nullptr;
    bool editorOpen = false;
};

testing_host::LoadedLibrary* Win32Host::module = nullptr;

TEST_F(Win32Host, TheEditorOpensAtItsSizeAndShowsTheBackgroundAwayFromTheControls)
{
    ERect* rect = nullptr;
    // The editor answers with a pointer to a rectangle of its own, so the test must not free it.
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, layout::kWindowWidth);
    EXPECT_EQ(rect->bottom - rect->top, layout::kWindowHeight);

    const HWND editor = openEditor();
    ASSERT_NE(editor, nullptr) << "effEditOpen did not open the editor";
    RECT area{};
    GetClientRect(editor, &area);
    EXPECT_EQ(area.right, layout::kWindowWidth);
    EXPECT_EQ(area.bottom, layout::kWindowHeight);

    // The expected colours come from the module's own resource. The image is as large as the
    // window, so a client coordinate is also the bitmap coordinate.
    const Bitmap background = bitmapResource(module->module(), layout::kBackgroundImage);
    ASSERT_EQ(background.width, layout::kWindowWidth);
    ASSERT_EQ(background.height, layout::kWindowHeight);
    // Points of the panel that no control covers.
    const POINT points[] = {{140, 200}, {270, 60}, {400, 330}};
    for (const POINT& point : points) {
        // Painting arrives through messages, so the pixel is polled until it matches and not read
        // just once.
        EXPECT_TRUE(idleUntil([&] { return shownPixel(editor, point.x, point.y) == background.at(point.x, point.y); }))
            << "at " << point.x << ", " << point.y << " the window shows " << std::hex
            << shownPixel(editor, point.x, point.y) << ", the background " << background.at(point.x, point.y);
    }

    dispatch(effEditClose);
    editorOpen = false;
    EXPECT_EQ(GetWindow(container, GW_CHILD), nullptr) << "closing leaves no window behind";
}

TEST_F(Win32Host, OpeningAndClosingAgainAndAgainLeavesNoWindowOrClassBehind)
{
    for (int cycle = 0; cycle < 25; ++cycle) {
        const HWND editor = openEditor();
        ASSERT_NE(editor, nullptr) << "cycle " << cycle;
        wchar_t className[256] = {};
        // The name is read while the window lives; after the close there is no window left to ask.
        ASSERT_GT(GetClassNameW(editor, className, 256), 0);
        dispatch(effEditIdle);
        dispatch(effEditClose);
        editorOpen = false;
        dispatchPending();
        ASSERT_EQ(GetWindow(container, GW_CHILD), nullptr) << "cycle " << cycle;
        WNDCLASSEXW info{};
        info.cbSize = sizeof info;
        // A class left registered would keep pointing to a window procedure inside the DLL, even
        // after the DLL is unloaded.
        EXPECT_FALSE(GetClassInfoExW(module->module(), className, &info))
            << "the window class outlives the last window (cycle " << cycle << ")";
    }
}

// The host closes its window first and tells the editor afterwards (or never): the
// editor's window went with it, and the effect carries on.
TEST_F(Win32Host, TheHostDestroyingItsWindowUnderTheOpenEditorIsSurvived)
{
    const HWND editor = openEditor();
    ASSERT_NE(editor, nullptr);
    dispatch(effEditIdle);
    DestroyWindow(container);
    // Cleared at once, so TearDown does not use the dead handle if an assertion ends the test
    // early.
    container = nullptr;
    // Windows destroys child windows together with their parent, so the editor's handle is already
    // dead here, before the effect has been told to close.
    EXPECT_FALSE(IsWindow(editor));
    for (int i = 0; i < 3; ++i) {
        dispatch(effEditIdle);
    }
    dispatch(effEditClose);
    editorOpen = false;
    container = makeContainer();
    ASSERT_NE(container, nullptr);
    // This sets `editorOpen` again and leaves the second editor for TearDown to close.
    EXPECT_NE(openEditor(), nullptr) << "the editor opens again in a new window";
}

TEST_F(Win32Host, DraggingTheGainHandleUpRaisesGainInsideOneEdit)
{
    const HWND editor = openEditor();
    ASSERT_NE(editor, nullptr);
    const float start = parameter(kGain);
    // Grabbed at the handle's centre; the handle travels the slider's height less its own.
    const CRect slider = layout::kSliders[0];
    const int32_t travel = slider.height() - layout::kHandleHeight;
    // The value 1 is at the top. With a value of 0.25 and a travel of 200, the handle's top lies
    // 150 pixels below the slider's.
    const int32_t handleTop = slider.top + static_cast<int32_t>((1.0f - start) * static_cast<float>(travel));
    const int32_t x = (slider.left + slider.right) / 2;
    const int32_t y = handleTop + layout::kHandleHeight / 2;
    constexpr int32_t kRise = 30;
    pointAt(editor, x, y);
    // The condition holds at once, so this is a single round of messages and idle: the move is
    // delivered before the button goes down.
    idleUntil([] { return true; });
    mouseInput(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(idleUntil([&] { return sawCall(audioMasterBeginEdit, kGain); }));
    for (int32_t step = 1; step <= 3; ++step) {
        pointAt(editor, x, y - step * kRise / 3);
        EXPECT_TRUE(idleUntil([&] {
            // The steps end 10, 20 and 30 pixels above the start, and each may fall one pixel
            // short: the second needs a rise of 19 / travel. The start value must leave 30 pixels
            // of travel above the handle.
            return parameter(kGain) >= start + static_cast<float>(step * kRise / 3 - 1) / static_cast<float>(travel);
        })) << step
            << ": Gain is " << parameter(kGain);
    }
    mouseInput(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(idleUntil([&] { return sawCall(audioMasterEndEdit, kGain); }));
    // The tolerance is a pixel and a half, which leaves room for the handle's position having been
    // cut to whole pixels above.
    EXPECT_NEAR(parameter(kGain), start + static_cast<float>(kRise) / static_cast<float>(travel),
                1.5f / static_cast<float>(travel));
    expectOneEdit(kGain);
}

TEST_F(Win32Host, TheInSwitchTurnsOffOnAClickAndShowsItsOffFrame)
{
    const HWND editor = openEditor();
    ASSERT_NE(editor, nullptr);
    // The test relies on starting switched on: it looks for the on frame first, and the click must
    // then turn the switch off.
    ASSERT_FLOAT_EQ(parameter(kIn), 1.0f);
    const CRect& button = layout::kInSwitch;

    // The switch's image holds its frames stacked: off at the top, on two frames down.
    const Bitmap frames = bitmapResource(module->module(), layout::kInSwitchImage);
    const int32_t frameHeight = button.height();
    ASSERT_EQ(frames.width, button.width());
    ASSERT_GE(frames.height, 3 * frameHeight);
    // Finds the first pixel, row by row, that differs between the off and the on frame, since one
    // that is the same in both could not tell them apart. With frames 20 high, row 5 is compared
    // with row 45. A negative x means none found yet and also ends both loops.
    POINT probe{-1, -1};
    for (int32_t y = 0; y < frameHeight && probe.x < 0; ++y) {
        for (int32_t x = 0; x < frames.width && probe.x < 0; ++x) {
            if (frames.at(x, y) != frames.at(x, y + 2 * frameHeight)) {
                probe = {x, y};
            }
        }
    }
    ASSERT_GE(probe.x, 0) << "the off and on frames look the same";
    const auto shownAtProbe = [&] { return shownPixel(editor, button.left + probe.x, button.top + probe.y); };
    EXPECT_TRUE(idleUntil([&] { return shownAtProbe() == frames.at(probe.x, probe.y + 2 * frameHeight); }))
        << "the on frame is not shown";

    pointAt(editor, (button.left + button.right) / 2, (button.top + button.bottom) / 2);
    mouseInput(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(idleUntil([&] { return sawCall(audioMasterBeginEdit, kIn); }));
    // The press only begins the edit; the value changes on release.
    EXPECT_FLOAT_EQ(parameter(kIn), 1.0f) << "still on while the button is held";
    mouseInput(MOUSEEVENTF_LEFTUP);
    // Waits for the end of the edit as well as the new value, because expectOneEdit requires the
    // end to be the last call recorded.
    ASSERT_TRUE(idleUntil([&] { return parameter(kIn) == 0.0f && sawCall(audioMasterEndEdit, kIn); }));
    expectOneEdit(kIn);
    EXPECT_TRUE(idleUntil([&] { return shownAtProbe() == frames.at(probe.x, probe.y); }))
        << "the off frame is not shown: " << std::hex << shownAtProbe();
}

} // namespace
