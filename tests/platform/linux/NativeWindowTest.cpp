// The X11 window against a real virtual X server: the test plays the host, making the
// parent window with its own xcb connection, reading pixels back and typing and clicking
// through the XTEST extension.

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "ScopedEnvironment.h"
#include "platform/NativeWindow.h"
#include "support/XvfbServer.h"

namespace {

using platform::Key;
using platform::NativeWindow;
using platform::PixelImage;
using platform::PixelRect;
using platform::WindowEvent;
using platform::WindowStatus;
using Type = WindowEvent::Type;

// Where the host puts its window on the root, and the sizes of both windows.
constexpr int kParentX = 50;
// The child window sits at the parent's origin, so window point x, y is root point 50 + x, 40 + y;
// 30, 20 in the window is 80, 60 on the root. The expected coordinates in the tests rest on this
// sum.
constexpr int kParentY = 40;
constexpr int kParentWidth = 500;
constexpr int kParentHeight = 400;
// The child is 100 pixels smaller than the parent both ways, which leaves room to move the pointer
// out of the child while it stays over the parent.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Keysyms the tests type (from X11/keysymdef.h).
constexpr xcb_keysym_t kKeysymA = 0x61;
constexpr xcb_keysym_t kKeysymReturn = 0xff0d;
constexpr xcb_keysym_t kKeysymEscape = 0xff1b;
constexpr xcb_keysym_t kKeysymShiftL = 0xffe1;
constexpr xcb_keysym_t kKeysymControlL = 0xffe3;
constexpr xcb_keysym_t kKeysymAltL = 0xffe9;
constexpr xcb_keysym_t kKeysymSuperL = 0xffeb;

// The timeout bounds a wait that is going to fail; a wait that succeeds returns at the first poll
// that sees its result, so a generous limit does not slow passing tests.
constexpr auto kEventTimeout = std::chrono::seconds(5);
constexpr auto kPollPause = std::chrono::milliseconds(2);

// Asks `condition` until it holds or the timeout passes: for effects of requests the
// window sent on its own connection, which the server carries out in its own time.
bool eventually(const std::function<bool()>& condition)
{
    // The steady clock keeps the limit unaffected by changes to the system time. The condition is
    // asked before the deadline is checked, so it runs at least once, and once more after the last
    // pause.
    const auto deadline = std::chrono::steady_clock::now() + kEventTimeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollPause);
    }
    return true;
}

// xcb hands out replies allocated with malloc that the caller must free, so the default delete
// would be the wrong release. A failed request gives a null reply, for which unique_ptr does not
// call the deleter.
template <typename T> struct Freed {
    void operator()(T* pointer) const { std::free(pointer); }
};
template <typename T> using Reply = std::unique_ptr<T, Freed<T>>;

// An opaque colour that varies with column, row and seed, so shifted rows, swapped axes or the
// wrong image show up as different pixels. For x 10, y 5, seed 2: red 42, green 31, blue 10 ^ 5 ^
// 2 = 13, giving 0xff2a1f0d.
uint32_t pattern(int x, int y, int seed)
{
    return 0xff000000u | static_cast<uint32_t>(((x * 4 + seed) & 0xff) << 16 | ((y * 5 + seed * 3) & 0xff) << 8 |
                                               ((x ^ y ^ seed) & 0xff));
}

// A kit image with padding at the end of each row, so stride and width differ.
struct TestImage {
    TestImage(int width, int height, int seed) : width(width), height(height), stride(width + 7)
    {
        // The padding keeps this filler value, since the loops below write the first `width`
        // pixels of each row. Code that took the width for the row pitch would pick up filler and
        // slanted rows.
        pixels.assign(static_cast<size_t>(stride) * height, 0xdeadbeefu);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                pixels[static_cast<size_t>(y) * stride + x] = pattern(x, y, seed);
            }
        }
    }
    // The stride is counted in pixels here but passed on in bytes: a 400 wide image has a stride
    // of 407 pixels, or 1628 bytes. The view points into `pixels`, so the image must outlive its
    // use.
    PixelImage view() const { return {pixels.data(), width, height, stride * 4}; }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * stride + x]; }

    int width;
    int height;
    int stride;
    std::vector<uint32_t> pixels;
};

