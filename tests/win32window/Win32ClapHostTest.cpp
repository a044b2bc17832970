// The built Windows Edgeform.clap's editor on a real display (wine on a private X server).
// This program is a CLAP host: it creates the editor for the "win32" window API, gives it
// an HWND of its own as the parent, runs its message loop and fires the timer the editor
// registered, clicks through the system's queue and reads the window back.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "TestHost.h"
#include "editor/EdgeformLayout.h"
#include "formats/clap/ClapTestHost.h"

namespace {

namespace layout = edgeform::layout;
using clap_test::ClapModule;
using clap_test::ClapTestHost;
using clap_test::OutputEvents;
using clap_test::SentEvent;
using window_test::Bitmap;
using window_test::bitmapResource;
using window_test::dispatchPending;
using window_test::hostFrame;
using window_test::mouseInput;
using window_test::pumpUntil;
using window_test::shownPixel;

constexpr const char* kStereoId = "com.keltplugins.corvel.edgeform";
// The only parameter the click test touches. Its three events must carry this id, and its value is
// read before and after the click.
constexpr clap_id kInId = 1;

// The module is loaded once for the suite, while each test gets a plugin instance and a parent
// window of its own. Tests share nothing but the loaded file, so one that opens the editor need
// not undo it: TearDown does.
class Win32ClapHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() { module = new ClapModule(EDGEFORM_CLAP_PATH); }
    static void TearDownTestSuite()
    {
        delete module;
        module = nullptr;
    }

