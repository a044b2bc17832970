// The bundle's window binary as an LV2 host embeds it: a real X parent on a private Xvfb,
// the DSP instance reached through instance-access, the host's idle, and a drag with
// synthetic input that must arrive as port writes inside one touch.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Lv2TestHost.h"
#include "editor/EdgeformLayout.h"
#include "effect/EdgeformParameters.h"
#include "support/ScratchFolder.h"
#include "support/XvfbServer.h"
#include "x11host/XcbHost.h"

namespace {

namespace layout = edgeform::layout;
using lv2_test::Instance;
using lv2_test::UridMap;

// The parent's place on the X screen. pointAt adds it to a window position, so (10, 20) in the
// editor becomes (50, 50) on the screen. This relies on the editor sitting at the parent's top
// left corner.
constexpr int kParentX = 40;
constexpr int kParentY = 30;
// Control ports come first in the plug-in's port list, so the parameter's index is its port number
// and its index in Instance::controls as well.
constexpr uint32_t kGainPort = edgeform::kGain;

// Polls every 2 ms for up to 5 seconds. The condition is tested before the deadline, so it runs at
// least once and one that already holds costs no wait. It may do work of its own, as idleUntil's
// does.
bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// What the window asked of its host.
struct HostCall {
    // The kind tells which field counts: value for kWrite, grabbed for kTouch. The other one is
    // only filler.
    enum Kind { kWrite, kTouch, kResize } kind;
    uint32_t port = 0;
    float value = 0.0f;
    bool grabbed = false;
};

// SetUp builds a display connection, a parent window and a live DSP instance for each test, but
// opens no editor. A test picks its features, calls instantiate and keeps the result in ui, which
// TearDown cleans up. The callbacks record what the editor reports in calls, width and height.
class Lv2Ui : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new testing_host::XvfbServer;
        home = new testing_host::ScratchFolder("edgeform-lv2ui-");
        if (server->running())
            setenv("DISPLAY", server->display().c_str(), 1);
        // The editor keeps its settings and looks for presets in the user's folders.
        setenv("XDG_DATA_HOME", (home->path / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home->path / "config").c_str(), 1);
        // RTLD_NOW makes an unresolved symbol fail here instead of at its first call. A failed
        // load leaves null, which SetUp reports for each test.
        library = dlopen((std::string(EDGEFORM_LV2_BUNDLE) + "/EdgeformUi.so").c_str(),
                         RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    }
    static void TearDownTestSuite()
    {
        delete server;
        delete home;
    }