// The host's side: its own connection, its window, and the fake input device.
class Host {
public:
    explicit Host(const std::string& display)
    {
        // xcb_connect returns a connection object even on failure, and that object must still be
        // disconnected, which is why the destructor does so without a check. After a failure
        // `parent` stays XCB_NONE and ok() is false.
        connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection)) {
            return;
        }
        screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        parent = createWindow(screen->root, kParentX, kParentY, kParentWidth, kParentHeight);
        // The window under test uses another connection, and the server promises no order between
        // two connections. Without this round trip it could name a parent that the server has not
        // created yet.
        sync();
    }
    ~Host() { xcb_disconnect(connection); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    bool ok() const { return !xcb_connection_has_error(connection) && parent != XCB_NONE; }

    // The id is made on the client's side and the requests are just queued, so a returned id does
    // not prove that the window exists. Call sync() before another connection uses it.
    xcb_window_t createWindow(xcb_window_t in, int x, int y, int width, int height)
    {
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t values[] = {screen->white_pixel};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, in, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
        xcb_map_window(connection, window);
        return window;
    }

    // A round trip: everything sent before it has been carried out by the server.
    void sync() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }

    // Detail 0 makes the motion absolute, in root coordinates. The round trip means the server has
    // moved the pointer on return, but the window's own connection may still have the event
    // waiting to be read.
    void moveTo(int rootX, int rootY)
    {
        xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                            static_cast<int16_t>(rootX), static_cast<int16_t>(rootY), 0);
        sync();
    }
    // The press or release happens wherever the pointer is now, so the position arguments stay
    // zero and callers use moveTo() first.
    void button(bool press, int number)
    {
        xcb_test_fake_input(connection, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, static_cast<uint8_t>(number),
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    void click(int number)
    {
        button(true, number);
        button(false, number);
    }
    // XTEST takes keycodes, not keysyms, so the server's current mapping is looked up for each
    // call. The server sends the event to the focus window, or to the client that holds a keyboard
    // grab.
    void key(bool press, xcb_keysym_t keysym)
    {
        xcb_test_fake_input(connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycodeOf(keysym), XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        sync();
    }

    xcb_keycode_t keycodeOf(xcb_keysym_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        // Keycodes lie between 8 and 255, so there are at most 248 of them and the count fits the
        // request's 8-bit field.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<uint8_t>(count)),
            nullptr));
        if (!mapping) {
            return 0;
        }
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
        for (int code = 0; code < count; ++code) {
            // The mapping is a table with keysyms_per_keycode entries for each key, and the first
            // entry is the unshifted symbol. With 7 entries per key and a lowest keycode of 8,
            // index 30 reads symbols[210] and stands for keycode 38. A symbol reached through
            // Shift is not found, so tests type "A" as Shift plus the "a" key.
            if (mapping->keysyms_per_keycode > 0 && symbols[code * mapping->keysyms_per_keycode] == keysym) {
                return static_cast<xcb_keycode_t>(setup->min_keycode + code);
            }
        }
        ADD_FAILURE() << "no keycode for keysym " << std::hex << keysym;
        return 0;
    }

    // The 24 colour bits of the window's pixels in `area`, row by row; empty when the
    // server refused.
    std::vector<uint32_t> readPixels(xcb_window_t window, const PixelRect& area)
    {
        Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(area.left),
                          static_cast<int16_t>(area.top), static_cast<uint16_t>(area.width()),
                          static_cast<uint16_t>(area.height()), ~0u),
            nullptr));
        std::vector<uint32_t> pixels;
        const size_t count = static_cast<size_t>(area.width()) * area.height();
        // The copy below needs four bytes per pixel: a 100 × 60 area must bring 24,000 bytes. A
        // shorter reply, as from a screen with a smaller pixel format, is treated like a refusal
        // instead of being read past its end.
        if (!image || static_cast<size_t>(xcb_get_image_data_length(image.get())) < count * 4) {
            return pixels;
        }
        pixels.resize(count);
        std::memcpy(pixels.data(), xcb_get_image_data(image.get()), count * 4);
        for (uint32_t& pixel : pixels) {
            // In a 24-bit deep window the fourth byte carries no colour and its value is not
            // defined, so comparisons leave it out on both sides.
            pixel &= 0xffffffu;
        }
        return pixels;
    }

    // The top-level window under a point of the root (a popup, say).
    xcb_window_t topLevelAt(int rootX, int rootY)
    {
        // Translating from the root to the root leaves the point unchanged; the useful part is the
        // reply's child, the topmost mapped child of the root that contains the point. It is
        // XCB_NONE over bare root.
        Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
            connection,
            xcb_translate_coordinates(connection, screen->root, screen->root, static_cast<int16_t>(rootX),
                                      static_cast<int16_t>(rootY)),
            nullptr));
        return reply ? reply->child : XCB_NONE;
    }

    // True once some other client holds the pointer grab: ours is refused.
    bool pointerGrabbedElsewhere()
    {
        // X has no request that asks who holds a grab, so this tries to take one and looks at the
        // answer.
        Reply<xcb_grab_pointer_reply_t> reply(xcb_grab_pointer_reply(
            connection,
            xcb_grab_pointer(connection, 0, screen->root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
            nullptr));
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
            // A grab that succeeded must be given back at once, and the server must have handled
            // that before returning; otherwise this connection would swallow the clicks that the
            // test sends next.
            xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
            sync();
            return false;
        }
        // A missing reply or another refusal, such as a frozen pointer, does not count as a grab
        // held elsewhere.
        return reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    }

    xcb_window_t focus()
    {
        Reply<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        return reply ? reply->focus : XCB_NONE;
    }

    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    // Tests that destroy this window set the id back to XCB_NONE, after which ok() is false.
    xcb_window_t parent = XCB_NONE;
};

