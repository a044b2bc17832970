// Edgeform.vst3's view on a private virtual X server. The test plays the host: it makes
// the view through the controller, gives it a window of its own xcb connection and a frame
// whose run loop it runs itself, and drags a control with XTEST input as a user would,
// reading what the plug-in tells its IComponentHandler.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Vst3TestHost.h"
#include "editor/EdgeformLayout.h"
#include "effect/EdgeformParameters.h"
#include "support/SavedEnvironment.h"
#include "support/ScratchFolder.h"
#include "support/XvfbServer.h"
#include "x11host/XcbHost.h"

namespace {

namespace layout = edgeform::layout;
using vst3_test::Edit;
using vst3_test::PlugFrame;
using vst3_test::Vst3Instance;
using vst3_test::Vst3Module;
using x11host_test::WindowGeometry;
using x11host_test::XcbHost;

constexpr v3_tuid kStereoClass = V3_ID(0x4BAC1418, 0xF78340EC, 0x99E4B5B7, 0xD3EC5E07);
// Hosts know a parameter by the table's stableId, while the layout and the table itself use the
// index kGain. The two must not be mixed up.
constexpr v3_param_id kGainId = edgeform::kEdgeformParameters[edgeform::kGain].stableId;
static_assert(kGainId == 2, "hosts store Gain by this id");
// The editor's turns come from one run-loop timer of this period, in milliseconds.
constexpr uint64_t kEditorTimerMs = 30;

constexpr int kParentX = 40;
constexpr int kParentY = 30;
constexpr int kParentWidth = 480;
constexpr int kParentHeight = 400;

constexpr auto kTimeout = std::chrono::seconds(5);
constexpr auto kPause = std::chrono::milliseconds(2);

// The condition is tested before the clock, so it runs at least once even when the time is up. A
// false result means that 5 seconds passed without it holding.
bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPause);
    }
    return true;
}

size_t openDescriptors()
{
    // Linux lists the process's open descriptors here. The one opened to read the folder is
    // counted as well, but in every call alike, so two counts can be compared.
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return static_cast<size_t>(std::distance(begin(entries), end(entries)));
}

bool has(const std::vector<Edit>& edits, Edit::Kind kind)
{
    return std::any_of(edits.begin(), edits.end(), [&](const Edit& edit) { return edit.kind == kind; });
}

