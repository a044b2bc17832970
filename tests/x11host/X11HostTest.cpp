// The built module's editor on a private virtual X server. The test plays the host: it
// makes the parent window with its own xcb connection, loads Edgeform.so through its entry
// point, drives the controls with XTEST input as a user would, and reads the window back
// to compare it with the stub backend's render of the same values.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/PresetFileWriter.h"
#include "StubRender.h"
#include "XcbHost.h"
#include "editor/CEdgeformEditor.h"
#include "effect/EdgeformParameters.h"
#include "integration/LoadedModule.h"
#include "platform/stub/StubNativeWindow.h"
#include "platform/stub/StubUserFolders.h"
#include "presets/CMenuButton.h"
#include "sdk/gui/CPopupMenuView.h"
#include "support/SavedEnvironment.h"
#include "support/ScratchFolder.h"
#include "support/ScriptedHost.h"
#include "support/XvfbServer.h"

namespace x11host_test {
namespace {

namespace layout = edgeform::layout;
using edgeform::kDeadBand;
using edgeform::kGain;
using edgeform::kIn;
using edgeform::kThreshold;
using testing_host::EditCall;
using testing_host::ScriptedHost;

// The host's window on the root (no window manager moves it), larger than the editor.
constexpr int kParentX = 40;
constexpr int kParentY = 30;
constexpr int kParentWidth = 480;
constexpr int kParentHeight = 400;

// Keysyms typed into a read-out (X11/keysymdef.h).
constexpr xcb_keysym_t kKeysymMinus = 0x2d;
constexpr xcb_keysym_t kKeysymOne = 0x31;
constexpr xcb_keysym_t kKeysymTwo = 0x32;
constexpr xcb_keysym_t kKeysymReturn = 0xff0d;
constexpr xcb_keysym_t kKeysymEscape = 0xff1b;

// The preset bar's buttons, by a point inside each.
constexpr int kCompareX = 23;
constexpr int kCompareY = 12;
constexpr int kLoadX = 63;
constexpr int kLoadY = 12;
constexpr int kBarButtonBottom = 19;

// Rows of a menu window: a margin above the first entry and below the last.
constexpr int kMenuMargin = 2;
constexpr int kMenuRow = CPopupMenuView::kRowHeight;
constexpr int kMenuSeparator = CPopupMenuView::kSeparatorHeight;
// Far enough right of a menu's left edge to be inside its rows.
constexpr int kMenuTextX = 30;

// The editor's requests travel on its own connection and its events reach it only when
// it idles: every wait pumps idle with a short pause, up to this long.
constexpr auto kTimeout = std::chrono::seconds(5);
constexpr auto kPause = std::chrono::milliseconds(2);

bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPause);
    }
    return true;
}

size_t openDescriptors()
{
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return static_cast<size_t>(std::distance(begin(entries), end(entries)));
}

// How two window images differ, for a failure message: the count and the box around them.
struct PixelDifference {
    size_t count = 0;
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    std::string sample;

    std::string describe() const
    {
        std::ostringstream text;
        text << count << " pixels differ, within " << left << "," << top << " .. " << right << "," << bottom << sample;
        return text.str();
    }
};

PixelDifference compare(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& expected, int width)
{
    PixelDifference difference;
    if (shown.size() != expected.size()) {
        difference.count = expected.size();
        difference.sample = ": the window could not be read";
        return difference;
    }
    difference.left = width;
    difference.top = static_cast<int>(expected.size()) / width;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (shown[i] == expected[i]) {
            continue;
        }
        const int x = static_cast<int>(i) % width;
        const int y = static_cast<int>(i) / width;
        difference.left = std::min(difference.left, x);
        difference.top = std::min(difference.top, y);
        difference.right = std::max(difference.right, x);
        difference.bottom = std::max(difference.bottom, y);
        if (difference.count++ < 4) {
            std::ostringstream text;
            text << "; " << x << "," << y << " shows " << std::hex << shown[i] << " not " << expected[i];
            difference.sample += text.str();
        }
    }
    return difference;
}

// Keeps an image in the build folder, for a look by eye at a failure.
void writePng(const std::string& name, const std::vector<uint32_t>& pixels)
{
    if (pixels.size() != size_t{layout::kWindowWidth} * layout::kWindowHeight) {
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels.data())), CAIRO_FORMAT_RGB24,
        layout::kWindowWidth, layout::kWindowHeight, layout::kWindowWidth * 4);
    cairo_surface_write_to_png(surface, (std::string(EDGEFORM_X11HOST_OUTPUT_DIR) + "/" + name + ".png").c_str());
    cairo_surface_destroy(surface);
}