// Pumps the window's events until one matches, or the timeout passes. Every event seen is
// kept for the failure message.
class EventLog {
public:
    // Events read before the match are used up, and those after it stay queued for the next call.
    // Waits must therefore follow the order in which events arrive: an event that one wait passed
    // over can no longer be found by a later one. `found` is written on a match and left alone on
    // a timeout.
    bool waitFor(NativeWindow& window, const std::function<bool(const WindowEvent&)>& match,
                 WindowEvent* found = nullptr)
    {
        const auto deadline = std::chrono::steady_clock::now() + kEventTimeout;
        while (std::chrono::steady_clock::now() < deadline) {
            WindowEvent event;
            while (window.nextEvent(event)) {
                seen.push_back(event);
                if (match(event)) {
                    if (found != nullptr) {
                        *found = event;
                    }
                    return true;
                }
            }
            std::this_thread::sleep_for(kPollPause);
        }
        return false;
    }
    // The surface is 0 for the main window and the id from openPopup() for a popup, so an event of
    // the right type on the wrong surface is passed over.
    bool waitFor(NativeWindow& window, Type type, uint32_t surface, WindowEvent* found = nullptr)
    {
        return waitFor(
            window, [&](const WindowEvent& event) { return event.type == type && event.surface == surface; }, found);
    }
    // Takes whatever arrives during a short while.
    void drain(NativeWindow& window)
    {
        // The absence of an event cannot be waited for, so the tests that expect silence listen
        // for this fixed time and then examine `seen`.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        WindowEvent event;
        while (std::chrono::steady_clock::now() < until) {
            while (window.nextEvent(event)) {
                seen.push_back(event);
            }
            std::this_thread::sleep_for(kPollPause);
        }
    }
    std::string describe() const
    {
        std::string text = "events seen:";
        for (const WindowEvent& event : seen) {
            text += " {type " + std::to_string(static_cast<int>(event.type)) + " surface " +
                    std::to_string(event.surface) + " at " + std::to_string(event.x) + "," + std::to_string(event.y) +
                    " button " + std::to_string(event.button) + " key " + std::to_string(static_cast<int>(event.key)) +
                    " text '" + event.text + "'}";
        }
        return text;
    }

    std::vector<WindowEvent> seen;
};

// One X server serves the whole suite, while each test makes its own host connection, parent and
// window. DISPLAY is set before any window is created because the window finds its server through
// it.
class NativeWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new testing_host::XvfbServer; }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use `host_`
        // without a check.
        ASSERT_TRUE(server_->running()) << "the display tests need a virtual X server: " << server_->error();
        environment_.set("DISPLAY", server_->display());
        host_ = std::make_unique<Host>(server_->display());
        ASSERT_TRUE(host_->ok()) << "cannot connect to " << server_->display();
    }

    // A window in the host's parent, shown: its first Expose has arrived.
    std::unique_ptr<NativeWindow> openShown(EventLog& log)
    {
        // The status starts as a failure so that a call which forgot to write it would not pass
        // for success.
        WindowStatus status = WindowStatus::kFailed;
        auto window = platform::createNativeWindow(host_->parent, kWidth, kHeight, &status);
        EXPECT_EQ(status, WindowStatus::kOk) << platform::windowStatusText(status);
        if (window) {
            // Drawing to a window that is not yet viewable is lost, so the first Expose must have
            // come before a test presents pixels and reads them back.
            EXPECT_TRUE(log.waitFor(*window, Type::kExpose, 0)) << log.describe();
        }
        return window;
    }

    // Pointer over a point of the child window, with its motion received.
    void pointAt(NativeWindow& window, EventLog& log, int x, int y)
    {
        // Waiting for the exact motion also uses up the events queued before it, so what a test
        // reads next comes from its own later input.
        host_->moveTo(kParentX + x, kParentY + y);
        EXPECT_TRUE(log.waitFor(window, [&](const WindowEvent& event) {
            return event.type == Type::kMotion && event.x == x && event.y == y;
        })) << log.describe();
    }

    static testing_host::XvfbServer* server_;
    edgeform_test::ScopedEnvironment environment_;
    std::unique_ptr<Host> host_;
};

