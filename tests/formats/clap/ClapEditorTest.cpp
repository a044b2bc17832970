// Edgeform.clap's editor through clap.gui on a private virtual X server. The test plays the
// host: it loads the module through clap_entry, gives the editor windows made on its own xcb
// connection, fires the timers the plug-in registers, and drags a control with XTEST input
// as a user would, reading what the plug-in sends back as CLAP events.

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ClapTestHost.h"
#include "editor/EdgeformLayout.h"
#include "effect/EdgeformParameters.h"
#include "formats/clap/ClapExtensionsAbi.h"
#include "formats/clap/ClapIds.h"
#include "support/SavedEnvironment.h"
#include "support/ScratchFolder.h"
#include "support/XvfbServer.h"
#include "x11host/XcbHost.h"

namespace {

namespace layout = edgeform::layout;
namespace fs = std::filesystem;
using clap_test::ClapModule;
using clap_test::ClapTestHost;
using clap_test::HostOffers;
using clap_test::InputEvents;
using clap_test::OutputEvents;
using clap_test::SentEvent;
using x11host_test::WindowGeometry;
using x11host_test::XcbHost;

constexpr clap_id kGainId = edgeform::kEdgeformParameters[edgeform::kGain].stableId;
static_assert(kGainId == 2, "hosts store Gain by this id");
// The editor's turn comes from one host timer of this period, in milliseconds.
constexpr uint32_t kEditorTimerMs = 30;

// The host's window on the root (no window manager moves it), larger than the editor.
constexpr int kParentX = 40;
constexpr int kParentY = 30;
constexpr int kParentWidth = 480;
constexpr int kParentHeight = 400;

// The editor draws and reads its input only on its timer turns: every wait fires the
// timers with a short pause, up to this long.
constexpr auto kTimeout = std::chrono::seconds(5);
constexpr auto kPause = std::chrono::milliseconds(2);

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
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return static_cast<size_t>(std::distance(begin(entries), end(entries)));
}

clap_window_t x11Window(xcb_window_t window)
{
    clap_window_t answer{};
    answer.api = CLAP_WINDOW_API_X11;
    answer.x11 = window;
    return answer;
}

bool contains(const std::vector<SentEvent>& events, uint16_t type)
{
    return std::any_of(events.begin(), events.end(), [&](const SentEvent& event) { return event.type == type; });
}