class X11Host : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new testing_host::XvfbServer;
        // The module opens its own connection to whatever DISPLAY names, and keeps its
        // presets and settings in the user's folders: scratch ones here, the same for the
        // module and for the stub backend, so both windows list the same (empty) presets.
        if (server->running()) {
            environment.set("DISPLAY", server->display());
        }
        home = new testing_host::ScratchFolder("edgeform-x11host-");
        const std::string dataHome = (home->path / "data").string();
        const std::string configHome = (home->path / "config").string();
        environment.set("XDG_DATA_HOME", dataHome);
        environment.set("XDG_CONFIG_HOME", configHome);
        // No system-wide install's factory presets reach these editors (an installed
        // package would otherwise fill the empty presets folder), unless a test names some.
        environment.set("XDG_DATA_DIRS", (home->path / "no-system").string());
        platform::stubSetUserFolders(dataHome, configHome);
        module = new testing_host::LoadedModule(EDGEFORM_MODULE_PATH);
    }

    static void TearDownTestSuite()
    {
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
        ASSERT_TRUE(server->running()) << "the display tests need a virtual X server: " << server->error();
        xhost = std::make_unique<XcbHost>(server->display());
        ASSERT_TRUE(xhost->ok()) << "cannot use " << server->display() << " with the XTEST extension";
        parent = xhost->createWindow(kParentX, kParentY, kParentWidth, kParentHeight);
        effect = module->create(&ScriptedHost::callback);
        ASSERT_NE(effect, nullptr);
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        dispatch(effSetBlockSize, 0, 512);
        dispatch(effMainsChanged, 0, 1);
        // Opening applies the first program, which the host hears about: not an edit.
        host.editCalls.clear();
    }

    void TearDown() override
    {
        if (effect != nullptr) {
            if (editorOpen) {
                dispatch(effEditClose);
            }
            dispatch(effMainsChanged, 0, 0);
            dispatch(effClose);
            effect = nullptr;
        }
        if (xhost) {
            EXPECT_EQ(xhost->takeErrors(), 0) << "X errors on the host's connection";
        }
        // Later tests of this process open their editors on an empty presets folder, at
        // 100 %, from the server's own resources.
        std::error_code ignored;
        std::filesystem::remove_all(presetsFolder(), ignored);
        std::filesystem::remove_all(home->path / "config", ignored);
        if (xhost) {
            xhost->setResources("");
        }
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    float parameter(int32_t index) { return effect->getParameter(effect, index); }

    std::string parameterDisplay(int32_t index)
    {
        char text[64] = {};
        dispatch(effGetParamDisplay, index, 0, text);
        return text;
    }

    std::string programName()
    {
        char text[64] = {};
        dispatch(effGetProgramName, 0, 0, text);
        return text;
    }

    /// The window the stub backend shows for `values` and the module's current program.
    std::vector<uint32_t> stubRender(const ParameterValues& values)
    {
        return renderOnStub(&ScriptedHost::callback, values, programName());
    }

    /// The same for the module's current values.
    std::vector<uint32_t> stubRenderOfCurrentState()
    {
        ParameterValues values{};
        for (size_t i = 0; i < values.size(); ++i) {
            values[i] = parameter(static_cast<int32_t>(i));
        }
        return stubRender(values);
    }

    void idle() { dispatch(effEditIdle); }

    /// Idles until `condition` holds, or the timeout passes.
    bool idleUntil(const std::function<bool()>& condition)
    {
        return eventually([&] {
            idle();
            return condition();
        });
    }

    /// Opens the editor in `window` as a host does and answers the child window it made
    /// there (XCB_NONE when it did not open).
    xcb_window_t openEditor(xcb_window_t window)
    {
        if (dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t{window})) != 1) {
            return XCB_NONE;
        }
        editorOpen = true;
        const std::vector<xcb_window_t> children = xhost->children(window);
        return children.empty() ? XCB_NONE : children.back();
    }

    void closeEditor()
    {
        dispatch(effEditClose);
        editorOpen = false;
    }

    /// Idles until the child window shows `expected`, and answers how it differs at the
    /// end of the wait.
    PixelDifference waitForPixels(xcb_window_t child, const std::vector<uint32_t>& expected)
    {
        PixelDifference difference;
        std::vector<uint32_t> shown;
        const bool same = idleUntil([&] {
            shown = xhost->readPixels(child, layout::kWindowWidth, layout::kWindowHeight);
            difference = compare(shown, expected, layout::kWindowWidth);
            return difference.count == 0;
        });
        // What the real window showed is kept for looking at; on a mismatch also what it
        // should have shown.
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        writePng(name + "-shown", shown);
        if (!same) {
            writePng(name + "-expected", expected);
            difference.sample += " (images " + name + "-shown.png and -expected.png in the build folder)";
        }
        return difference;
    }

    // Pointer input at a point of the editor window (it sits at 0, 0 in the parent).
    void pointAt(int x, int y) { xhost->moveTo(kParentX + x, kParentY + y); }
    void clickAt(int x, int y)
    {
        pointAt(x, y);
        xhost->button(true, 1);
        xhost->button(false, 1);
    }

    void typeKey(xcb_keysym_t keysym)
    {
        const xcb_keycode_t keycode = xhost->keycodeOf(keysym);
        ASSERT_NE(keycode, 0) << "no key for keysym " << std::hex << keysym;
        xhost->key(true, keycode);
        xhost->key(false, keycode);
    }

    /// The presets folder the module reads, under the scratch data folder.
    static std::filesystem::path presetsFolder()
    {
        return home->path / "data" / "Tamrel" / "Corvel Plugins" / "Presets" / "Native" / "Corvel Edgeform";
    }

    void writePreset(const std::string& name, const std::vector<testing_host::ParameterChange>& changes)
    {
        std::filesystem::create_directories(presetsFolder());
        std::string error;
        ASSERT_TRUE(testing_host::writePresetFile((presetsFolder() / (name + ".kpt")).string(), changes, error)) << error;
    }

    std::vector<xcb_window_t> topLevelWindows() { return xhost->children(xhost->root()); }

    bool isTopLevel(xcb_window_t window)
    {
        const std::vector<xcb_window_t> windows = topLevelWindows();
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    }

    /// Idles until a shown top-level window that is not among `before` appears (a menu
    /// of the editor's), and answers it and its place on the root; XCB_NONE when none
    /// came within the timeout.
    xcb_window_t waitForMenu(const std::vector<xcb_window_t>& before, WindowGeometry& geometry)
    {
        xcb_window_t menu = XCB_NONE;
        idleUntil([&] {
            for (const xcb_window_t window : topLevelWindows()) {
                if (std::find(before.begin(), before.end(), window) == before.end() &&
                    xhost->geometry(window, geometry) && geometry.viewable) {
                    menu = window;
                    return true;
                }
            }
            return false;
        });
        return menu;
    }

    /// A click at x, y of a menu window, in the menu's own coordinates.
    void clickInMenu(const WindowGeometry& menu, int x, int y)
    {
        xhost->moveTo(menu.x + x, menu.y + y);
        xhost->button(true, 1);
        xhost->button(false, 1);
    }

    bool sawAutomate(int32_t index, float value) const
    {
        return std::any_of(host.automated.begin(), host.automated.end(), [&](const testing_host::AutomateCall& call) {
            return call.index == index && call.value == value;
        });
    }

    bool sawCall(int32_t opcode, int32_t index) const
    {
        for (const EditCall& call : host.editCalls) {
            if (call.opcode == opcode && call.index == index) {
                return true;
            }
        }
        return false;
    }

    /// The host saw one edit of `index`: begin, at least one automate, end, in that order,
    /// and nothing about any other parameter.
    void expectOneEdit(int32_t index)
    {
        ASSERT_GE(host.editCalls.size(), 3u);
        EXPECT_EQ(host.editCalls.front().opcode, audioMasterBeginEdit);
        EXPECT_EQ(host.editCalls.back().opcode, audioMasterEndEdit);
        for (size_t i = 0; i < host.editCalls.size(); ++i) {
            const EditCall& call = host.editCalls[i];
            EXPECT_EQ(call.index, index) << "call " << i;
            if (i > 0 && i + 1 < host.editCalls.size()) {
                EXPECT_EQ(call.opcode, audioMasterAutomate) << "call " << i;
            }
        }
    }

    static testing_host::XvfbServer* server;
    static testing_host::LoadedModule* module;
    static testing_host::ScratchFolder* home;
    static testing_host::SavedEnvironment environment;

    ScriptedHost host;
    std::unique_ptr<XcbHost> xhost;
    xcb_window_t parent = XCB_NONE;
    AEffect* effect = nullptr;
    bool editorOpen = false;
};