testing_host::XvfbServer* NativeWindowTest::server_ = nullptr;

TEST(WindowStatusTextTest, NamesEveryStatus)
{
    EXPECT_STREQ(platform::windowStatusText(WindowStatus::kOk), "ok");
    EXPECT_STREQ(platform::windowStatusText(WindowStatus::kNoDisplay), "no display");
    EXPECT_STREQ(platform::windowStatusText(WindowStatus::kBadParent), "bad parent window");
    EXPECT_STREQ(platform::windowStatusText(WindowStatus::kFailed), "window could not be created");
}

TEST_F(NativeWindowTest, IsAMappedChildOfTheParentAtTheOrigin)
{
    EventLog log;
    auto window = openShown(log);
    ASSERT_TRUE(window);
    // The host's connection asks the server directly, so this checks the real window and not what
    // the window object believes. The position is relative to the parent, not to the root.
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
        host_->connection, xcb_get_geometry(host_->connection, static_cast<xcb_window_t>(window->handle())), nullptr));
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->x, 0);
    EXPECT_EQ(geometry->y, 0);
    EXPECT_EQ(geometry->width, kWidth);
    EXPECT_EQ(geometry->height, kHeight);
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(
        host_->connection, xcb_query_tree(host_->connection, static_cast<xcb_window_t>(window->handle())), nullptr));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->parent, host_->parent);
}

TEST_F(NativeWindowTest, PresentedPixelsReadBackExactly)
{
    EventLog log;
    auto window = openShown(log);
    ASSERT_TRUE(window);
    const auto xid = static_cast<xcb_window_t>(window->handle());

    // The whole window: more than one request's worth of rows.
    const TestImage full(kWidth, kHeight, 1);
    // This image is 400 × 300 × 4 = 480,000 bytes, while a plain X request holds at most 262,140,
    // so the transfer has to be split or use big requests.
    window->present(0, full.view(), {0, 0, kWidth, kHeight});
    // Only a part of a second image, and an area reaching past both image and window.
    const TestImage second(kWidth, kHeight, 2);
    // Right and bottom are exclusive: columns 10 to 69 and rows 5 to 44 change. The area selects
    // the same place in the image and in the window, so pixel 10, 5 comes from pixel 10, 5 of the
    // image.
    window->present(0, second.view(), {10, 5, 70, 45});
    const TestImage small(64, 48, 3);
    window->present(0, small.view(), {300, 0, 900, 900}); // outside the small image: nothing
    // Clipping to the 64 × 48 image leaves 40, 30 to 64, 48, which is 24 × 18 pixels and partly
    // covers the area presented before it.
    window->present(0, small.view(), {40, 30, 900, 900}); // clipped to the image's corner
    window->present(0, small.view(), {-20, -20, 0, 0});   // empty
    window->present(7, small.view(), {0, 0, 10, 10});     // unknown surface: ignored

    std::vector<uint32_t> expected(static_cast<size_t>(kWidth) * kHeight);
    // The checks follow the order of presentation, so the later image wins where two overlap: 50,
    // 35 lies in both partial areas and must show the small one.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint32_t pixel = full.at(x, y);
            if (x >= 10 && x < 70 && y >= 5 && y < 45) {
                pixel = second.at(x, y);
            }
            if (x >= 40 && x < 64 && y >= 30 && y < 48) {
                pixel = small.at(x, y);
            }
            expected[static_cast<size_t>(y) * kWidth + x] = pixel & 0xffffffu;
        }
    }
    // The window's requests travel on its own connection: read until they have landed.
    std::vector<uint32_t> shown;
    const auto deadline = std::chrono::steady_clock::now() + kEventTimeout;
    do {
        // A refused read gives an empty vector, which differs from `expected` and is tried again.
        // After a timeout the last read is kept for the report below.
        shown = host_->readPixels(xid, {0, 0, kWidth, kHeight});
        if (shown == expected) {
            break;
        }
        std::this_thread::sleep_for(kPollPause);
    } while (std::chrono::steady_clock::now() < deadline);
    ASSERT_EQ(shown.size(), expected.size());
    size_t mismatches = 0;
    // The report stops after ten differing pixels; a wholly wrong picture would otherwise print
    // 120,000 failures. Index 1205 is reported as column 5, row 3.
    for (size_t i = 0; i < expected.size() && mismatches < 10; ++i) {
        if (shown[i] != expected[i]) {
            ++mismatches;
            ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << " shows " << std::hex << shown[i]
                          << " instead of " << expected[i];
        }
    }
}