// The display, the folders and the module are shared by the suite; the host connection, parent
// window and plug-in instance are new for each test. A test calls makeView, then attach, and turns
// the run loop through idleUntil. Edits made in the view arrive in the instance's handler.
class Vst3Editor : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new testing_host::XvfbServer;
        if (server->running())
            environment.set("DISPLAY", server->display());
        home = new testing_host::ScratchFolder("edgeform-vst3-editor-");
        environment.set("XDG_DATA_HOME", (home->path / "data").string());
        environment.set("XDG_CONFIG_HOME", (home->path / "config").string());
        // Loaded after the environment is set, so that the plug-in's code finds the private
        // display and folders from the start.
        module = new Vst3Module(EDGEFORM_VST3_MODULE_PATH);
    }

    static void TearDownTestSuite()
    {
        // The module goes first, while its display and folders still exist. The environment is
        // restored last, when nothing needs the private values any more.
        delete module;
        module = nullptr;
        delete server;
        server = nullptr;
        delete home;
        home = nullptr;
        environment.restore();
    }

    void SetUp() override
    {
        // Without a virtual X server the tests are skipped, not failed. TearDown runs even then,
        // which is why it checks the view and the connection before using them.
        if (!server->running())
            GTEST_SKIP() << "the display tests need a virtual X server: " << server->error();
        xhost = std::make_unique<XcbHost>(server->display());
        ASSERT_TRUE(xhost->ok()) << "cannot use " << server->display() << " with the XTEST extension";
        parent = xhost->createWindow(kParentX, kParentY, kParentWidth, kParentHeight);
        plugin = std::make_unique<Vst3Instance>(*module, kStereoClass);
    }

    void TearDown() override
    {
        // A test that fails in mid-drag leaves the button pressed on the shared server, and the
        // next test would start with it held down.
        if (buttonDown)
            pressButton(false);
        // The view came from this instance's controller, so it is released before the instance
        // goes.
        if (view != nullptr)
            release();
        plugin.reset();
        if (xhost) {
            EXPECT_EQ(xhost->takeErrors(), 0) << "X errors on the host's connection";
        }
    }

    /// A new view with the frame set, as hosts make one.
    void makeView()
    {
        // The new view carries one reference, the host's, which release gives back.
        view = plugin->ctrl().create_view(plugin->controller, "editor");
        ASSERT_NE(view, nullptr);
        // The frame has to be set before attach, because it is where the view gets its run loop
        // from.
        ASSERT_EQ(v3_cpp_obj(view)->set_frame(view, frame.pointer()), V3_OK);
    }
    // Returns the result unchecked, so that a test can expect a refusal as well. The window id
    // travels in the pointer itself.
    v3_result attach(xcb_window_t window)
    {
        return v3_cpp_obj(view)->attached(view, reinterpret_cast<void*>(static_cast<uintptr_t>(window)),
                                          V3_VIEW_PLATFORM_TYPE_X11);
    }
    void release()
    {
        // The result is ignored on purpose: this also runs for views whose attach was refused or
        // that were removed already. The count left after the unref must be 0, otherwise something
        // still holds the view.
        v3_cpp_obj(view)->removed(view);
        EXPECT_EQ(v3_cpp_obj_unref(view), 0u) << "the host's reference was the last";
        view = nullptr;
    }

    xcb_window_t editorWindow(xcb_window_t window)
    {
        const std::vector<xcb_window_t> children = xhost->children(window);
        // XCB_NONE stands for a parent with no child, so that back() is not called on an empty
        // list.
        return children.empty() ? XCB_NONE : children.back();
    }
    bool idleUntil(const std::function<bool()>& condition)
    {
        return eventually([&] {
            // One turn of the host's run loop comes before each check. Without it the editor's
            // timer would not fire and nothing awaited could happen.
            frame.run();
            return condition();
        });
    }
    bool drawn(xcb_window_t window)
    {
        const std::vector<uint32_t> pixels = xhost->readPixels(window, layout::kWindowWidth, layout::kWindowHeight);
        // One pixel that differs from the first is enough. A window filled with a single colour
        // counts as not drawn, and so does a failed read that gives no pixels.
        return !pixels.empty() &&
               std::any_of(pixels.begin(), pixels.end(), [&](uint32_t pixel) { return pixel != pixels.front(); });
    }
    void pointAt(int x, int y) { xhost->moveTo(kParentX + x, kParentY + y); }
    void pressButton(bool press)
    {
        xhost->button(press, 1);
        // Remembered so that TearDown can let go of a button still held.
        buttonDown = press;
    }
    double gain() { return plugin->ctrl().get_parameter_normalised(plugin->controller, kGainId); }
    std::vector<Edit>& edits() { return plugin->handler.edits; }

    static testing_host::XvfbServer* server;
    static testing_host::ScratchFolder* home;
    static Vst3Module* module;
    static testing_host::SavedEnvironment environment;

    std::unique_ptr<XcbHost> xhost;
    xcb_window_t parent = XCB_NONE;
    std::unique_ptr<Vst3Instance> plugin;
    PlugFrame frame;
    v3_plugin_view** view = nullptr;
    bool buttonDown = false;
};

testing_host::XvfbServer* Vst3Editor::server = nullptr;
testing_host::ScratchFolder* Vst3Editor::home = nullptr;
Vst3Module* Vst3Editor::module = nullptr;
testing_host::SavedEnvironment Vst3Editor::environment;