testing_host::XvfbServer* X11Host::server = nullptr;
testing_host::LoadedModule* X11Host::module = nullptr;
testing_host::ScratchFolder* X11Host::home = nullptr;
testing_host::SavedEnvironment X11Host::environment;

TEST_F(X11Host, TheEditorOpensAsAShownChildOfTheHostsWindowAndLeavesNoneBehind)
{
    EXPECT_NE(effect->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, layout::kWindowWidth);
    EXPECT_EQ(rect->bottom - rect->top, layout::kWindowHeight);

    const xcb_window_t child = openEditor(parent);
    ASSERT_NE(child, static_cast<xcb_window_t>(XCB_NONE));
    EXPECT_EQ(xhost->children(parent).size(), 1u);
    WindowGeometry geometry;
    ASSERT_TRUE(xhost->geometry(child, geometry));
    EXPECT_EQ(geometry.x, 0);
    EXPECT_EQ(geometry.y, 0);
    EXPECT_EQ(geometry.width, layout::kWindowWidth);
    EXPECT_EQ(geometry.height, layout::kWindowHeight);
    EXPECT_TRUE(geometry.viewable);

    closeEditor();
    EXPECT_TRUE(eventually([&] { return xhost->children(parent).empty(); }));
}

TEST_F(X11Host, XftDpiOf192InTheServersResourcesOpensTheEditorAtTwiceItsSize)
{
    xhost->setResources("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n");
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 820);
    EXPECT_EQ(rect->bottom - rect->top, 674);
    // The host makes its window the size asked for, so the whole editor shows.
    xhost->resizeWindow(parent, 820, 674);

    const xcb_window_t child = openEditor(parent);
    ASSERT_NE(child, static_cast<xcb_window_t>(XCB_NONE));
    WindowGeometry geometry;
    ASSERT_TRUE(xhost->geometry(child, geometry));
    EXPECT_EQ(geometry.width, 820);
    EXPECT_EQ(geometry.height, 674);
    // Drawn at that size, as the stub backend draws the window at 200 %.
    platform::DisplayInfo display;
    display.scale = 2.0;
    platform::stubSetDisplayInfo(display);
    const std::vector<uint32_t> expected = stubRenderOfCurrentState();
    platform::stubSetDisplayInfo(platform::DisplayInfo{});
    ASSERT_EQ(expected.size(), size_t{820} * 674);
    PixelDifference difference;
    idleUntil([&] {
        difference = compare(xhost->readPixels(child, 820, 674), expected, 820);
        return difference.count == 0;
    });
    EXPECT_EQ(difference.count, 0u) << difference.describe();
}