TEST_F(NativeWindowTest, ClickDragAndWheelArriveInWindowCoordinates)
{
    EventLog log;
    auto window = openShown(log);
    ASSERT_TRUE(window);

    pointAt(*window, log, 30, 20);
    WindowEvent event;
    host_->button(true, 1);
    ASSERT_TRUE(log.waitFor(*window, Type::kButtonPress, 0, &event)) << log.describe();
    EXPECT_EQ(event.button, 1);
    EXPECT_EQ(event.x, 30);
    EXPECT_EQ(event.y, 20);
    EXPECT_EQ(event.modifiers, 0u);
    host_->button(false, 1);
    ASSERT_TRUE(log.waitFor(*window, Type::kButtonRelease, 0, &event)) << log.describe();
    EXPECT_EQ(event.button, 1);
    EXPECT_EQ(event.x, 30);
    EXPECT_EQ(event.y, 20);

    // A drag with the right button that leaves the window: the implicit grab keeps
    // reporting, in window coordinates.
    pointAt(*window, log, 10, 10);
    host_->button(true, 3);
    ASSERT_TRUE(log.waitFor(*window, Type::kButtonPress, 0, &event)) << log.describe();
    EXPECT_EQ(event.button, 3);
    host_->moveTo(kParentX + 60, kParentY + 50);
    // This is window point 440, 330, outside the 400 × 300 child but still over the parent.
    // Without the grab that the press started, the motion would not be reported to the child. The
    // wait passes over the motion to 60, 50.
    host_->moveTo(kParentX + kWidth + 40, kParentY + kHeight + 30);
    ASSERT_TRUE(log.waitFor(*window, [](const WindowEvent& e) {
        return e.type == Type::kMotion && e.x == kWidth + 40 && e.y == kHeight + 30;
    })) << log.describe();
    host_->button(false, 3);
    ASSERT_TRUE(log.waitFor(*window, Type::kButtonRelease, 0, &event)) << log.describe();
    EXPECT_EQ(event.button, 3);
    EXPECT_EQ(event.x, kWidth + 40);
    EXPECT_EQ(event.y, kHeight + 30);

    pointAt(*window, log, 100, 100);
    // X has no wheel events of this kind: one notch is a click of button 4 or 5, which must come
    // out as one scroll step up or down.
    const struct {
        int button;
        float steps;
    } wheel[] = {{4, 1.0f}, {5, -1.0f}};
    for (const auto& step : wheel) {
        host_->click(step.button);
        ASSERT_TRUE(log.waitFor(*window, Type::kScroll, 0, &event)) << log.describe();
        EXPECT_EQ(event.scrollSteps, step.steps);
        EXPECT_EQ(event.x, 100);
        EXPECT_EQ(event.y, 100);
    }
    // Sideways wheel buttons and the releases of wheel buttons give nothing.
    host_->click(6);
    host_->click(7);
    // Nothing has been pumped since the last scroll, so clearing the log does not drop unread
    // events: drain() still gets whatever the release of button 5 and the clicks of 6 and 7
    // produce.
    log.seen.clear();
    log.drain(*window);
    for (const WindowEvent& seen : log.seen) {
        EXPECT_NE(seen.type, Type::kScroll);
        EXPECT_NE(seen.type, Type::kButtonRelease);
    }
}

TEST_F(NativeWindowTest, ClicksCarryTheHeldModifiers)
{
    EventLog log;
    auto window = openShown(log);
    ASSERT_TRUE(window);
    pointAt(*window, log, 50, 60);
    const struct {
        xcb_keysym_t keysym;
        uint32_t modifier;
    } cases[] = {{kKeysymShiftL, platform::kModifierShift},
                 {kKeysymControlL, platform::kModifierControl},
                 {kKeysymAltL, platform::kModifierAlt},
                 {kKeysymSuperL, platform::kModifierSuper}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "keysym " << std::hex << c.keysym);
        host_->key(true, c.keysym);
        host_->click(1);
        // The server stamps the held modifiers on the press when it happens, so the key can be let
        // go before the event is read. Releasing it here also keeps it out of the next case, which
        // compares for equality and would fail on an extra modifier.
        host_->key(false, c.keysym);
        WindowEvent event;
        ASSERT_TRUE(log.waitFor(*window, Type::kButtonPress, 0, &event)) << log.describe();
        EXPECT_EQ(event.modifiers, c.modifier);
    }
}