    // A failed assertion leaves SetUp early and the test body is skipped, but TearDown still runs,
    // so it has to cope with members that were never made.
    void SetUp() override
    {
        ASSERT_TRUE(server->running()) << server->error();
        ASSERT_NE(library, nullptr) << dlerror();
        auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        xhost = std::make_unique<x11host_test::XcbHost>(server->display());
        ASSERT_TRUE(xhost->ok());
        parent = xhost->createWindow(kParentX, kParentY, 500, 400);
        path = std::make_unique<lv2_test::PrivateLv2Path>(EDGEFORM_LV2_BUNDLE);
        world = std::make_unique<lv2_test::World>(path->folder);
        dsp = std::make_unique<Instance>(world->plugin(lv2_test::kStereoUri), 48000.0, urids, 2);

        // The feature's data is the DSP's own handle, so the editor works on the live instance in
        // this process. That instance must therefore outlive the window.
        instanceAccess = {LV2_INSTANCE_ACCESS_URI, dsp->handle()};
        // The window id itself travels in the data pointer. It is not the address of a variable
        // holding the id.
        parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(uintptr_t{parent})};
        touch.handle = this;
        // The lambdas capture nothing, because LV2 wants plain C function pointers. The fixture
        // comes back through the handle set just before.
        touch.touch = [](LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
            static_cast<Lv2Ui*>(handle)->calls.push_back({HostCall::kTouch, port, 0.0f, grabbed});
        };
        touchFeature = {LV2_UI__touch, &touch};
        resize.handle = this;
        // Keeps the latest size asked for, without resizing the parent. Zero tells the plug-in
        // that the request succeeded.
        resize.ui_resize = [](LV2UI_Feature_Handle handle, int width, int height) {
            auto* self = static_cast<Lv2Ui*>(handle);
            self->width = width;
            self->height = height;
            return 0;
        };
        resizeFeature = {LV2_UI__resize, &resize};
    }
    void TearDown() override
    {
        // The window goes before the DSP instance whose handle it was given, and the parent goes
        // last. A test that cleaned up its own window must have set ui to null, or it would be
        // cleaned up twice.
        if (ui != nullptr)
            descriptor->cleanup(ui);
        ui = nullptr;
        dsp.reset();
        if (xhost != nullptr)
            xhost->destroyWindow(parent);
    }

    // Takes the list by value and appends the URID map and the null that ends an LV2 feature
    // array, so callers name only the features their case is about. Returns null when the plug-in
    // refuses.
    LV2UI_Handle instantiate(std::vector<const LV2_Feature*> features)
    {
        features.push_back(&urids.mapFeature);
        features.push_back(nullptr);
        LV2UI_Widget widget = nullptr;
        auto write = [](LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                        const void* buffer) {
            // Format 0 with four bytes is a plain float for a control port. Anything else is
            // dropped and does not show up in calls.
            if (size == sizeof(float) && format == 0)
                static_cast<Lv2Ui*>(const_cast<void*>(controller))
                    ->calls.push_back({HostCall::kWrite, port, *static_cast<const float*>(buffer), false});
        };
        LV2UI_Handle made = descriptor->instantiate(descriptor, lv2_test::kStereoUri, EDGEFORM_LV2_BUNDLE, write, this,
                                                    &widget, features.data());
        // The widget the plug-in hands back is its X window id. After a refusal the member keeps
        // the id of the window opened before.
        if (made != nullptr)
            this->widget = static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(widget));
        return made;
    }

    // One turn of the host's UI loop. A result other than 0 would mean that the window was closed.
    // The assertion leaves only this function, not the test that called it.
    void idle()
    {
        const auto* interface =
            static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(interface, nullptr);
        EXPECT_EQ(interface->idle(ui), 0);
    }
    bool idleUntil(const std::function<bool()>& condition)
    {
        // The editor gets a turn before each check, since what the tests wait for comes from its
        // handling of input during idle.
        return eventually([&] {
            idle();
            return condition();
        });
    }
    void pointAt(int x, int y) { xhost->moveTo(kParentX + x, kParentY + y); }
    size_t count(HostCall::Kind kind, uint32_t port) const
    {
        size_t n = 0;
        for (const HostCall& call : calls)
            n += call.kind == kind && call.port == port ? 1u : 0u;
        return n;
    }

    static testing_host::XvfbServer* server;
    static testing_host::ScratchFolder* home;
    static void* library;
    const LV2UI_Descriptor* descriptor = nullptr;
    std::unique_ptr<x11host_test::XcbHost> xhost;
    xcb_window_t parent = 0;
    xcb_window_t widget = 0;
    UridMap urids;
    // The order matters: members are destroyed from last to first, so the instance goes before the
    // world that loaded its plug-in, and the world before the folder it was read from.
    std::unique_ptr<lv2_test::PrivateLv2Path> path;
    std::unique_ptr<lv2_test::World> world;
    std::unique_ptr<Instance> dsp;
    LV2_Feature instanceAccess{};
    LV2_Feature parentFeature{};
    LV2UI_Touch touch{};
    LV2_Feature touchFeature{};
    LV2UI_Resize resize{};
    LV2_Feature resizeFeature{};
    LV2UI_Handle ui = nullptr;
    std::vector<HostCall> calls;
    int width = 0;
    int height = 0;
};

testing_host::XvfbServer* Lv2Ui::server = nullptr;
testing_host::ScratchFolder* Lv2Ui::home = nullptr;
void* Lv2Ui::library = nullptr;

TEST_F(Lv2Ui, WithoutInstanceAccessOrAParentWindowThereIsNoWindow)
{
    LV2_Feature missingWindow = {LV2_UI__parent, reinterpret_cast<void*>(uintptr_t{0x3fffff0})};
    const struct {
        const char* what;
        std::vector<const LV2_Feature*> features;
    } cases[] = {
        {"no instance-access", {&parentFeature, &touchFeature}},
        {"no parent", {&instanceAccess, &touchFeature}},
        {"a parent that does not exist", {&instanceAccess, &missingWindow}},
    };
    // Each refusal must also leave nothing behind: no child under the parent and no X error on the
    // host's connection.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(instantiate(c.features), nullptr);
        EXPECT_TRUE(xhost->children(parent).empty());
        EXPECT_EQ(xhost->takeErrors(), 0);
    }
    // The instance is free for a window afterwards.
    ui = instantiate({&instanceAccess, &parentFeature});
    // Touch and resize are left out here, so this also shows that the editor opens without them.
    EXPECT_NE(ui, nullptr);
}