TEST_F(X11Host, AZoomChosenInTheMenuResizesTheHostsWindowAndTheNextEditorOpensAtIt)
{
    host.resizeWindow = [&](int32_t width, int32_t height) {
        xhost->resizeWindow(parent, width, height);
        return true;
    };
    ASSERT_NE(openEditor(parent), static_cast<xcb_window_t>(XCB_NONE));
    idle();
    std::vector<xcb_window_t> before = topLevelWindows();

    // The options menu, then its Zoom list, which opens as the pointer rests on "Zoom"
    // (after six entries and four separators).
    clickAt(60, 38);
    WindowGeometry menu;
    const xcb_window_t menuWindow = waitForMenu(before, menu);
    ASSERT_NE(menuWindow, static_cast<xcb_window_t>(XCB_NONE)) << "no options menu";
    before.push_back(menuWindow);
    xhost->moveTo(menu.x + kMenuTextX, menu.y + kMenuMargin + 6 * kMenuRow + 4 * kMenuSeparator + kMenuRow / 2);
    WindowGeometry list;
    ASSERT_NE(waitForMenu(before, list), static_cast<xcb_window_t>(XCB_NONE)) << "no Zoom list";
    // "Auto", "100%", then "150%".
    clickInMenu(list, kMenuTextX, kMenuMargin + 2 * kMenuRow + kMenuRow / 2);

    ASSERT_TRUE(idleUntil([&] { return !host.windowSizes.empty(); })) << "the host was not asked";
    EXPECT_EQ(host.windowSizes, (std::vector<std::pair<int32_t, int32_t>>{{615, 506}}));
    WindowGeometry child;
    ASSERT_TRUE(idleUntil([&] {
        const std::vector<xcb_window_t> children = xhost->children(parent);
        return children.size() == 1 && xhost->geometry(children.back(), child) && child.viewable;
    }));
    EXPECT_EQ(child.width, 615);
    EXPECT_EQ(child.height, 506);
    WindowGeometry hostWindow;
    ASSERT_TRUE(xhost->geometry(parent, hostWindow));
    EXPECT_EQ(hostWindow.width, 615) << "resized through the host's callback";
    EXPECT_EQ(hostWindow.height, 506);
    closeEditor();
    // The effect keeps the user's settings when it ends.
    dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
    effect = nullptr;

    // The choice is the user's from now on: the next instance asks for the same size.
    ScriptedHost otherHost;
    AEffect* other = module->create(&ScriptedHost::callback);
    ASSERT_NE(other, nullptr);
    other->dispatcher(other, effOpen, 0, 0, nullptr, 0.0f);
    ERect* rect = nullptr;
    ASSERT_EQ(other->dispatcher(other, effEditGetRect, 0, 0, &rect, 0.0f), 1);
    EXPECT_EQ(rect->right - rect->left, 615);
    EXPECT_EQ(rect->bottom - rect->top, 506);
    other->dispatcher(other, effClose, 0, 0, nullptr, 0.0f);
}