class ClapEditor : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new testing_host::XvfbServer;
        // The editor opens its own connection to whatever DISPLAY names, and reads its
        // presets and settings from the user's folders: scratch ones here.
        if (server->running())
            environment.set("DISPLAY", server->display());
        home = new testing_host::ScratchFolder("edgeform-clap-editor-");
        environment.set("XDG_DATA_HOME", (home->path / "data").string());
        environment.set("XDG_CONFIG_HOME", (home->path / "config").string());
        module = new ClapModule(EDGEFORM_CLAP_PATH);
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
        if (!server->running())
            GTEST_SKIP() << "the display tests need a virtual X server: " << server->error();
        xhost = std::make_unique<XcbHost>(server->display());
        ASSERT_TRUE(xhost->ok()) << "cannot use " << server->display() << " with the XTEST extension";
        parent = xhost->createWindow(kParentX, kParentY, kParentWidth, kParentHeight);
        host = std::make_unique<ClapTestHost>(*module, formats::clap::kStereoPluginId);
        gui = host->guiExt();
        ASSERT_NE(gui, nullptr);
    }

    void TearDown() override
    {
        // The server outlives the test: a button a failed test left down is let go.
        if (buttonDown)
            pressButton(false);
        // Destroying the plug-in closes an editor still open.
        host.reset();
        if (xhost) {
            EXPECT_EQ(xhost->takeErrors(), 0) << "X errors on the host's connection";
        }
    }

    bool create() { return gui->create(host->plugin, CLAP_WINDOW_API_X11, false); }

    bool setParent(xcb_window_t window)
    {
        const clap_window_t clapWindow = x11Window(window);
        return gui->set_parent(host->plugin, &clapWindow);
    }

    void destroy() { gui->destroy(host->plugin); }

    /// The editor's window in `window`, the last child made there; XCB_NONE when none.
    xcb_window_t editorWindow(xcb_window_t window)
    {
        const std::vector<xcb_window_t> children = xhost->children(window);
        return children.empty() ? XCB_NONE : children.back();
    }

    /// Fires the host's timers until `condition` holds, or the timeout passes.
    bool idleUntil(const std::function<bool()>& condition)
    {
        return eventually([&] {
            host->fireTimers();
            return condition();
        });
    }

    /// The editor's window shows a picture: it can be read and is not all one colour.
    bool drawn(xcb_window_t window)
    {
        const std::vector<uint32_t> pixels = xhost->readPixels(window, layout::kWindowWidth, layout::kWindowHeight);
        return !pixels.empty() &&
               std::any_of(pixels.begin(), pixels.end(), [&](uint32_t pixel) { return pixel != pixels.front(); });
    }

    /// Pointer input at a point of the editor window (it sits at 0, 0 in the parent).
    void pointAt(int x, int y) { xhost->moveTo(kParentX + x, kParentY + y); }
    void pressButton(bool press)
    {
        xhost->button(press, 1);
        buttonDown = press;
    }

    static testing_host::XvfbServer* server;
    static testing_host::ScratchFolder* home;
    static ClapModule* module;
    static testing_host::SavedEnvironment environment;

    std::unique_ptr<XcbHost> xhost;
    xcb_window_t parent = XCB_NONE;
    std::unique_ptr<ClapTestHost> host;
    const clap_plugin_gui_t* gui = nullptr;
    bool buttonDown = false;
};

testing_host::XvfbServer* ClapEditor::server = nullptr;
testing_host::ScratchFolder* ClapEditor::home = nullptr;
ClapModule* ClapEditor::module = nullptr;
testing_host::SavedEnvironment ClapEditor::environment;

TEST_F(ClapEditor, TheGuiExtensionIsCompleteAndOffersOnlyEmbeddedX11AtOneSize)
{
    // Some hosts drop the whole extension over one missing member.
    const std::pair<const char*, bool> members[] = {
        {"is_api_supported", gui->is_api_supported != nullptr},
        {"get_preferred_api", gui->get_preferred_api != nullptr},
        {"create", gui->create != nullptr},
        {"destroy", gui->destroy != nullptr},
        {"set_scale", gui->set_scale != nullptr},
        {"get_size", gui->get_size != nullptr},
        {"can_resize", gui->can_resize != nullptr},
        {"get_resize_hints", gui->get_resize_hints != nullptr},
        {"adjust_size", gui->adjust_size != nullptr},
        {"set_size", gui->set_size != nullptr},
        {"set_parent", gui->set_parent != nullptr},
        {"set_transient", gui->set_transient != nullptr},
        {"suggest_title", gui->suggest_title != nullptr},
        {"show", gui->show != nullptr},
        {"hide", gui->hide != nullptr},
    };
    for (const auto& [name, present] : members)
        EXPECT_TRUE(present) << name << " is null";

    struct ApiCase {
        const char* api;
        bool floating;
        bool supported;
    };
    const ApiCase apis[] = {
        {CLAP_WINDOW_API_X11, false, true},     {CLAP_WINDOW_API_X11, true, false},
        {CLAP_WINDOW_API_WIN32, false, false},  {CLAP_WINDOW_API_WAYLAND, false, false},
        {CLAP_WINDOW_API_WAYLAND, true, false}, {nullptr, false, false},
    };
    for (const ApiCase& c : apis) {
        EXPECT_EQ(gui->is_api_supported(host->plugin, c.api, c.floating), c.supported)
            << (c.api != nullptr ? c.api : "null") << (c.floating ? " floating" : " embedded");
    }
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui->get_preferred_api(host->plugin, &api, &floating));
    ASSERT_NE(api, nullptr);
    EXPECT_STREQ(api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE(floating);
    EXPECT_FALSE(gui->create(host->plugin, CLAP_WINDOW_API_X11, true)) << "a floating window is not offered";

    ASSERT_TRUE(create());
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(gui->get_size(host->plugin, &width, &height));
    EXPECT_EQ(width, static_cast<uint32_t>(layout::kWindowWidth));
    EXPECT_EQ(height, static_cast<uint32_t>(layout::kWindowHeight));
    EXPECT_FALSE(gui->can_resize(host->plugin));
    // A host offering another size is given the one there is.
    uint32_t askedWidth = 800;
    uint32_t askedHeight = 600;
    ASSERT_TRUE(gui->adjust_size(host->plugin, &askedWidth, &askedHeight));
    EXPECT_EQ(askedWidth, width);
    EXPECT_EQ(askedHeight, height);
    const clap_window_t window = x11Window(parent);
    EXPECT_FALSE(gui->set_transient(host->plugin, &window)) << "only embedded windows are offered";
    EXPECT_TRUE(gui->set_scale(host->plugin, 2.0));
    destroy();
}