TEST_F(Vst3Editor, TheViewEmbedsInX11AtOneSizeAndItsRunLoopTimerDrawsIt)
{
    makeView();
    // In VST3 the value for true is zero, the same as for OK, so these results are compared by
    // name and not used as conditions.
    EXPECT_EQ(v3_cpp_obj(view)->is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_X11), V3_TRUE);
    for (const char* other : {V3_VIEW_PLATFORM_TYPE_HWND, V3_VIEW_PLATFORM_TYPE_NSVIEW, "Wayland"})
        EXPECT_NE(v3_cpp_obj(view)->is_platform_type_supported(view, other), V3_TRUE) << other;
    v3_view_rect rect{};
    ASSERT_EQ(v3_cpp_obj(view)->get_size(view, &rect), V3_OK);
    EXPECT_EQ(rect.right - rect.left, layout::kWindowWidth);
    EXPECT_EQ(rect.bottom - rect.top, layout::kWindowHeight);
    EXPECT_NE(v3_cpp_obj(view)->can_resize(view), V3_TRUE);
    // Asks for 800 by 600. The view must accept the call and rewrite the rectangle to its one
    // size.
    v3_view_rect asked{10, 10, 810, 610};
    ASSERT_EQ(v3_cpp_obj(view)->check_size_constraint(view, &asked), V3_OK);
    EXPECT_EQ(asked.right - asked.left, layout::kWindowWidth);
    EXPECT_EQ(asked.bottom - asked.top, layout::kWindowHeight);

    ASSERT_EQ(attach(parent), V3_OK);
    ASSERT_EQ(xhost->children(parent).size(), 1u);
    const xcb_window_t child = editorWindow(parent);
    WindowGeometry geometry;
    ASSERT_TRUE(xhost->geometry(child, geometry));
    EXPECT_EQ(geometry.width, layout::kWindowWidth);
    EXPECT_EQ(geometry.height, layout::kWindowHeight);
    // Comparing the whole list proves that exactly one timer was registered, with this period.
    EXPECT_EQ(frame.periods, std::vector<uint64_t>{kEditorTimerMs});
    EXPECT_TRUE(idleUntil([&] { return drawn(child); })) << "the run loop's turns drew nothing";
    EXPECT_NE(attach(parent), V3_OK) << "a second attach while attached";

    // Called directly so that the state after removal can be checked while the view still exists.
    // TearDown then releases the view.
    EXPECT_EQ(v3_cpp_obj(view)->removed(view), V3_OK);
    EXPECT_TRUE(frame.timers.empty());
    // The one reference left is the loop's own.
    EXPECT_EQ(frame.loop.references, 1) << "the run loop is let go";
    // The editor's window is destroyed over another connection, so the host may see it go a little
    // later.
    EXPECT_TRUE(eventually([&] { return xhost->children(parent).empty(); }));
}

TEST_F(Vst3Editor, WithoutARunLoopOrARealWindowThereIsNoEditor)
{
    frame.offersRunLoop = false;
    makeView();
    EXPECT_NE(attach(parent), V3_OK);
    EXPECT_TRUE(xhost->children(parent).empty());
    release();

    frame.offersRunLoop = true;
    makeView();
    // An id of the host's that named a window once and names none now.
    const xcb_window_t gone = xhost->createWindow(kParentX, kParentY, kParentWidth, kParentHeight);
    // The id is well formed and comes from the host's own range, so only asking the server can
    // show that no window has it.
    xhost->destroyWindow(gone);
    EXPECT_NE(attach(gone), V3_OK);
    EXPECT_TRUE(frame.timers.empty()) << "a timer for an editor that did not open";
    // Here the window is real and only the platform type is wrong.
    EXPECT_NE(v3_cpp_obj(view)->attached(view, reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                                         V3_VIEW_PLATFORM_TYPE_HWND),
              V3_OK);
    EXPECT_NE(v3_cpp_obj(view)->attached(view, nullptr, V3_VIEW_PLATFORM_TYPE_X11), V3_OK);
    // The refusals leave the view to be attached where the window is real.
    EXPECT_EQ(attach(parent), V3_OK);
    EXPECT_EQ(xhost->children(parent).size(), 1u);
    // A single timer shows that the three refused attempts on this view left none running.
    EXPECT_EQ(frame.timers.size(), 1u);
}