TEST_F(X11Host, DraggingTheGainHandleUpRaisesGainInsideOneEdit)
{
    ASSERT_NE(openEditor(parent), static_cast<xcb_window_t>(XCB_NONE));
    idle();
    const float start = parameter(kGain);
    ASSERT_FLOAT_EQ(start, 0.5f);
    // Grabbed at the handle's centre; the handle travels the slider's height less its own.
    const CRect slider = layout::kSliders[0];
    const int travel = slider.height() - layout::kHandleHeight;
    const int handleTop = slider.top + static_cast<int>((1.0f - start) * static_cast<float>(travel));
    const int x = (slider.left + slider.right) / 2;
    const int y = handleTop + layout::kHandleHeight / 2;
    pointAt(x, y);
    xhost->button(true, 1);
    ASSERT_TRUE(idleUntil([&] { return sawCall(audioMasterBeginEdit, kGain); }));
    constexpr int kRise = 30;
    for (int step = 1; step <= 3; ++step) {
        pointAt(x, y - step * kRise / 3);
        ASSERT_TRUE(idleUntil([&] {
            return parameter(kGain) >= start + static_cast<float>(step * kRise / 3 - 1) / static_cast<float>(travel);
        })) << "step "
            << step << ": Gain is " << parameter(kGain);
    }
    xhost->button(false, 1);
    ASSERT_TRUE(idleUntil([&] { return sawCall(audioMasterEndEdit, kGain); }));

    EXPECT_NEAR(parameter(kGain), start + static_cast<float>(kRise) / static_cast<float>(travel),
                1.0f / static_cast<float>(travel));
    expectOneEdit(kGain);
}

TEST_F(X11Host, TheInSwitchTurnsOffWhenTheClickIsReleased)
{
    ASSERT_NE(openEditor(parent), static_cast<xcb_window_t>(XCB_NONE));
    idle();
    ASSERT_FLOAT_EQ(parameter(kIn), 1.0f);
    const CRect& button = layout::kInSwitch;
    pointAt((button.left + button.right) / 2, (button.top + button.bottom) / 2);
    xhost->button(true, 1);
    ASSERT_TRUE(idleUntil([&] { return sawCall(audioMasterBeginEdit, kIn); }));
    EXPECT_FLOAT_EQ(parameter(kIn), 1.0f) << "still on while the button is held";
    xhost->button(false, 1);
    ASSERT_TRUE(idleUntil([&] { return parameter(kIn) == 0.0f && sawCall(audioMasterEndEdit, kIn); }));
    EXPECT_EQ(parameterDisplay(kIn), "Out");
    expectOneEdit(kIn);
}

TEST_F(X11Host, DecibelsTypedIntoTheThresholdReadoutSetThreshold)
{
    const xcb_window_t child = openEditor(parent);
    ASSERT_NE(child, static_cast<xcb_window_t>(XCB_NONE));
    idle();
    const CRect& readout = layout::kKnobReadouts[0];
    clickAt((readout.left + readout.right) / 2, (readout.top + readout.bottom) / 2);
    // The editor asks for the keyboard when text entry starts; the keys go where it is.
    ASSERT_TRUE(idleUntil([&] { return xhost->focus() == child; })) << "focus is on " << xhost->focus();
    for (xcb_keysym_t keysym : {kKeysymMinus, kKeysymOne, kKeysymTwo, kKeysymReturn}) {
        typeKey(keysym);
    }
    ASSERT_TRUE(idleUntil([&] { return sawCall(audioMasterAutomate, kThreshold); }));
    EXPECT_NEAR(parameter(kThreshold), (-12.0f + 80.0f) / 80.0f, 1e-5f);
    EXPECT_EQ(parameterDisplay(kThreshold), "-12.0");
}