TEST_F(Lv2Ui, TheHostsScaleFactorZoomsTheWindowAndAnUnusableOneIsIgnored)
{
    // The first row implies a base size of 410 by 337. At 1.5 that gives 615 by 505.5, and the
    // height rounds up to 506. A factor of 9 falls back to the unscaled size and is not clamped to
    // a largest zoom.
    const struct {
        float scaleFactor;
        int width;
        int height;
    } cases[] = {
        {2.0f, 820, 674},
        {1.5f, 615, 506},
        {0.0f, layout::kWindowWidth, layout::kWindowHeight},
        {-2.0f, layout::kWindowWidth, layout::kWindowHeight},
        {std::nanf(""), layout::kWindowWidth, layout::kWindowHeight},
        {9.0f, layout::kWindowWidth, layout::kWindowHeight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scaleFactor);
        const float value = c.scaleFactor;
        // Key and type are numbers from the same map that instantiate passes on, otherwise the
        // plug-in could not recognise them. The entry with key 0 and a null value ends the list.
        const LV2_Options_Option options[] = {
            {LV2_OPTIONS_INSTANCE, 0, urids.id(LV2_UI__scaleFactor), sizeof(float), urids.id(LV2_ATOM__Float), &value},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
        };
        const LV2_Feature optionsFeature = {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(options)};
        ui = instantiate({&instanceAccess, &parentFeature, &resizeFeature, &optionsFeature});
        ASSERT_NE(ui, nullptr);
        // The size is checked twice: as the plug-in asked for it through ui_resize, and as the X
        // server has it.
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        x11host_test::WindowGeometry geometry;
        ASSERT_TRUE(xhost->geometry(widget, geometry));
        EXPECT_EQ(geometry.width, c.width);
        EXPECT_EQ(geometry.height, c.height);
        // One instance takes one window at a time, so this one has to close before the next factor
        // is tried.
        descriptor->cleanup(ui);
        ui = nullptr;
        ASSERT_TRUE(eventually([&] { return xhost->children(parent).empty(); }));
    }
}

TEST_F(Lv2Ui, TheWindowEmbedsAtItsSizeAndADragArrivesAsPortWritesInsideOneTouch)
{
    ui = instantiate({&instanceAccess, &parentFeature, &touchFeature, &resizeFeature});
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(width, layout::kWindowWidth);
    EXPECT_EQ(height, layout::kWindowHeight);
    ASSERT_TRUE(eventually([&] { return !xhost->children(parent).empty(); }));
    EXPECT_EQ(xhost->children(parent).back(), widget);
    // A second window on the same instance is refused while this one is open.
    EXPECT_EQ(instantiate({&instanceAccess, &parentFeature}), nullptr);
    idle();

    // Gain's handle starts at 0 dB, the middle of its travel.
    const CRect slider = layout::kSliders[0];
    // The handle's top moves over the slider's height less the handle's own. With a slider of 120
    // and a handle of 20, travel is 100 and the middle handle's centre lies 50 + 10 = 60 below the
    // slider's top.
    const int travel = slider.height() - layout::kHandleHeight;
    const int x = (slider.left + slider.right) / 2;
    const int y = slider.top + travel / 2 + layout::kHandleHeight / 2;
    pointAt(x, y);
    xhost->button(true, 1);
    ASSERT_TRUE(idleUntil([&] { return count(HostCall::kTouch, kGainPort) == 1; }));
    // Three moves of 10 pixels upwards. Each waits for a new write before the next, so that the
    // moves cannot merge into one.
    for (int step = 1; step <= 3; ++step) {
        pointAt(x, y - step * 10);
        const size_t before = count(HostCall::kWrite, kGainPort);
        ASSERT_TRUE(idleUntil([&] { return count(HostCall::kWrite, kGainPort) > before; })) << "step " << step;
    }
    xhost->button(false, 1);
    // The second touch is the release; the first was the grab.
    ASSERT_TRUE(idleUntil([&] { return count(HostCall::kTouch, kGainPort) == 2; }));

    // Begin, then only Gain's writes, rising in dB, then end.
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls.front().kind, HostCall::kTouch);
    EXPECT_TRUE(calls.front().grabbed);
    EXPECT_EQ(calls.back().kind, HostCall::kTouch);
    EXPECT_FALSE(calls.back().grabbed);
    float last = 0.0f;
    // Skips the first and last calls, which are the touches. Starting from 0 dB, each write must
    // be strictly higher than the one before, so a repeated value fails too.
    for (size_t i = 1; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].kind, HostCall::kWrite);
        EXPECT_EQ(calls[i].port, kGainPort);
        EXPECT_GT(calls[i].value, last);
        last = calls[i].value;
    }
    // 30 pixels of the slider's travel, in dB.
    EXPECT_NEAR(last, 48.0f * 30.0f / static_cast<float>(travel), 48.0f / static_cast<float>(travel));

    // The host hands the value to the DSP through the port: that changes nothing the window
    // would report again.
    calls.clear();
    // The control port is connected to this float, so the DSP sees the new value in the next run.
    // The block itself is 64 silent frames on two channels.
    dsp->controls[kGainPort] = last;
    std::vector<std::vector<float>> out;
    dsp->run({std::vector<float>(64), std::vector<float>(64)}, 0, 64, out);
    // Twenty turns give the editor ample chance to notice the changed value. Had it echoed that
    // back to the host, a write would be in calls.
    for (int i = 0; i < 20; ++i)
        idle();
    EXPECT_TRUE(calls.empty());
}

} // namespace