TEST_F(NativeWindowTest, KeysGiveTextAndKeyCodes)
{
    EventLog log;
    auto window = openShown(log);
    ASSERT_TRUE(window);
    window->takeKeyboardFocus();
    const auto xid = static_cast<xcb_window_t>(window->handle());
    // The focus request travels on the window's connection. Keys typed before the server has
    // handled it would go to another window, so the test first sees the focus arrive.
    ASSERT_TRUE(eventually([&] { return host_->focus() == xid; })) << "the window did not take the focus";
    pointAt(*window, log, 5, 5);

    WindowEvent event;
    host_->key(true, kKeysymA);
    ASSERT_TRUE(log.waitFor(*window, Type::kKeyPress, 0, &event)) << log.describe();
    EXPECT_STREQ(event.text, "a");
    EXPECT_EQ(event.key, Key::kNone);
    host_->key(false, kKeysymA);
    ASSERT_TRUE(log.waitFor(*window, Type::kKeyRelease, 0, &event)) << log.describe();
    EXPECT_STREQ(event.text, "");

    host_->key(true, kKeysymShiftL);
    host_->key(true, kKeysymA);
    // This takes the first key press in the queue and expects "A", so the press of Shift on its
    // own must not be reported as a key press.
    ASSERT_TRUE(log.waitFor(*window, Type::kKeyPress, 0, &event)) << log.describe();
    EXPECT_STREQ(event.text, "A");
    EXPECT_EQ(event.modifiers, platform::kModifierShift);
    host_->key(false, kKeysymA);
    host_->key(false, kKeysymShiftL);

    host_->key(true, kKeysymReturn);
    // The wait passes over the earlier releases. Zero modifiers below shows that Shift no longer
    // counts, and the empty text that Return is given as a key code and not as a character.
    ASSERT_TRUE(log.waitFor(*window, Type::kKeyPress, 0, &event)) << log.describe();
    EXPECT_EQ(event.key, Key::kReturn);
    EXPECT_STREQ(event.text, "");
    EXPECT_EQ(event.modifiers, 0u);
    host_->key(false, kKeysymReturn);
    ASSERT_TRUE(log.waitFor(*window, Type::kKeyRelease, 0, &event)) << log.describe();
    EXPECT_EQ(event.key, Key::kReturn);
}

TEST_F(NativeWindowTest, PopupSeesClicksInsideAndOutsideIt)
{
    EventLog log;
    auto window = openShown(log);
    ASSERT_TRUE(window);
    pointAt(*window, log, 200, 150);

    // At 20, 30 of the window: 70, 70 on the root; 100 × 60.
    const uint32_t popup = window->openPopup({20, 30, 120, 90});
    // Zero means that no popup was opened. The value is the window's own surface id, not an X
    // window id, so the test finds the X window by its place on the screen.
    ASSERT_NE(popup, 0u);
    ASSERT_TRUE(log.waitFor(*window, Type::kExpose, popup)) << log.describe();
    ASSERT_TRUE(eventually([&] { return host_->pointerGrabbedElsewhere(); })) << "the popup holds no pointer grab";

    // The popup shows its own pixels.
    const xcb_window_t popupWindow = host_->topLevelAt(75, 75);
    ASSERT_NE(popupWindow, XCB_NONE);
    ASSERT_NE(popupWindow, host_->parent);
    const TestImage image(100, 60, 4);
    window->present(popup, image.view(), {0, 0, 100, 60});
    std::vector<uint32_t> expected;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            expected.push_back(image.at(x, y) & 0xffffffu);
        }
    }
    EXPECT_TRUE(eventually([&] {
        return host_->readPixels(popupWindow, {0, 0, 100, 60}) == expected;
    })) << "the popup's pixels differ";

    // Positions are relative to the popup's corner at root 70, 70, even outside it: 10 - 70 = -60
    // and 300 - 70 = 230. The last point is 250, 160 in the main window, yet the click must be
    // reported for the popup, which is how a click outside can be noticed.
    const struct {
        int rootX;
        int rootY;
        int x;
        int y;
    } clicks[] = {
        {75, 75, 5, 5},       // inside the popup
        {10, 10, -60, -60},   // on the root, above and left of everything
        {300, 200, 230, 130}, // over the editor's own window
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(testing::Message() << "click at " << click.rootX << "," << click.rootY);
        host_->moveTo(click.rootX, click.rootY);
        host_->click(1);
        WindowEvent event;
        ASSERT_TRUE(log.waitFor(*window, Type::kButtonPress, popup, &event)) << log.describe();
        EXPECT_EQ(event.x, click.x);
        EXPECT_EQ(event.y, click.y);
        // Reading the release as well leaves no event of this click that the next case could take
        // for its own.
        ASSERT_TRUE(log.waitFor(*window, Type::kButtonRelease, popup, &event)) << log.describe();
    }
    // The keyboard grab brings keys to the popup.
    host_->key(true, kKeysymEscape);
    WindowEvent event;
    ASSERT_TRUE(log.waitFor(*window, Type::kKeyPress, popup, &event)) << log.describe();
    EXPECT_EQ(event.key, Key::kEscape);
    host_->key(false, kKeysymEscape);

    window->closePopup(popup);
    window->closePopup(popup); // twice, and unknown ids: ignored
    window->closePopup(12345);
    ASSERT_TRUE(eventually([&] { return !host_->pointerGrabbedElsewhere(); })) << "the grab outlives the popup";
    host_->moveTo(kParentX + 30, kParentY + 20);
    host_->click(1);
    // Any surface is accepted here, so a click still credited to the closed popup fails on the
    // surface check below instead of as a bare timeout.
    ASSERT_TRUE(log.waitFor(
        *window, [](const WindowEvent& e) { return e.type == Type::kButtonPress; }, &event))
        << log.describe();
    EXPECT_EQ(event.surface, 0u);
    EXPECT_EQ(event.x, 30);
    EXPECT_EQ(event.y, 20);
}