TEST_F(X11Host, AWheelStepUpTurnsTheDeadBandKnobByAFiftieth)
{
    ASSERT_NE(openEditor(parent), static_cast<xcb_window_t>(XCB_NONE));
    idle();
    const float start = parameter(kDeadBand);
    const CRect& knob = layout::kKnobs[1];
    pointAt((knob.left + knob.right) / 2, (knob.top + knob.bottom) / 2);
    xhost->button(true, 4);
    xhost->button(false, 4);
    ASSERT_TRUE(idleUntil([&] { return parameter(kDeadBand) != start; }));
    EXPECT_NEAR(parameter(kDeadBand), start + 0.02f, 1e-6f);
}

TEST_F(X11Host, TheWindowShowsTheSamePixelsAsTheStubRenderBeforeAndAfterHostChanges)
{
    const ParameterValues beforeOpening{0.0f, 0.8f, 0.3f, 0.6f, 0.1f, 0.9f, 0.25f, 0.7f, 0.4f};
    const ParameterValues whileOpen{1.0f, 0.2f, 0.65f, 0.1f, 0.75f, 0.3f, 0.8f, 0.15f, 0.95f};
    const std::vector<uint32_t> expectedBefore = stubRender(beforeOpening);
    const std::vector<uint32_t> expectedWhileOpen = stubRender(whileOpen);
    ASSERT_EQ(expectedBefore.size(), size_t{layout::kWindowWidth} * layout::kWindowHeight);
    ASSERT_NE(expectedBefore, expectedWhileOpen);

    for (size_t i = 0; i < beforeOpening.size(); ++i) {
        effect->setParameter(effect, static_cast<int32_t>(i), beforeOpening[i]);
    }
    const xcb_window_t child = openEditor(parent);
    ASSERT_NE(child, static_cast<xcb_window_t>(XCB_NONE));
    const PixelDifference opened = waitForPixels(child, expectedBefore);
    EXPECT_EQ(opened.count, 0u) << "values set before opening: " << opened.describe();

    for (size_t i = 0; i < whileOpen.size(); ++i) {
        effect->setParameter(effect, static_cast<int32_t>(i), whileOpen[i]);
    }
    const PixelDifference changed = waitForPixels(child, expectedWhileOpen);
    EXPECT_EQ(changed.count, 0u) << "values changed while open: " << changed.describe();
}

TEST_F(X11Host, AHundredOpenAndCloseCyclesLeaveNoWindowAndNoConnection)
{
    const size_t descriptors = openDescriptors();
    for (int cycle = 0; cycle < 100; ++cycle) {
        ASSERT_NE(openEditor(parent), static_cast<xcb_window_t>(XCB_NONE)) << "cycle " << cycle;
        idle();
        idle();
        closeEditor();
    }
    EXPECT_TRUE(eventually([&] { return xhost->children(parent).empty(); }))
        << xhost->children(parent).size() << " windows left in the parent";
    EXPECT_EQ(openDescriptors(), descriptors) << "descriptors left open";

    // And the window still works after all that.
    const xcb_window_t child = openEditor(parent);
    ASSERT_NE(child, static_cast<xcb_window_t>(XCB_NONE));
    const PixelDifference difference = waitForPixels(child, stubRenderOfCurrentState());
    EXPECT_EQ(difference.count, 0u) << difference.describe();
}

TEST_F(X11Host, AParentDestroyedUnderTheOpenEditorIsSurvived)
{
    // Hosts differ: some idle the editor once more before closing it, some do not.
    for (const bool idleAfterDestroy : {true, false}) {
        SCOPED_TRACE(idleAfterDestroy ? "idled after the destruction" : "closed at once");
        const xcb_window_t doomed = xhost->createWindow(kParentX, kParentY, kParentWidth, kParentHeight);
        ASSERT_NE(openEditor(doomed), static_cast<xcb_window_t>(XCB_NONE));
        idle();
        xhost->destroyWindow(doomed);
        if (idleAfterDestroy) {
            // Long enough for the destruction to reach the editor's connection.
            for (int i = 0; i < 50; ++i) {
                idle();
                std::this_thread::sleep_for(kPause);
            }
        }
        closeEditor();
    }

    const xcb_window_t child = openEditor(parent);
    ASSERT_NE(child, static_cast<xcb_window_t>(XCB_NONE));
    const PixelDifference difference = waitForPixels(child, stubRenderOfCurrentState());
    EXPECT_EQ(difference.count, 0u) << "the window opened afterwards: " << difference.describe();
}

