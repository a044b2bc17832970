// The built Windows Edgeform.vst3's view on a real display (wine on a private X server).
// This program is a VST3 host: it makes the view for the "HWND" platform type, gives it an
// HWND of its own as the parent and a frame without a run loop (Windows hosts have none),
// runs its message loop, clicks through the system's queue and reads the window back.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "TestHost.h"
#include "editor/EdgeformLayout.h"
#include "formats/vst3/Vst3TestHost.h"

namespace {

namespace layout = edgeform::layout;
using vst3_test::Edit;
using vst3_test::PlugFrame;
using vst3_test::Vst3Instance;
using vst3_test::Vst3Module;
using window_test::Bitmap;
using window_test::bitmapResource;
using window_test::dispatchPending;
using window_test::hostFrame;
using window_test::mouseInput;
using window_test::pumpUntil;
using window_test::shownPixel;

constexpr v3_tuid kStereoClass = V3_ID(0x4BAC1418, 0xF78340EC, 0x99E4B5B7, 0xD3EC5E07);
constexpr v3_param_id kInId = 1;

// Each test gets a plugin instance and one view of it, not yet attached. Tests attach it
// themselves, with the right or the wrong kind of parent, and TearDown removes and releases it in
// either case.
class Win32Vst3Host : public ::testing::Test {
protected:
    static void SetUpTestSuite() { module = new Vst3Module(EDGEFORM_VST3_MODULE_PATH); }
    static void TearDownTestSuite()
    {
        delete module;
        module = nullptr;
    }

    void SetUp() override
    {
        plugin = std::make_unique<Vst3Instance>(*module, kStereoClass);
        // Set before the frame is handed to the view, so the view cannot find a run loop when it
        // asks for one.
        frame.offersRunLoop = false;
        view = plugin->ctrl().create_view(plugin->controller, "editor");
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(v3_cpp_obj(view)->set_frame(view, frame.pointer()), V3_OK);
        container = CreateWindowExW(0, L"EdgeformTestHost", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 500,
                                    450, hostFrame(), nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(container, nullptr);
    }

    void TearDown() override
    {
        if (view != nullptr) {
            // Sent whether or not the view is attached, and again after a test that already sent
            // it, so its answer is not checked here.
            v3_cpp_obj(view)->removed(view);
            // The fixture holds the last reference, so releasing it must leave none. A higher
            // count means something kept the view alive. The view goes before the instance whose
            // controller made it.
            EXPECT_EQ(v3_cpp_obj_unref(view), 0u);
        }
        plugin.reset();
        DestroyWindow(container);
        dispatchPending();
    }

    // Parent and type are passed separately so that a test can pair a good one with a bad one.
    v3_result attach(void* parent, const char* type) { return v3_cpp_obj(view)->attached(view, parent, type); }

    // Takes no reference: the handle is good only as long as the suite's module stays loaded.
    static HMODULE vst3File() { return GetModuleHandleA(EDGEFORM_VST3_MODULE_PATH); }

    static Vst3Module* module;
    std::unique_ptr<Vst3Instance> plugin;
    // The view is given a pointer to this object. It stays valid because TearDown releases the
    // view before the fixture's members go.
    PlugFrame frame;
    v3_plugin_view** view = nullptr;
    HWND container = nullptr;
};

Vst3Module* Win32Vst3Host::module = nullptr;

TEST_F(Win32Vst3Host, TheViewOpensInTheHostsWindowDrawsOnItsOwnTimerAndGoesWithRemoved)
{
    EXPECT_EQ(v3_cpp_obj(view)->is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_HWND), V3_TRUE);
    // Anything but V3_TRUE counts as a no, so the test does not depend on which refusal code is
    // used.
    EXPECT_NE(v3_cpp_obj(view)->is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_X11), V3_TRUE);
    v3_view_rect rect{};
    ASSERT_EQ(v3_cpp_obj(view)->get_size(view, &rect), V3_OK);
    EXPECT_EQ(rect.right - rect.left, layout::kWindowWidth);
    EXPECT_EQ(rect.bottom - rect.top, layout::kWindowHeight);