    void SetUp() override
    {
        // A failed ASSERT here skips the test body but not TearDown, which therefore has to cope
        // with a missing gui, host or container.
        host = std::make_unique<ClapTestHost>(*module, kStereoId);
        gui = host->guiExt();
        ASSERT_NE(gui, nullptr);
        container = CreateWindowExW(0, L"EdgeformTestHost", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 500,
                                    450, hostFrame(), nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(container, nullptr);
    }

    void TearDown() override
    {
        // The editor goes first, while the plugin and the parent window it uses still exist. The
        // instance follows, then the window, and the last dispatch clears leftover messages before
        // the next test.
        if (created)
            gui->destroy(host->plugin);
        host.reset();
        DestroyWindow(container);
        dispatchPending();
    }

    /// Creates the editor and embeds it in the container; answers the child window it made.
    HWND openEditor()
    {
        if (!gui->create(host->plugin, CLAP_WINDOW_API_WIN32, false))
            return nullptr;
        // Set before set_parent is tried, so TearDown also destroys an editor whose parent was
        // refused.
        created = true;
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_WIN32;
        window.win32 = container;
        if (!gui->set_parent(host->plugin, &window))
            return nullptr;
        // The container starts without children, so a child found now is the editor's window. Null
        // means that none was made.
        return GetWindow(container, GW_CHILD);
    }

    /// The host's loop: messages, and the editor's timer, until `condition` holds.
    bool runUntil(const std::function<bool()>& condition)
    {
        // The timers are fired before each check, so a condition on the pixels sees what that turn
        // has drawn.
        return pumpUntil([&] {
            host->fireTimers();
            return condition();
        });
    }

    /// The events the effect has for the host, as a flush between blocks hands them over.
    void collect(OutputEvents& sent) { host->paramsExt()->flush(host->plugin, nullptr, &sent.list); }

    // Looks up the file that ClapModule loaded, by the same path. It takes no reference, so the
    // handle must not be freed.
    static HMODULE clapFile() { return GetModuleHandleA(EDGEFORM_CLAP_PATH); }

    static ClapModule* module;
    std::unique_ptr<ClapTestHost> host;
    const clap_plugin_gui_t* gui = nullptr;
    HWND container = nullptr;
    // True from a successful create until destroy. A test that calls destroy itself must clear it,
    // or TearDown would destroy the editor a second time.
    bool created = false;
};

ClapModule* Win32ClapHost::module = nullptr;

TEST_F(Win32ClapHost, TheEditorOpensInTheHostsWindowDrawsOnItsTimerAndGoesWithDestroy)
{
    uint32_t width = 0;
    uint32_t height = 0;
    // The size is asked before create, so it has to be known without an open editor.
    ASSERT_TRUE(gui->get_size(host->plugin, &width, &height));
    EXPECT_EQ(width, static_cast<uint32_t>(layout::kWindowWidth));
    EXPECT_EQ(height, static_cast<uint32_t>(layout::kWindowHeight));

    const HWND editor = openEditor();
    ASSERT_NE(editor, nullptr) << "set_parent with an HWND made no child window";
    RECT area{};
    GetClientRect(editor, &area);
    EXPECT_EQ(area.right, layout::kWindowWidth);
    EXPECT_EQ(area.bottom, layout::kWindowHeight);
    // One timer must be registered by the time set_parent has returned. Its period is in
    // milliseconds.
    ASSERT_EQ(host->liveTimers.size(), 1u);
    EXPECT_EQ(host->timerPeriods.back(), 30u);

    const Bitmap background = bitmapResource(clapFile(), layout::kBackgroundImage);
    // The sizes are settled first because the loop below reads the image at fixed points that must
    // lie inside it.
    ASSERT_EQ(background.width, layout::kWindowWidth);
    ASSERT_EQ(background.height, layout::kWindowHeight);
    for (const POINT& point : {POINT{140, 200}, POINT{270, 60}, POINT{400, 330}}) {
        EXPECT_TRUE(runUntil([&] { return shownPixel(editor, point.x, point.y) == background.at(point.x, point.y); }))
            << "at " << point.x << ", " << point.y << " the window shows " << std::hex
            << shownPixel(editor, point.x, point.y) << ", the background " << background.at(point.x, point.y);
    }

    // Destroyed here and not in TearDown, so the test can look at what is left of the window and
    // the timer.
    gui->destroy(host->plugin);
    created = false;
    EXPECT_EQ(GetWindow(container, GW_CHILD), nullptr) << "destroy leaves a window behind";
    EXPECT_TRUE(host->liveTimers.empty()) << "destroy leaves its timer registered";
}

TEST_F(Win32ClapHost, AClickOnTheInSwitchReachesTheHostAsOneGesture)
{
    const HWND editor = openEditor();
    ASSERT_NE(editor, nullptr);
    // A value the switch cannot have, so a get_value that answers true without writing fails the
    // check below.
    double value = -1.0;
    ASSERT_TRUE(host->paramsExt()->get_value(host->plugin, kInId, &value));
    // The switch has to start on, since the click is expected to report 0.0.
    ASSERT_EQ(value, 1.0);

    const CRect& button = layout::kInSwitch;
    POINT point{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    // The layout gives editor coordinates, but the cursor is set in screen coordinates.
    ClientToScreen(editor, &point);
    SetCursorPos(point.x, point.y);
    // A condition that holds at once gives the loop one turn, so the move is handled before the
    // button goes down.
    runUntil([] { return true; });
    mouseInput(MOUSEEVENTF_LEFTDOWN);
    mouseInput(MOUSEEVENTF_LEFTUP);
    OutputEvents sent;
    // The same list is handed to each flush, so a gesture spread over several turns is still
    // gathered whole.
    const auto sawEnd = [&] {
        collect(sent);
        return std::any_of(sent.events.begin(), sent.events.end(),
                           [](const SentEvent& e) { return e.type == CLAP_EVENT_PARAM_GESTURE_END; });
    };
    ASSERT_TRUE(runUntil(sawEnd)) << "no gesture reached the host";

    // Exactly three: a value sent on both press and release would make four.
    ASSERT_EQ(sent.events.size(), 3u);
    EXPECT_EQ(sent.events[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(sent.events[1].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ(sent.events[1].value, 0.0);
    EXPECT_EQ(sent.events[2].type, CLAP_EVENT_PARAM_GESTURE_END);
    for (const SentEvent& event : sent.events)
        EXPECT_EQ(event.param, kInId);
    ASSERT_TRUE(host->paramsExt()->get_value(host->plugin, kInId, &value));
    EXPECT_EQ(value, 0.0);
}

TEST_F(Win32ClapHost, AWindowOfAnotherApiOrNoWindowIsRefused)
{
    ASSERT_FALSE(gui->create(host->plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE(gui->create(host->plugin, CLAP_WINDOW_API_WIN32, false));
    created = true;
    clap_window_t foreign{};
    foreign.api = CLAP_WINDOW_API_X11;
    // The handle is a real window, so only the API name can be the ground for refusing it.
    foreign.x11 = reinterpret_cast<uintptr_t>(container);
    EXPECT_FALSE(gui->set_parent(host->plugin, &foreign));
    // The reverse case: the right API name, with the handle left null by the initialiser.
    clap_window_t none{};
    none.api = CLAP_WINDOW_API_WIN32;
    EXPECT_FALSE(gui->set_parent(host->plugin, &none));
    EXPECT_EQ(GetWindow(container, GW_CHILD), nullptr);
    EXPECT_TRUE(host->liveTimers.empty());
}

} // namespace