TEST_F(X11Host, APresetChosenFromTheLoadMenuIsLoadedAndTheMenuClosesAndLetsThePointerGo)
{
    writePreset("Alpha", {{kGain, 0.25f}});
    writePreset("Beta", {{kGain, 0.75f}, {kThreshold, 0.3f}});
    ASSERT_NE(openEditor(parent), static_cast<xcb_window_t>(XCB_NONE));
    idle();
    host.automated.clear();
    const std::vector<xcb_window_t> before = topLevelWindows();

    // The menu comes up on the press, below the button, while the button is still down.
    pointAt(kLoadX, kLoadY);
    xhost->button(true, 1);
    WindowGeometry geometry;
    const xcb_window_t menu = waitForMenu(before, geometry);
    xhost->button(false, 1);
    ASSERT_NE(menu, static_cast<xcb_window_t>(XCB_NONE)) << "no menu window on the root";
    EXPECT_EQ(geometry.y, kParentY + kBarButtonBottom);
    // The title, a separator and the two presets.
    EXPECT_EQ(geometry.height, 2 * kMenuMargin + 3 * kMenuRow + kMenuSeparator);
    EXPECT_TRUE(host.automated.empty()) << "opening the menu loads nothing";

    const int betaTop = kMenuMargin + kMenuRow + kMenuSeparator + kMenuRow;
    clickInMenu(geometry, kMenuTextX, betaTop + kMenuRow / 2);
    ASSERT_TRUE(idleUntil([&] { return sawAutomate(kGain, 0.75f) && !isTopLevel(menu); }))
        << "Gain is " << parameter(kGain) << (isTopLevel(menu) ? "; the menu is still there" : "");

    EXPECT_FLOAT_EQ(parameter(kGain), 0.75f);
    EXPECT_FLOAT_EQ(parameter(kThreshold), 0.3f);
    EXPECT_TRUE(sawAutomate(kThreshold, 0.3f)) << "the host hears of every value the preset set";
    EXPECT_EQ(programName(), "Beta");
    EXPECT_EQ(topLevelWindows(), before);
    EXPECT_TRUE(xhost->pointerIsFree()) << "the menu's pointer grab outlived it";
}

// A user with no presets folder opens the editor of a system-wide install: the Load menu
// lists the system's factory presets, with nothing run before.
TEST_F(X11Host, TheFirstEditorOfASystemInstallListsItsFactoryPresetsInLoad)
{
    const std::filesystem::path system = home->path / "usr-share";
    const std::filesystem::path factory =
        system / "Tamrel" / "Corvel Plugins" / "Presets" / "Native" / "Corvel Edgeform";
    // The build's factory presets, <Folder>/<Name>.kpt beside the build's own files.
    for (const auto& folder : std::filesystem::directory_iterator(EDGEFORM_FACTORY_PRESETS)) {
        if (!folder.is_directory()) {
            continue;
        }
        for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
            if (file.path().extension() == ".kpt") {
                std::filesystem::create_directories(factory / folder.path().filename());
                std::filesystem::copy_file(file.path(), factory / folder.path().filename() / file.path().filename());
            }
        }
    }
    environment.set("XDG_DATA_DIRS", system.string());
    ASSERT_FALSE(std::filesystem::exists(presetsFolder()));

    ASSERT_NE(openEditor(parent), static_cast<xcb_window_t>(XCB_NONE));
    idle();
    size_t seeded = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(presetsFolder())) {
        seeded += entry.path().extension() == ".kpt" ? 1 : 0;
    }
    EXPECT_EQ(seeded, 12u);

    // The menu: the title, a separator and one submenu for each of the five folders.
    const std::vector<xcb_window_t> before = topLevelWindows();
    pointAt(kLoadX, kLoadY);
    xhost->button(true, 1);
    WindowGeometry geometry;
    const xcb_window_t menu = waitForMenu(before, geometry);
    xhost->button(false, 1);
    ASSERT_NE(menu, static_cast<xcb_window_t>(XCB_NONE)) << "no menu window on the root";
    EXPECT_EQ(geometry.height, 2 * kMenuMargin + 6 * kMenuRow + kMenuSeparator);
    xhost->key(true, xhost->keycodeOf(kKeysymEscape));
    xhost->key(false, xhost->keycodeOf(kKeysymEscape));
    EXPECT_TRUE(idleUntil([&] { return !isTopLevel(menu); })) << "Escape leaves the menu open";
    environment.set("XDG_DATA_DIRS", (home->path / "no-system").string());
}