TEST_F(NativeWindowTest, PopupLeftOpenIsClosedWithTheWindow)
{
    EventLog log;
    auto window = openShown(log);
    ASSERT_TRUE(window);
    const uint32_t first = window->openPopup({0, 0, 50, 50});
    // The second popup opens while the first is still there, and neither is closed by hand:
    // destroying the window has to remove both and release the grab.
    const uint32_t second = window->openPopup({40, 0, 90, 50});
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    window.reset();
    EXPECT_TRUE(eventually([&] { return !host_->pointerGrabbedElsewhere(); }));
    // The point is 10, 10 in the window, which the first popup covered. The parent is on top there
    // again once that popup is gone.
    EXPECT_TRUE(eventually([&] { return host_->topLevelAt(kParentX + 10, kParentY + 10) == host_->parent; }));
}

TEST_F(NativeWindowTest, NoDisplayGivesNoWindow)
{
    // The number lies between 60000 and 64999, well above those that servers normally take, and
    // varies with the process: process 12345 gives ":62345".
    const std::string dead = ":" + std::to_string(60000 + getpid() % 5000);
    const char* displays[] = {dead.c_str(), nullptr, "not a display"};
    for (const char* display : displays) {
        SCOPED_TRACE(display != nullptr ? display : "(unset)");
        edgeform_test::ScopedEnvironment environment;
        if (display != nullptr) {
            environment.set("DISPLAY", display);
        } else {
            environment.unset("DISPLAY");
        }
        // Starting from success makes a call that leaves the status untouched fail the check. The
        // second call below shows that the status pointer may be null.
        WindowStatus status = WindowStatus::kOk;
        EXPECT_EQ(platform::createNativeWindow(host_->parent, kWidth, kHeight, &status), nullptr);
        EXPECT_EQ(status, WindowStatus::kNoDisplay);
        EXPECT_EQ(platform::createNativeWindow(host_->parent, kWidth, kHeight, nullptr), nullptr);
    }
}

TEST_F(NativeWindowTest, BadParentGivesNoWindow)
{
    const xcb_window_t gone = host_->createWindow(host_->screen->root, 0, 0, 10, 10);
    xcb_destroy_window(host_->connection, gone);
    // The id was valid a moment ago and now names nothing. The round trip makes sure that the
    // destruction precedes any request from the window's connection.
    host_->sync();
    // The last value does not fit the 32 bits of an X window id; cut down to them it would be 0,
    // so it has to be refused before it is narrowed.
    const uintptr_t parents[] = {0, gone, uintptr_t{1} << 40};
    for (const uintptr_t parent : parents) {
        SCOPED_TRACE(testing::Message() << "parent " << std::hex << parent);
        WindowStatus status = WindowStatus::kOk;
        EXPECT_EQ(platform::createNativeWindow(parent, kWidth, kHeight, &status), nullptr);
        EXPECT_EQ(status, WindowStatus::kBadParent);
    }
    WindowStatus status = WindowStatus::kOk;
    // The parent is good here and the zero width is at fault, since X does not allow empty
    // windows. That is why the status differs from the cases above.
    EXPECT_EQ(platform::createNativeWindow(host_->parent, 0, kHeight, &status), nullptr);
    EXPECT_EQ(status, WindowStatus::kFailed);
}