    ASSERT_EQ(attach(container, V3_VIEW_PLATFORM_TYPE_HWND), V3_OK);
    const HWND editor = GetWindow(container, GW_CHILD);
    ASSERT_NE(editor, nullptr) << "attached with an HWND made no child window";
    RECT area{};
    GetClientRect(editor, &area);
    EXPECT_EQ(area.right, layout::kWindowWidth);
    EXPECT_EQ(area.bottom, layout::kWindowHeight);

    // Only the host's message loop runs: the view's turns come from its own timer.
    const Bitmap background = bitmapResource(vst3File(), layout::kBackgroundImage);
    // The image has to be as wide as the window for the same point to mean the same pixel in both.
    ASSERT_EQ(background.width, layout::kWindowWidth);
    for (const POINT& point : {POINT{140, 200}, POINT{270, 60}, POINT{400, 330}}) {
        EXPECT_TRUE(pumpUntil([&] { return shownPixel(editor, point.x, point.y) == background.at(point.x, point.y); }))
            << "at " << point.x << ", " << point.y << " the window shows " << std::hex
            << shownPixel(editor, point.x, point.y) << ", the background " << background.at(point.x, point.y);
    }

    // Removed by hand so that the empty container can be checked. TearDown will call removed once
    // more on this view.
    EXPECT_EQ(v3_cpp_obj(view)->removed(view), V3_OK);
    EXPECT_EQ(GetWindow(container, GW_CHILD), nullptr) << "removed leaves a window behind";
}

TEST_F(Win32Vst3Host, AClickOnTheInSwitchReachesTheHostAsBeginPerformAndEndEdit)
{
    ASSERT_EQ(attach(container, V3_VIEW_PLATFORM_TYPE_HWND), V3_OK);
    const HWND editor = GetWindow(container, GW_CHILD);
    ASSERT_NE(editor, nullptr);
    // The switch must start on for the click to report 0.0.
    ASSERT_EQ(plugin->ctrl().get_parameter_normalised(plugin->controller, kInId), 1.0);

    const CRect& button = layout::kInSwitch;
    POINT point{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    ClientToScreen(editor, &point);
    SetCursorPos(point.x, point.y);
    // One turn of the loop lets the move arrive ahead of the press.
    pumpUntil([] { return true; });
    mouseInput(MOUSEEVENTF_LEFTDOWN);
    mouseInput(MOUSEEVENTF_LEFTUP);
    // A reference to the handler's own list, so edits that arrive while messages are pumped show
    // up in it.
    std::vector<Edit>& edits = plugin->handler.edits;
    ASSERT_TRUE(pumpUntil([&] {
        return std::any_of(edits.begin(), edits.end(), [](const Edit& e) { return e.kind == Edit::kEnd; });
    })) << "no edit reached the host";

    // One click is one edit with a single value. A second perform, or a second begin, would change
    // the count.
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].kind, Edit::kBegin);
    EXPECT_EQ(edits[1].kind, Edit::kPerform);
    EXPECT_EQ(edits[1].value, 0.0);
    EXPECT_EQ(edits[2].kind, Edit::kEnd);
    for (const Edit& edit : edits)
        EXPECT_EQ(edit.id, kInId);
    // The controller must hold the new value itself, besides having told the host about it.
    EXPECT_EQ(plugin->ctrl().get_parameter_normalised(plugin->controller, kInId), 0.0);
}

TEST_F(Win32Vst3Host, AWindowOfAnotherTypeOrNoWindowIsRefused)
{
    // A real window with the wrong type, then the right type with no window, so each refusal has
    // just one cause.
    EXPECT_NE(attach(container, V3_VIEW_PLATFORM_TYPE_X11), V3_OK);
    EXPECT_NE(attach(nullptr, V3_VIEW_PLATFORM_TYPE_HWND), V3_OK);
    EXPECT_EQ(GetWindow(container, GW_CHILD), nullptr);
    // A refused attach must not leave the view half attached, or this one would fail.
    EXPECT_EQ(attach(container, V3_VIEW_PLATFORM_TYPE_HWND), V3_OK) << "the refusals leave the view usable";
}

} // namespace