TEST_F(X11Host, HoldingTheCompareButtonOpensAMenuWhoseSwapExchangesTheSettingsAndAClickSwapsBack)
{
    effect->setParameter(effect, kGain, 0.9f);
    ASSERT_NE(openEditor(parent), static_cast<xcb_window_t>(XCB_NONE));
    idle();
    const std::vector<xcb_window_t> before = topLevelWindows();

    pointAt(kCompareX, kCompareY);
    const auto pressed = std::chrono::steady_clock::now();
    xhost->button(true, 1);
    WindowGeometry geometry;
    const xcb_window_t menu = waitForMenu(before, geometry);
    const auto held = std::chrono::steady_clock::now() - pressed;
    xhost->button(false, 1);
    ASSERT_NE(menu, static_cast<xcb_window_t>(XCB_NONE)) << "no menu after holding the button";
    // A lower bound only: the button must have been held its full time, however slow
    // the machine. The editor counts whole milliseconds, hence one less.
    EXPECT_GE(held, std::chrono::milliseconds(CMenuButton::kLongPressMs - 1));
    EXPECT_EQ(geometry.y, kParentY + kBarButtonBottom);
    EXPECT_EQ(geometry.height, 2 * kMenuMargin + 3 * kMenuRow) << "Swap, Copy and Cancel";
    EXPECT_FLOAT_EQ(parameter(kGain), 0.9f) << "a held button is no click";

    host.automated.clear();
    clickInMenu(geometry, kMenuTextX, kMenuMargin + kMenuRow / 2);
    // The other setting is the one the effect had when it was opened: the defaults.
    ASSERT_TRUE(idleUntil([&] { return parameter(kGain) == 0.5f && !isTopLevel(menu); }))
        << "Gain is " << parameter(kGain) << (isTopLevel(menu) ? "; the menu is still there" : "");
    EXPECT_TRUE(sawAutomate(kGain, 0.5f)) << "the host is told of the swapped-in value";
    EXPECT_TRUE(xhost->pointerIsFree()) << "the menu's pointer grab outlived it";

    clickAt(kCompareX, kCompareY);
    ASSERT_TRUE(idleUntil([&] { return parameter(kGain) == 0.9f; })) << "Gain is " << parameter(kGain);
    EXPECT_EQ(topLevelWindows(), before) << "a short click opened a menu";
}

TEST_F(X11Host, TheCompareButtonsHoldIsTimedByTheServerWhenTheHostDoesNotIdle)
{
    effect->setParameter(effect, kGain, 0.9f);
    ASSERT_NE(openEditor(parent), static_cast<xcb_window_t>(XCB_NONE));
    idle();
    const std::vector<xcb_window_t> before = topLevelWindows();

    // The host's idle stalls: nothing reads the editor's events in the pauses.
    const struct {
        const char* name;
        bool pressReadAtOnce;
        std::chrono::milliseconds held;
        std::chrono::milliseconds stall; ///< after the release, before the next idle
        bool menu;
    } cases[] = {
        {"held 700 ms with no idle", false, std::chrono::milliseconds(700), std::chrono::milliseconds(0), true},
        {"a 100 ms click read 600 ms late", true, std::chrono::milliseconds(100), std::chrono::milliseconds(600),
         false},
    };
    float gain = 0.9f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pointAt(kCompareX, kCompareY);
        idle();
        host.automated.clear();
        xhost->button(true, 1);
        if (c.pressReadAtOnce) {
            // Long enough for the press to reach the editor; far below the hold time.
            const auto start = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(30)) {
                idle();
                std::this_thread::sleep_for(kPause);
            }
        }
        std::this_thread::sleep_for(c.held);
        xhost->button(false, 1);
        std::this_thread::sleep_for(c.stall);
        if (c.menu) {
            WindowGeometry geometry;
            const xcb_window_t menu = waitForMenu(before, geometry);
            ASSERT_NE(menu, static_cast<xcb_window_t>(XCB_NONE)) << "the hold opened no menu";
            EXPECT_FLOAT_EQ(parameter(kGain), gain) << "a held button is no click";
            EXPECT_TRUE(host.automated.empty()) << "the held button swapped";
            // Cancel, the third entry.
            clickInMenu(geometry, kMenuTextX, kMenuMargin + 2 * kMenuRow + kMenuRow / 2);
            ASSERT_TRUE(idleUntil([&] { return !isTopLevel(menu); })) << "the menu stayed";
            EXPECT_FLOAT_EQ(parameter(kGain), gain) << "Cancel changes nothing";
        } else {
            gain = gain == 0.9f ? 0.5f : 0.9f;
            ASSERT_TRUE(idleUntil([&] { return parameter(kGain) == gain; })) << "Gain is " << parameter(kGain);
            EXPECT_EQ(topLevelWindows(), before) << "a short click opened a menu";
        }
    }
}

} // namespace
} // namespace x11host_test