TEST_F(NativeWindowTest, ParentDestroyedFirstReportsClosedOnce)
{
    EventLog log;
    auto window = openShown(log);
    ASSERT_TRUE(window);
    const uint32_t popup = window->openPopup({0, 0, 40, 40});
    EXPECT_NE(popup, 0u);
    // The server destroys the child along with its parent, but the popup is a child of the root
    // and survives, so the window object has to deal with one dead surface and one live one.
    xcb_destroy_window(host_->connection, host_->parent);
    host_->parent = XCB_NONE;
    host_->sync();
    ASSERT_TRUE(log.waitFor(*window, Type::kClosed, 0)) << log.describe();
    WindowEvent event;
    // After kClosed the queue must stay empty, even though the loss of the window can cause
    // further X events.
    EXPECT_FALSE(window->nextEvent(event));
    // Everything after is harmless.
    const TestImage image(10, 10, 5);
    window->present(0, image.view(), {0, 0, 10, 10});
    window->present(popup, image.view(), {0, 0, 10, 10});
    window->takeKeyboardFocus();
    EXPECT_EQ(window->openPopup({0, 0, 10, 10}), 0u);
    window->closePopup(popup);
    window.reset();
    host_->sync();
}

TEST_F(NativeWindowTest, ParentDestroyedBeforeAnyEventIsReadIsHarmless)
{
    WindowStatus status = WindowStatus::kFailed;
    auto window = platform::createNativeWindow(host_->parent, kWidth, kHeight, &status);
    ASSERT_TRUE(window);
    xcb_destroy_window(host_->connection, host_->parent);
    host_->parent = XCB_NONE;
    host_->sync();
    // No event has been read, so the object cannot yet know that its window is gone; this request
    // and the cleanup after it go out for a dead id.
    window->takeKeyboardFocus();
    window.reset();
    host_->sync();
}

TEST_F(NativeWindowTest, ServerGoneReportsClosed)
{
    // This test stops its server, so it starts its own; stopping the shared one would break the
    // tests that follow.
    auto server = std::make_unique<testing_host::XvfbServer>();
    ASSERT_TRUE(server->running()) << server->error();
    edgeform_test::ScopedEnvironment environment;
    environment.set("DISPLAY", server->display());
    auto host = std::make_unique<Host>(server->display());
    ASSERT_TRUE(host->ok());
    WindowStatus status = WindowStatus::kFailed;
    auto window = platform::createNativeWindow(host->parent, kWidth, kHeight, &status);
    ASSERT_TRUE(window) << platform::windowStatusText(status);
    server.reset();
    EventLog log;
    // No parent was destroyed here: the event has to come from the broken connection itself, not
    // from a message of the server.
    ASSERT_TRUE(log.waitFor(*window, Type::kClosed, 0)) << log.describe();
    WindowEvent event;
    EXPECT_FALSE(window->nextEvent(event));
    const TestImage image(10, 10, 6);
    window->present(0, image.view(), {0, 0, 10, 10});
    EXPECT_EQ(window->openPopup({0, 0, 10, 10}), 0u);
    window.reset();
}

TEST_F(NativeWindowTest, OpensAndClosesManyTimes)
{
    const TestImage image(kWidth, kHeight, 7);
    for (int i = 0; i < 100; ++i) {
        WindowStatus status = WindowStatus::kFailed;
        auto window = platform::createNativeWindow(host_->parent, kWidth, kHeight, &status);
        ASSERT_TRUE(window) << "attempt " << i << ": " << platform::windowStatusText(status);
        // No Expose is awaited, so each round presents and tears down at whatever point the server
        // has reached. Every tenth round, 0 to 90, also opens and closes a popup.
        window->present(0, image.view(), {0, 0, kWidth, kHeight});
        if (i % 10 == 0) {
            window->closePopup(window->openPopup({0, 0, 20, 20}));
        }
        WindowEvent event;
        // This empties what is queued at the moment and does not wait for more.
        while (window->nextEvent(event)) {
        }
    }
    // No window of ours is left in the parent once the server has handled the closed
    // connections, which it does in its own time.
    int children = -1;
    EXPECT_TRUE(eventually([&] {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(host_->connection, xcb_query_tree(host_->connection, host_->parent), nullptr));
        children = tree ? tree->children_len : -1;
        return children == 0;
    })) << children
        << " windows left in the parent";
}

} // namespace