TEST_F(ClapEditor, CreateNeedsTheHostsTimerSupportAndMakesOneEditorAtATime)
{
    HostOffers noTimer;
    noTimer.timer = false;
    ClapTestHost timerless(*module, formats::clap::kStereoPluginId, noTimer);
    const clap_plugin_gui_t* timerlessGui = timerless.guiExt();
    ASSERT_NE(timerlessGui, nullptr);
    // A scanner learns of the editor all the same; only making it needs the timer.
    EXPECT_TRUE(timerlessGui->is_api_supported(timerless.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(timerlessGui->create(timerless.plugin, CLAP_WINDOW_API_X11, false));

    ASSERT_TRUE(create());
    EXPECT_FALSE(create()) << "a second create without destroy";
    destroy();
    EXPECT_TRUE(create()) << "create after destroy";
    destroy();
}

TEST_F(ClapEditor, SetParentIsRefusedBeforeCreateAndForAWindowThatDoesNotExist)
{
    EXPECT_FALSE(setParent(parent)) << "set_parent before create";
    EXPECT_TRUE(xhost->children(parent).empty());
    EXPECT_TRUE(host->timerPeriods.empty());

    ASSERT_TRUE(create());
    // An id of the host's that named a window once and names none now.
    const xcb_window_t gone = xhost->createWindow(kParentX, kParentY, kParentWidth, kParentHeight);
    xhost->destroyWindow(gone);
    EXPECT_FALSE(setParent(gone));
    EXPECT_TRUE(host->timerPeriods.empty()) << "a timer for an editor that did not open";

    // The refusal leaves the editor to be opened where the window is real, once.
    EXPECT_TRUE(setParent(parent));
    EXPECT_FALSE(setParent(parent)) << "a second set_parent while the editor is open";
    EXPECT_EQ(xhost->children(parent).size(), 1u);
    EXPECT_EQ(host->liveTimers.size(), 1u);
    destroy();
}

TEST_F(ClapEditor, SetParentMakesAChildOfTheEditorsSizeThatItsTimerDraws)
{
    ASSERT_TRUE(create());
    ASSERT_TRUE(setParent(parent));
    ASSERT_EQ(xhost->children(parent).size(), 1u);
    const xcb_window_t child = editorWindow(parent);
    WindowGeometry geometry;
    ASSERT_TRUE(xhost->geometry(child, geometry));
    EXPECT_EQ(geometry.x, 0);
    EXPECT_EQ(geometry.y, 0);
    EXPECT_EQ(geometry.width, layout::kWindowWidth);
    EXPECT_EQ(geometry.height, layout::kWindowHeight);
    EXPECT_TRUE(geometry.viewable);
    EXPECT_EQ(host->timerPeriods, std::vector<uint32_t>{kEditorTimerMs});
    EXPECT_EQ(host->liveTimers.size(), 1u);

    EXPECT_TRUE(idleUntil([&] { return drawn(child); })) << "the timer's turns drew nothing";
    destroy();
    EXPECT_TRUE(host->liveTimers.empty());
}

TEST_F(ClapEditor, TheHostsScaleZoomsTheWindowAndAnUnusableOneIsRefused)
{
    ASSERT_TRUE(create());
    for (const double bad : {0.0, -1.0, std::nan(""), 9.0}) {
        EXPECT_FALSE(gui->set_scale(host->plugin, bad)) << bad;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(gui->get_size(host->plugin, &width, &height));
    EXPECT_EQ(width, static_cast<uint32_t>(layout::kWindowWidth)) << "the refused scales changed nothing";

    ASSERT_TRUE(gui->set_scale(host->plugin, 2.0));
    ASSERT_TRUE(gui->get_size(host->plugin, &width, &height));
    EXPECT_EQ(width, 820u);
    EXPECT_EQ(height, 674u);
    ASSERT_TRUE(setParent(parent));
    WindowGeometry geometry;
    ASSERT_TRUE(xhost->geometry(editorWindow(parent), geometry));
    EXPECT_EQ(geometry.width, 820);
    EXPECT_EQ(geometry.height, 674);
    destroy();
}

/// How the host takes the plug-in's events: by a flush when asked while not processing,
/// or from each block's output events while active.
struct Delivery {
    const char* name;
    bool processing;
};

void PrintTo(const Delivery& delivery, std::ostream* out)
{
    *out << delivery.name;
}

class ClapEditorDrag : public ClapEditor, public testing::WithParamInterface<Delivery> {
protected:
    static constexpr uint32_t kFrames = 64;

    /// Adds what the plug-in sends the host now to `sent`.
    void collect(std::vector<SentEvent>& sent)
    {
        OutputEvents out;
        if (GetParam().processing) {
            EXPECT_EQ(host->process(channels, channels, kFrames, nullptr, &out), CLAP_PROCESS_CONTINUE);
        } else if (host->flushRequests > flushesAnswered) {
            // Only when asked: events the plug-in never asks to have taken never arrive.
            flushesAnswered = host->flushRequests;
            InputEvents in;
            host->paramsExt()->flush(host->plugin, &in.list, &out.list);
        }
        sent.insert(sent.end(), out.events.begin(), out.events.end());
    }

    double gainValue()
    {
        double value = -1.0;
        EXPECT_TRUE(host->paramsExt()->get_value(host->plugin, kGainId, &value));
        return value;
    }

    std::vector<float> left = std::vector<float>(kFrames, 0.0f);
    std::vector<float> right = std::vector<float>(kFrames, 0.0f);
    std::vector<float*> channels{left.data(), right.data()};
    int flushesAnswered = 0;
};

TEST_P(ClapEditorDrag, AGainDragReachesTheHostAsOneGestureOfValueEvents)
{
    std::vector<SentEvent> sent;
    if (GetParam().processing) {
        ASSERT_TRUE(host->start(48000.0, kFrames));
        // Whatever activation had waiting goes out before the drag.
        collect(sent);
        sent.clear();
    }
    flushesAnswered = host->flushRequests;
    ASSERT_TRUE(create());
    ASSERT_TRUE(setParent(parent));
    const xcb_window_t child = editorWindow(parent);
    ASSERT_TRUE(idleUntil([&] { return drawn(child); }));
    const double start = gainValue();
    ASSERT_DOUBLE_EQ(start, 0.5);

    // Grabbed at the handle's centre; the handle travels the slider's height less its own.
    const CRect slider = layout::kSliders[0];
    ASSERT_EQ(layout::kSliderParameters[0], edgeform::kGain);
    const int travel = slider.height() - layout::kHandleHeight;
    const int handleTop = slider.top + static_cast<int>((1.0 - start) * travel);
    const int x = (slider.left + slider.right) / 2;
    const int y = handleTop + layout::kHandleHeight / 2;
    pointAt(x, y);
    pressButton(true);
    ASSERT_TRUE(idleUntil([&] {
        collect(sent);
        return contains(sent, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    })) << "no gesture began";
    constexpr int kRise = 30;
    for (int step = 1; step <= 3; ++step) {
        pointAt(x, y - step * kRise / 3);
        ASSERT_TRUE(idleUntil([&] {
            collect(sent);
            return gainValue() >= start + static_cast<double>(step * kRise / 3 - 1) / travel;
        })) << "step "
            << step << ": Gain is " << gainValue();
    }
    pressButton(false);
    ASSERT_TRUE(idleUntil([&] {
        collect(sent);
        return contains(sent, CLAP_EVENT_PARAM_GESTURE_END);
    })) << "the gesture did not end";

    const double end = gainValue();
    EXPECT_NEAR(end, start + static_cast<double>(kRise) / travel, 1.0 / travel);
    // Begin, one or more values, end: all of Gain, the values rising to where it is now.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(sent.back().type, CLAP_EVENT_PARAM_GESTURE_END);
    double previous = start;
    for (size_t i = 0; i < sent.size(); ++i) {
        const SentEvent& event = sent[i];
        EXPECT_EQ(event.param, kGainId) << "event " << i;
        EXPECT_LT(event.time, kFrames) << "event " << i;
        if (i == 0 || i + 1 == sent.size())
            continue;
        ASSERT_EQ(event.type, CLAP_EVENT_PARAM_VALUE) << "event " << i;
        EXPECT_GT(event.value, previous) << "event " << i;
        previous = event.value;
    }
    EXPECT_EQ(sent[sent.size() - 2].value, end) << "the last value sent is the plug-in's value";
    destroy();
}

INSTANTIATE_TEST_SUITE_P(Deliveries, ClapEditorDrag,
                         testing::Values(Delivery{"FlushWhileNotProcessing", false},
                                         Delivery{"ProcessWhileActive", true}),
                         [](const testing::TestParamInfo<Delivery>& info) { return std::string(info.param.name); });

TEST_F(ClapEditor, AHostWindowDestroyedUnderTheOpenEditorIsSurvived)
{
    // Hosts differ: some give the editor more timer turns before destroying it, some do not.
    for (const bool idleAfterDestruction : {true, false}) {
        SCOPED_TRACE(idleAfterDestruction ? "timers fired after the destruction" : "destroyed at once");
        const xcb_window_t doomed = xhost->createWindow(kParentX, kParentY, kParentWidth, kParentHeight);
        ASSERT_TRUE(create());
        ASSERT_TRUE(setParent(doomed));
        const xcb_window_t child = editorWindow(doomed);
        ASSERT_TRUE(idleUntil([&] { return drawn(child); }));
        xhost->destroyWindow(doomed);
        if (idleAfterDestruction) {
            // Long enough for the destruction to reach the editor's connection.
            for (int i = 0; i < 50; ++i) {
                host->fireTimers();
                std::this_thread::sleep_for(kPause);
            }
        }
        destroy();
        EXPECT_TRUE(host->liveTimers.empty());
    }

    ASSERT_TRUE(create());
    ASSERT_TRUE(setParent(parent)) << "the editor opened afterwards";
    const xcb_window_t child = editorWindow(parent);
    EXPECT_TRUE(idleUntil([&] { return drawn(child); })) << "the editor opened afterwards drew nothing";
    destroy();
}

TEST_F(ClapEditor, AHundredCreateOpenDestroyCyclesLeaveNoWindowNoTimerAndNoConnection)
{
    // The first editor may load what stays for the process (fonts); counted after it.
    ASSERT_TRUE(create());
    ASSERT_TRUE(setParent(parent));
    destroy();
    ASSERT_TRUE(eventually([&] { return xhost->children(parent).empty(); }));
    const size_t descriptors = openDescriptors();

    for (int cycle = 0; cycle < 100; ++cycle) {
        ASSERT_TRUE(create()) << "cycle " << cycle;
        ASSERT_TRUE(setParent(parent)) << "cycle " << cycle;
        ASSERT_EQ(xhost->children(parent).size(), 1u) << "cycle " << cycle;
        ASSERT_EQ(host->liveTimers.size(), 1u) << "cycle " << cycle;
        host->fireTimers();
        host->fireTimers();
        destroy();
        ASSERT_TRUE(host->liveTimers.empty()) << "cycle " << cycle << ": the timer outlived the editor";
        ASSERT_TRUE(eventually([&] { return xhost->children(parent).empty(); }))
            << "cycle " << cycle << ": " << xhost->children(parent).size() << " windows left in the parent";
    }
    EXPECT_EQ(openDescriptors(), descriptors) << "descriptors left open";

    // And the editor still works after all that.
    ASSERT_TRUE(create());
    ASSERT_TRUE(setParent(parent));
    const xcb_window_t child = editorWindow(parent);
    EXPECT_TRUE(idleUntil([&] { return drawn(child); }));
    destroy();
}

TEST_F(ClapEditor, APresetTheHostLoadsLeavesTheLoadMenusStateWhetherTheWindowIsOpenOrNot)
{
    // Closing the window names the program for the preset the bar shows: the loaded one.
    const fs::path presets = home->path / "data" / "Tamrel" / "Corvel Plugins" / "Presets" / "Native" /
                             "Corvel Edgeform";
    fs::path factoryFile;
    for (const auto& entry : fs::recursive_directory_iterator(EDGEFORM_FACTORY_PRESET_DIR)) {
        if (entry.path().extension() == ".kpt") {
            factoryFile = entry.path();
            break;
        }
    }
    ASSERT_FALSE(factoryFile.empty());
    const std::string factoryKey =
        factoryFile.parent_path().filename().string() + "/" + factoryFile.stem().string();
    // A user's file named other than the program it holds, and the factory preset's own.
    const fs::path userFile = presets / "Keys" / "Mine.kpt";
    for (const fs::path& copy : {userFile, presets / (factoryKey + ".kpt")}) {
        fs::create_directories(copy.parent_path());
        fs::copy_file(factoryFile, copy, fs::copy_options::overwrite_existing);
    }
    const struct {
        uint32_t kind;
        std::string location;
        std::string key;
    } loads[] = {
        {CLAP_PRESET_DISCOVERY_LOCATION_FILE, userFile.string(), ""},
        {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, "", factoryKey},
    };
    const auto loadInto = [](ClapTestHost& into, const auto& l) {
        const auto* load = into.get<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
        return load != nullptr &&
               load->from_location(into.plugin, l.kind, l.location.empty() ? nullptr : l.location.c_str(),
                                   l.key.empty() ? nullptr : l.key.c_str());
    };
    const auto state = [](ClapTestHost& of) {
        clap_test::MemoryStream stream;
        const clap_ostream_t out = stream.output();
        EXPECT_TRUE(of.stateExt()->save(of.plugin, &out));
        return stream.bytes;
    };
    for (const auto& l : loads) {
        SCOPED_TRACE(l.location + l.key);
        ClapTestHost closed(*module, formats::clap::kStereoPluginId);
        ASSERT_TRUE(loadInto(closed, l));

        host = std::make_unique<ClapTestHost>(*module, formats::clap::kStereoPluginId);
        gui = host->guiExt();
        ASSERT_TRUE(create());
        ASSERT_TRUE(setParent(parent));
        host->fireTimers();
        ASSERT_TRUE(loadInto(*host, l));
        host->fireTimers();
        destroy();
        EXPECT_EQ(state(*host), state(closed));
    }
}

} // namespace