TEST_F(Vst3Editor, AGainDragReachesTheHostAsBeginPerformAndEndEdit)
{
    ASSERT_TRUE(plugin->start(48000.0, 64));
    makeView();
    ASSERT_EQ(attach(parent), V3_OK);
    const xcb_window_t child = editorWindow(parent);
    // Input waits until the editor has drawn, so that the drag meets a working window.
    ASSERT_TRUE(idleUntil([&] { return drawn(child); }));
    edits().clear();
    const double start = gain();
    ASSERT_DOUBLE_EQ(start, 0.5);

    // Grabbed at the handle's centre; the handle travels the slider's height less its own.
    const CRect slider = layout::kSliders[0];
    ASSERT_EQ(layout::kSliderParameters[0], edgeform::kGain);
    const int travel = slider.height() - layout::kHandleHeight;
    // A normalised value of 1 puts the handle at the top, so its distance from there is (1 -
    // value) * travel. At 0.5 with a travel of 120 the handle's top lies 60 below the slider's.
    const int handleTop = slider.top + static_cast<int>((1.0 - start) * travel);
    const int x = (slider.left + slider.right) / 2;
    const int y = handleTop + layout::kHandleHeight / 2;
    pointAt(x, y);
    pressButton(true);
    ASSERT_TRUE(idleUntil([&] { return has(edits(), Edit::kBegin); })) << "no edit began";
    constexpr int kRise = 30;
    for (int step = 1; step <= 3; ++step) {
        pointAt(x, y - step * kRise / 3);
        // Asks for one pixel less than the pointer moved, which allows for rounding: after the
        // first 10 pixels, Gain must have risen by at least 9 / travel.
        ASSERT_TRUE(idleUntil([&] { return gain() >= start + static_cast<double>(step * kRise / 3 - 1) / travel; }))
            << "step " << step << ": Gain is " << gain();
    }
    pressButton(false);
    ASSERT_TRUE(idleUntil([&] { return has(edits(), Edit::kEnd); })) << "the edit did not end";

    const double end = gain();
    // Within one pixel of the full rise. With a travel of 120, 30 pixels take Gain from 0.5 to
    // 0.75, give or take 0.0083.
    EXPECT_NEAR(end, start + static_cast<double>(kRise) / travel, 1.0 / travel);
    ASSERT_GE(edits().size(), 3u);
    EXPECT_EQ(edits().front().kind, Edit::kBegin);
    EXPECT_EQ(edits().back().kind, Edit::kEnd);
    double previous = start;
    for (size_t i = 0; i < edits().size(); ++i) {
        const Edit& edit = edits()[i];
        EXPECT_EQ(edit.id, kGainId) << "edit " << i;
        // Begin and end are checked for their parameter id only. The edits between them must all
        // be performs with strictly rising values.
        if (i == 0 || i + 1 == edits().size())
            continue;
        ASSERT_EQ(edit.kind, Edit::kPerform) << "edit " << i;
        EXPECT_GT(edit.value, previous) << "edit " << i;
        previous = edit.value;
    }
    // The last edit before the end is the final value the host heard, and it must agree with what
    // the controller now reports, at float precision.
    EXPECT_FLOAT_EQ(static_cast<float>(edits()[edits().size() - 2].value), static_cast<float>(end));

    // Control-click returns the slider to its default: the host hears that as well.
    edits().clear();
    // The handle has moved, so its place is worked out again from the value. At 0.75 with a travel
    // of 120 its top is 30 below the slider's.
    const int handleNow = slider.top + static_cast<int>((1.0 - end) * travel);
    pointAt(x, handleNow + layout::kHandleHeight / 2);
    const xcb_keycode_t control = xhost->keycodeOf(XK_Control_L);
    // Control goes down before the button and up after it, so the click falls entirely within the
    // key press. The run loop is turned only afterwards, and the editor then meets the events in
    // that order.
    xhost->key(true, control);
    pressButton(true);
    pressButton(false);
    xhost->key(false, control);
    ASSERT_TRUE(idleUntil([&] { return gain() == 0.5; })) << "Gain is " << gain();
    ASSERT_TRUE(idleUntil([&] { return has(edits(), Edit::kPerform); }));
    // Searched from the back, because an end edit may follow the last perform. The wait above
    // guarantees that there is one to find.
    const auto last =
        std::find_if(edits().rbegin(), edits().rend(), [](const Edit& e) { return e.kind == Edit::kPerform; });
    EXPECT_EQ(last->id, kGainId);
    EXPECT_EQ(last->value, 0.5);
}

TEST_F(Vst3Editor, AHundredViewCyclesLeaveNoWindowNoTimerAndNoConnection)
{
    // One full cycle runs before the count, so that whatever the first view opens once and keeps
    // is part of the baseline and does not look like a leak.
    makeView();
    ASSERT_EQ(attach(parent), V3_OK);
    release();
    ASSERT_TRUE(eventually([&] { return xhost->children(parent).empty(); }));
    const size_t descriptors = openDescriptors();

    for (int cycle = 0; cycle < 100; ++cycle) {
        makeView();
        ASSERT_EQ(attach(parent), V3_OK) << "cycle " << cycle;
        ASSERT_EQ(frame.timers.size(), 1u) << "cycle " << cycle;
        // Two turns let the editor work for a moment, so that each cycle tears down a view that
        // has run.
        frame.run();
        frame.run();
        release();
        ASSERT_TRUE(frame.timers.empty()) << "cycle " << cycle << ": the timer outlived the view";
        // Waiting here keeps an old window from lingering into the next cycle.
        ASSERT_TRUE(eventually([&] { return xhost->children(parent).empty(); })) << "cycle " << cycle;
    }
    // The counts must match exactly. A single descriptor lost per view would show up as 100 more.
    EXPECT_EQ(openDescriptors(), descriptors) << "descriptors left open";
    // Loop and frame are back to their own single reference, so none of the views kept a hold on
    // the host's objects.
    EXPECT_EQ(frame.loop.references, 1);
    EXPECT_EQ(frame.frame.references, 1);
}

} // namespace
