// The Windows editor window on a real display (wine on a private X server). This program
// is the host: it makes a top-level window of its own, puts the editor's window in it,
// dispatches messages as a host's loop does and sends input through the system's input
// queue (SendInput), the way a user's mouse and keyboard reach a window.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/NativeWindow.h"
#include "TestHost.h"
#include "win32/LoadedLibrary.h"

namespace {

using platform::Key;
using platform::NativeWindow;
using platform::PixelImage;
using platform::PixelRect;
using platform::WindowEvent;
using platform::WindowStatus;
using Type = WindowEvent::Type;

// Plays the host for a NativeWindow and checks it from both ends: pixels read back from the
// display, and events taken from the window's queue. A test typically presents an image or sends
// input, dispatches messages until the window has queued what it made of them, then moves those
// events into a Recorder and compares them. Events and present calls name a surface: 0 is the
// editor's window, and openPopup gives the other numbers. The tests share one system pointer,
// keyboard focus and mouse capture, so a button left down or a capture left held would reach into
// the next test.
constexpr int32_t kWidth = 300;
constexpr int32_t kHeight = 200;

// -- The host side ------------------------------------------------------------------

using window_test::dispatchPending;
using window_test::hostFrame;
using window_test::mouseInput;
using window_test::pumpUntil;
using window_test::shownPixel;

// Dispatches messages for a while: for checking that something does not arrive.
void settle(DWORD ms = 200)
{
    // The condition is never met, so only the time limit ends the pump and there is no result
    // worth returning.
    pumpUntil([] { return false; }, ms);
}


/// The window a host gives the editor: a child of its frame, as hosts do.
class HostWindow {
public:
    explicit HostWindow(int32_t x = 20, int32_t y = 20)
    {
        // The position is relative to the frame's client area. At 400 by 300 the window leaves a
        // strip 100 pixels wide beside and below an editor of the default size, and
        // WS_CLIPCHILDREN keeps the host's own painting off the editor whose pixels are read back.
        handle = CreateWindowExW(0, L"EdgeformTestHost", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                                 x, y, 400, 300, hostFrame(), nullptr, GetModuleHandleW(nullptr), nullptr);
        // The system hands injected keys to the foreground window's thread, so without this the
        // keyboard tests could type into some other window.
        SetForegroundWindow(hostFrame());
        dispatchPending();
    }
    ~HostWindow()
    {
        // A test may already have destroyed this window to see how the editor takes it, so the
        // handle is checked before it is destroyed.
        if (IsWindow(handle)) {
            DestroyWindow(handle);
        }
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    uintptr_t id() const { return reinterpret_cast<uintptr_t>(handle); }

    HWND handle = nullptr;
};

/// Everything a window reported so far.
struct Recorder {
    // Keeps a plain pointer and owns nothing: once the window is reset, take and waitFor must not
    // be called any more, though the recorded events stay readable.
    explicit Recorder(NativeWindow& target) : window(&target) {}

    void take()
    {
        // Empties the window's queue and appends to what was recorded before. Nothing is dropped
        // until a test clears the events itself.
        WindowEvent event;
        while (window->nextEvent(event)) {
            events.push_back(event);
        }
    }

    /// Dispatches messages and takes events until one matches; false if none came.
    bool waitFor(const std::function<bool(const WindowEvent&)>& match)
    {
        // The match runs over the whole record, including events from before the call. A release
        // left from an earlier step would end a wait for a release at once, so tests clear the
        // events first when they need a fresh one.
        return pumpUntil([&] {
            take();
            return std::any_of(events.begin(), events.end(), match);
        });
    }

    std::vector<WindowEvent> of(Type type) const
    {
        // Copies in order of arrival, so front is the oldest event of the type and back is the
        // latest.
        std::vector<WindowEvent> found;
        std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                     [type](const WindowEvent& event) { return event.type == type; });
        return found;
    }

    NativeWindow* window;
    std::vector<WindowEvent> events;
};

auto isType(Type type)
{
    return [type](const WindowEvent& event) { return event.type == type; };
}

// -- Input through the system's queue -----------------------------------------------------

POINT onScreen(HWND window, int32_t x, int32_t y)
{
    // The point need not lie inside the window. Negative or too large coordinates convert just as
    // well, which the drag and popup tests use to aim beyond the window.
    POINT point{x, y};
    ClientToScreen(window, &point);
    return point;
}

void pointerTo(HWND window, int32_t x, int32_t y)
{
    const POINT point = onScreen(window, x, y);
    SetCursorPos(point.x, point.y);
}

// Moves the pointer, then sends a press and a release of the left button. Callers pump messages
// afterwards, usually with waitFor, before they look for the events.
void click(HWND window, int32_t x, int32_t y)
{
    pointerTo(window, x, y);
    mouseInput(MOUSEEVENTF_LEFTDOWN);
    mouseInput(MOUSEEVENTF_LEFTUP);
}

void keyInput(WORD virtualKey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

void unicodeInput(wchar_t unit)
{
    // One UTF-16 unit as a press and a release. The virtual key stays 0, as KEYEVENTF_UNICODE
    // requires, and the unit travels in the scan code field. A character outside the basic plane
    // takes two calls, high surrogate first.
    INPUT inputs[2] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = unit;
        input.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    inputs[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof inputs[0]);
}

// -- Pixels ------------------------------------------------------------------------------

struct Image {
    Image(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& colour)
        : width(width), height(height), pixels(static_cast<size_t>(width) * height)
    {
        // Asks for the colour of each pixel once, row by row from the top. The tests mask off the
        // top byte before they compare with the display.
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                pixels[static_cast<size_t>(y) * width + x] = colour(x, y);
            }
        }
    }
    // Borrows the pixels, so the image must outlive the use of the view. The last value is the row
    // length in bytes, 4 for each pixel. A temporary Image in a call to present is fine, because
    // it lives until that whole expression ends.
    PixelImage view() const { return PixelImage{pixels.data(), width, height, width * 4}; }
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;
};

// A different colour at nearly every pixel; the alpha byte varies too (it is not shown).
uint32_t gradient(int32_t x, int32_t y)
{
    // At (17, 93) the bytes are 212, 17, 93 and 296 & 0xff = 40, giving 0xd4115d28, which is shown
    // as 0x115d28. Columns 256 apart in one row get the same colour, so a pixel shifted by exactly
    // that much would go unnoticed.
    return (static_cast<uint32_t>(x * 7 + y) & 0xffu) << 24 | (static_cast<uint32_t>(x) & 0xffu) << 16 |
           (static_cast<uint32_t>(y) & 0xffu) << 8 | (static_cast<uint32_t>(x + 3 * y) & 0xffu);
}

std::wstring classNameOf(HWND window)
{
    // The zeroed buffer makes the result an empty string when the call fails, for example on a
    // window that is gone.
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// -- Fixture -------------------------------------------------------------------------------

std::unique_ptr<NativeWindow> openIn(uintptr_t parent, int32_t width = kWidth, int32_t height = kHeight)
{
    // Starts as a failure, so a creation that forgot to write the status would not pass. The check
    // here does not stop the test, so callers still have to assert that the window is not null.
    WindowStatus status = WindowStatus::kFailed;
    auto window = platform::createNativeWindow(parent, width, height, &status);
    EXPECT_EQ(status, WindowStatus::kOk) << platform::windowStatusText(status);
    return window;
}

class Win32Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = openIn(host.id());
        ASSERT_NE(window, nullptr);
        record = std::make_unique<Recorder>(*window);
        // Events that merely come from opening the window, such as motion because the pointer
        // already rests there, are taken and thrown away. Each test then starts from an empty
        // queue and an empty record.
        settle(100);
        record->take();
        record->events.clear();
    }

    HWND child() const { return reinterpret_cast<HWND>(window->handle()); }

    // Members are destroyed in reverse order: the recorder first, then the editor's window, then
    // the parent it sits in. Moving the host below the window would destroy the parent first in
    // every test.
    HostWindow host;
    std::unique_ptr<NativeWindow> window;
    std::unique_ptr<Recorder> record;
};

// -- Pixels ------------------------------------------------------------------------------

TEST_F(Win32Window, IsAVisibleChildOfTheParentAtItsTopLeftCorner)
{
    EXPECT_EQ(GetParent(child()), host.handle);
    EXPECT_TRUE(IsWindowVisible(child()));
    RECT area{};
    GetClientRect(child(), &area);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    EXPECT_EQ(area.right, kWidth);
    EXPECT_EQ(area.bottom, kHeight);
    EXPECT_EQ(onScreen(child(), 0, 0).x, onScreen(host.handle, 0, 0).x);
    EXPECT_EQ(onScreen(child(), 0, 0).y, onScreen(host.handle, 0, 0).y);
}

TEST_F(Win32Window, PresentedPixelsAreShownAndOnlyInsideTheArea)
{
    const Image first(kWidth, kHeight, gradient);
    window->present(0, first.view(), PixelRect{0, 0, kWidth, kHeight});
    const POINT points[] = {{0, 0}, {kWidth - 1, 0}, {17, 93}, {150, 100}, {kWidth - 1, kHeight - 1}};
    for (const POINT& point : points) {
        EXPECT_EQ(shownPixel(child(), point.x, point.y), first.at(point.x, point.y) & 0xffffffu)
            << "at " << point.x << ", " << point.y;
    }

    // A second image over part of the window: only that part changes.
    const Image second(kWidth, kHeight, [](int32_t, int32_t) { return 0x00123456u; });
    // Right and bottom are exclusive: the area covers columns 100 to 119 and rows 50 to 59. The
    // checks therefore expect the new colour at (119, 59) and the old one at column 120 and at row
    // 60.
    window->present(0, second.view(), PixelRect{100, 50, 120, 60});
    EXPECT_EQ(shownPixel(child(), 100, 50), 0x123456u);
    EXPECT_EQ(shownPixel(child(), 119, 59), 0x123456u);
    EXPECT_EQ(shownPixel(child(), 120, 59), first.at(120, 59) & 0xffffffu);
    EXPECT_EQ(shownPixel(child(), 99, 50), first.at(99, 50) & 0xffffffu);
    EXPECT_EQ(shownPixel(child(), 100, 60), first.at(100, 60) & 0xffffffu);

    // An area past the window and a smaller image are clipped to both.
    const Image small(50, 40, [](int32_t, int32_t) { return 0xff0000ffu; });
    // The area runs from -10 to 400 both ways, but the image has only 50 by 40 pixels and the
    // window starts at 0. What changes is columns 0 to 49 and rows 0 to 39, and the pixels just
    // past those limits keep the gradient.
    window->present(0, small.view(), PixelRect{-10, -10, 400, 400});
    EXPECT_EQ(shownPixel(child(), 0, 0), 0x0000ffu);
    EXPECT_EQ(shownPixel(child(), 49, 39), 0x0000ffu);
    EXPECT_EQ(shownPixel(child(), 50, 39), first.at(50, 39) & 0xffffffu);
    EXPECT_EQ(shownPixel(child(), 49, 40), first.at(49, 40) & 0xffffffu);
}

TEST_F(Win32Window, APaintRequestRepaintsFromTheBackBuffer)
{
    const Image image(kWidth, kHeight, gradient);
    window->present(0, image.view(), PixelRect{0, 0, kWidth, kHeight});
    // Something else draws over the window, then Windows asks it to paint itself again.
    HDC dc = GetDC(child());
    RECT all{0, 0, kWidth, kHeight};
    // Drawing through the window's own device context goes around present, so the picture the
    // window keeps for itself is not touched. The white pixel asserted below proves that the
    // display really was overwritten.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(child(), dc);
    ASSERT_EQ(shownPixel(child(), 40, 30), 0xffffffu);
    // RDW_UPDATENOW has the paint message handled inside this call, not at some later turn of the
    // message loop.
    RedrawWindow(child(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    dispatchPending();
    for (const POINT& point : {POINT{40, 30}, POINT{0, 0}, POINT{kWidth - 1, kHeight - 1}}) {
        EXPECT_EQ(shownPixel(child(), point.x, point.y), image.at(point.x, point.y) & 0xffffffu);
    }
    // The repaint is the window's own business: no event asks the editor to present again.
    EXPECT_TRUE(record->events.empty());
}

// -- Pointer -----------------------------------------------------------------------------

TEST_F(Win32Window, ButtonsArriveWithTheirNumberAndPosition)
{
    struct Case {
        DWORD down;
        DWORD up;
        int32_t button;
    };
    const Case cases[] = {{MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 1},
                          {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, 2},
                          {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 3}};
    int32_t x = 40;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.button);
        record->events.clear();
        // Each button gets a position of its own, at x 60, 80 and 100. The pointer therefore
        // really moves every round, and the motion waited for cannot be one left from the round
        // before.
        x += 20;
        pointerTo(child(), x, 30);
        ASSERT_TRUE(record->waitFor([x](const WindowEvent& e) { return e.type == Type::kMotion && e.x == x; }));
        mouseInput(each.down);
        mouseInput(each.up);
        ASSERT_TRUE(record->waitFor(isType(Type::kButtonRelease)));
        const auto presses = record->of(Type::kButtonPress);
        const auto releases = record->of(Type::kButtonRelease);
        ASSERT_EQ(presses.size(), 1u);
        ASSERT_EQ(releases.size(), 1u);
        for (const WindowEvent& event : {presses[0], releases[0]}) {
            EXPECT_EQ(event.surface, 0u);
            EXPECT_EQ(event.button, each.button);
            EXPECT_EQ(event.x, x);
            EXPECT_EQ(event.y, 30);
        }
        // The window holds the pointer only while a button is down, so the capture must be gone
        // once the release was handled.
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST_F(Win32Window, ButtonsCarryTheTimesOfTheInputNotOfTheirReading)
{
    pointerTo(child(), 50, 40);
    ASSERT_TRUE(record->waitFor([](const WindowEvent& e) { return e.type == Type::kMotion && e.x == 50; }));
    record->events.clear();
    // Input that says when it happened: a press and a release 700 ms apart, across the
    // wrap of the 32-bit tick count, read together long after.
    const DWORD pressed = 0xFFFFFF00u;
    // The press is 256 ms before the 32-bit count wraps, so the release gets 700 - 256 = 444.
    // Unsigned subtraction wraps back the same way, and 444 - 0xFFFFFF00 is again 700.
    const DWORD released = pressed + 700u;
    for (const auto& [flags, time] : {std::pair<DWORD, DWORD>{MOUSEEVENTF_LEFTDOWN, pressed},
                                      std::pair<DWORD, DWORD>{MOUSEEVENTF_LEFTUP, released}}) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flags;
        // A time other than 0 is passed on with the input as given; with 0 the system would fill
        // in its own.
        input.mi.time = time;
        SendInput(1, &input, sizeof input);
    }
    ASSERT_TRUE(record->waitFor(isType(Type::kButtonRelease)));
    const auto presses = record->of(Type::kButtonPress);
    const auto releases = record->of(Type::kButtonRelease);
    ASSERT_EQ(presses.size(), 1u);
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(presses[0].time, pressed);
    EXPECT_EQ(releases[0].time - presses[0].time, 700u);
}

TEST_F(Win32Window, ADragLeavingTheWindowKeepsArrivingUntilTheRelease)
{
    pointerTo(child(), 50, 50);
    mouseInput(MOUSEEVENTF_LEFTDOWN);
    // The capture is taken while the press is handled, so the press must have been dispatched
    // before the pointer leaves. Otherwise the motion outside would have no reason to come here.
    ASSERT_TRUE(record->waitFor(isType(Type::kButtonPress)));
    EXPECT_EQ(GetCapture(), child());

    // Past the left edge of the host's frame and below the editor: over nothing of ours.
    const int32_t outsideX = -(onScreen(child(), 0, 0).x - 20);
    // The offset cancels the window's own position and leaves the pointer at screen column 20.
    // With the window's left edge at 120, outsideX is -100, and 120 - 100 = 20.
    pointerTo(child(), outsideX, kHeight + 100);
    ASSERT_TRUE(record->waitFor([&](const WindowEvent& e) { return e.type == Type::kMotion && e.x == outsideX; }));
    EXPECT_EQ(record->of(Type::kMotion).back().y, kHeight + 100);
    mouseInput(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(record->waitFor(isType(Type::kButtonRelease)));
    const WindowEvent release = record->of(Type::kButtonRelease).back();
    EXPECT_EQ(release.button, 1);
    EXPECT_EQ(release.x, outsideX);
    EXPECT_EQ(release.y, kHeight + 100);
    EXPECT_EQ(GetCapture(), nullptr);

    // Without a button held, the pointer outside is not the window's any more.
    record->events.clear();
    pointerTo(child(), outsideX, kHeight + 120);
    // Nothing can be waited for when the point is that nothing comes, so messages are dispatched
    // for a fixed time before the record is checked.
    settle();
    record->take();
    EXPECT_TRUE(record->of(Type::kMotion).empty());
}

TEST_F(Win32Window, ADragWhoseCaptureIsTakenEndsWhereThePointerWasLast)
{
    pointerTo(child(), 60, 70);
    mouseInput(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(record->waitFor(isType(Type::kButtonPress)));
    // Another window of the host takes the pointer in the middle of the drag.
    SetCapture(host.handle);
    // No button went up here. Losing the capture alone has to end the drag, because the real
    // release would go to the other window and the editor would go on dragging.
    ASSERT_TRUE(record->waitFor(isType(Type::kButtonRelease)));
    const WindowEvent release = record->of(Type::kButtonRelease).back();
    EXPECT_EQ(release.button, 1);
    EXPECT_EQ(release.x, 60);
    EXPECT_EQ(release.y, 70);
    ReleaseCapture();
    // To the system the button is still down. It is let up and the messages are dispatched, so the
    // next test does not begin in the middle of a drag.
    mouseInput(MOUSEEVENTF_LEFTUP);
    settle();
}

TEST_F(Win32Window, WheelStepsArriveInWindowCoordinates)
{
    // Windows sends wheel messages to the window with the keyboard focus and gives the pointer's
    // position in screen coordinates. So the focus is taken first, and the 70, 80 expected below
    // shows that the position was converted.
    window->takeKeyboardFocus();
    pointerTo(child(), 70, 80);
    mouseInput(MOUSEEVENTF_WHEEL, WHEEL_DELTA);
    // One input of two steps downwards: it has to arrive as a single event of -2.0, not as two
    // events, so two scroll events are expected in all.
    mouseInput(MOUSEEVENTF_WHEEL, -2 * WHEEL_DELTA);
    ASSERT_TRUE(pumpUntil([&] {
        record->take();
        return record->of(Type::kScroll).size() >= 2;
    }));
    const auto scrolls = record->of(Type::kScroll);
    EXPECT_FLOAT_EQ(scrolls[0].scrollSteps, 1.0f);
    EXPECT_FLOAT_EQ(scrolls[1].scrollSteps, -2.0f);
    for (const WindowEvent& scroll : scrolls) {
        EXPECT_EQ(scroll.surface, 0u);
        EXPECT_EQ(scroll.x, 70);
        EXPECT_EQ(scroll.y, 80);
    }
}

// -- Keyboard ------------------------------------------------------------------------------

// What one key press gives: its Key or its text, once, with the modifiers held.
struct KeyCase {
    const char* name;
    std::vector<WORD> held; // modifier keys pressed first, released after
    WORD key;               // 0: `unicode` is typed instead
    // UTF-16 units, each sent with a press and a release of its own.
    std::vector<wchar_t> unicode;
    // Each case sets either a named key with an empty text, or kNone with a text in UTF-8.
    Key expectedKey;
    const char* expectedText;
    uint32_t expectedModifiers;
};

TEST_F(Win32Window, KeysGiveTheirKeyOrTheirTextOnce)
{
    // Two cases need more than a lookup. Control with C makes Windows produce a control character,
    // yet the letter "c" is expected along with the modifier. The pair 0xd83c, 0xdfb5 stands for
    // U+1F3B5 and must give one press with its four UTF-8 bytes, not one press for each half.
    const KeyCase cases[] = {
        {"return", {}, VK_RETURN, {}, Key::kReturn, "", 0},
        {"escape", {}, VK_ESCAPE, {}, Key::kEscape, "", 0},
        {"backspace", {}, VK_BACK, {}, Key::kBackspace, "", 0},
        {"tab", {}, VK_TAB, {}, Key::kTab, "", 0},
        {"delete", {}, VK_DELETE, {}, Key::kDelete, "", 0},
        {"left", {}, VK_LEFT, {}, Key::kLeft, "", 0},
        {"end", {}, VK_END, {}, Key::kEnd, "", 0},
        {"letter", {}, 'Q', {}, Key::kNone, "q", 0},
        {"shifted letter", {VK_SHIFT}, 'Q', {}, Key::kNone, "Q", platform::kModifierShift},
        {"digit", {}, '7', {}, Key::kNone, "7", 0},
        {"control letter", {VK_CONTROL}, 'C', {}, Key::kNone, "c", platform::kModifierControl},
        {"shift arrow", {VK_SHIFT}, VK_RIGHT, {}, Key::kRight, "", platform::kModifierShift},
        {"accented", {}, 0, {0x00e9}, Key::kNone, "\xc3\xa9", 0},
        {"outside the basic plane", {}, 0, {0xd83c, 0xdfb5}, Key::kNone, "\xf0\x9f\x8e\xb5", 0},
    };
    window->takeKeyboardFocus();
    settle(50);
    for (const KeyCase& each : cases) {
        SCOPED_TRACE(each.name);
        record->take();
        record->events.clear();
        for (WORD modifier : each.held) {
            keyInput(modifier, false);
        }
        if (each.key != 0) {
            keyInput(each.key, false);
            keyInput(each.key, true);
        } else {
            for (wchar_t unit : each.unicode) {
                unicodeInput(unit);
            }
        }
        for (WORD modifier : each.held) {
            keyInput(modifier, true);
        }
        // Whatever the key makes has arrived once the last key's release is in.
        const size_t releases = each.held.size() + (each.key != 0 ? 1 : each.unicode.size());
        // Held modifiers report their releases too, so the shifted letter waits for 1 + 1 = 2
        // releases. The surrogate pair also waits for 2, one for each unit.
        ASSERT_TRUE(pumpUntil([&] {
            record->take();
            return record->of(Type::kKeyRelease).size() >= releases;
        }));
        // A key whose text was reported twice might deliver the second press late. This extra time
        // lets it arrive, so that the count below would catch it.
        settle(50);
        record->take();
        const auto presses = record->of(Type::kKeyPress);
        // The modifiers were pressed as well, so a count of one also shows that they make no press
        // event of their own.
        ASSERT_EQ(presses.size(), 1u);
        EXPECT_EQ(presses[0].key, each.expectedKey);
        EXPECT_STREQ(presses[0].text, each.expectedText);
        EXPECT_EQ(presses[0].modifiers, each.expectedModifiers);
        EXPECT_EQ(presses[0].surface, 0u);
        for (const WindowEvent& release : record->of(Type::kKeyRelease)) {
            EXPECT_STREQ(release.text, "");
        }
        // Typed Unicode units name no key, so for them only the empty text of the releases is
        // checked.
        if (each.key != 0) {
            const auto all = record->of(Type::kKeyRelease);
            const bool releasedTheKey =
                std::any_of(all.begin(), all.end(), [&](const WindowEvent& e) { return e.key == each.expectedKey; });
            EXPECT_TRUE(releasedTheKey);
        }
    }
}

TEST_F(Win32Window, LosingTheKeyboardFocusIsReported)
{
    window->takeKeyboardFocus();
    ASSERT_EQ(GetFocus(), child());
    SetFocus(host.handle);
    ASSERT_TRUE(record->waitFor(isType(Type::kFocusOut)));
    // A popup that loses the pointer reports the same event type, so the surface number is what
    // tells the two apart.
    EXPECT_EQ(record->of(Type::kFocusOut).back().surface, 0u);
}

// -- Popups ----------------------------------------------------------------------------------

constexpr PixelRect kMenuArea{40, 50, 140, 130};

// Finds the topmost window at the centre of the area, which for kMenuArea is the point (90, 90) of
// the editor's window. If no popup lies there it returns the window underneath, so callers compare
// the result with the child or with another popup.
HWND popupWindowAt(HWND child, const PixelRect& area)
{
    return WindowFromPoint(onScreen(child, area.left + area.width() / 2, area.top + area.height() / 2));
}

TEST_F(Win32Window, APopupShowsItsPixelsAboveTheWindowAtTheArea)
{
    window->present(0, Image(kWidth, kHeight, gradient).view(), PixelRect{0, 0, kWidth, kHeight});
    const uint32_t menu = window->openPopup(kMenuArea);
    ASSERT_NE(menu, 0u);
    // Two bands with a column number in the lower one: (30, 50) must read 0x00aa00 + 30, which
    // shows a sideways shift as well as a wrong row. The point (99, 79) checked below is the last
    // pixel of the 100 by 80 area.
    const Image pixels(kMenuArea.width(), kMenuArea.height(), [](int32_t x, int32_t y) {
        return y < 40 ? 0xff3366ccu : 0xff00aa00u + static_cast<uint32_t>(x);
    });
    window->present(menu, pixels.view(), PixelRect{0, 0, pixels.width, pixels.height});
    dispatchPending();

    const HWND popup = popupWindowAt(child(), kMenuArea);
    ASSERT_NE(popup, child());
    ASSERT_NE(popup, host.handle);
    EXPECT_EQ(classNameOf(popup), classNameOf(child()));
    RECT frame{};
    GetWindowRect(popup, &frame);
    const POINT origin = onScreen(child(), kMenuArea.left, kMenuArea.top);
    EXPECT_EQ(frame.left, origin.x);
    EXPECT_EQ(frame.top, origin.y);
    EXPECT_EQ(frame.right - frame.left, kMenuArea.width());
    EXPECT_EQ(frame.bottom - frame.top, kMenuArea.height());
    EXPECT_TRUE(GetWindowLongW(popup, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Shown without taking the activation from the host's window.
    EXPECT_EQ(GetActiveWindow(), hostFrame());

    EXPECT_EQ(shownPixel(popup, 10, 10), 0x3366ccu);
    EXPECT_EQ(shownPixel(popup, 30, 50), 0x00aa00u + 30);
    EXPECT_EQ(shownPixel(popup, 99, 79), 0x00aa00u + 99);
    // The window under it keeps its own pixels.
    EXPECT_EQ(shownPixel(child(), 30, 40), gradient(30, 40) & 0xffffffu);

    window->closePopup(menu);
    // No messages are dispatched in between: the popup's window has to be gone when closePopup
    // returns.
    EXPECT_FALSE(IsWindow(popup));
}

TEST_F(Win32Window, APopupGetsClicksInsideAndOutsideItselfInItsCoordinates)
{
    const uint32_t menu = window->openPopup(kMenuArea);
    ASSERT_NE(menu, 0u);
    const HWND popup = popupWindowAt(child(), kMenuArea);
    // Opening the popup captures the pointer. That is how clicks beside it, and even outside the
    // host's frame, reach it.
    EXPECT_EQ(GetCapture(), popup);

    struct Case {
        const char* where;
        int32_t x; // in the window's coordinates
        int32_t y;
    };
    // Expected positions are these less the popup's corner at 40, 50. The click at 200, 150
    // becomes 160, 100, past the popup's 100 by 80 size, and is reported unclipped. The last case
    // works out to screen column 10.
    const Case cases[] = {
        {"inside", 60, 70},
        {"in the window beside it", 200, 150},
        {"past the host's frame", -(onScreen(child(), 0, 0).x - 10), kHeight + 120},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.where);
        record->events.clear();
        click(child(), each.x, each.y);
        ASSERT_TRUE(record->waitFor(isType(Type::kButtonRelease)));
        const auto presses = record->of(Type::kButtonPress);
        ASSERT_EQ(presses.size(), 1u);
        EXPECT_EQ(presses[0].surface, menu);
        EXPECT_EQ(presses[0].button, 1);
        EXPECT_EQ(presses[0].x, each.x - kMenuArea.left);
        EXPECT_EQ(presses[0].y, each.y - kMenuArea.top);
        // Unlike a drag in the editor's window, the end of a click must not give up the capture,
        // or the next click outside would miss the popup.
        EXPECT_EQ(GetCapture(), popup) << "the popup keeps the pointer";
    }

    window->closePopup(menu);
    EXPECT_EQ(GetCapture(), nullptr);
    record->events.clear();
    // This point lies inside the area the popup covered. With the popup closed it belongs to
    // surface 0 again, and its x is no longer reduced by 40.
    click(child(), 65, 75);
    ASSERT_TRUE(record->waitFor(isType(Type::kButtonRelease)));
    EXPECT_EQ(record->of(Type::kButtonPress).at(0).surface, 0u);
    EXPECT_EQ(record->of(Type::kButtonPress).at(0).x, 65);
}

TEST_F(Win32Window, KeysWhileAPopupIsOpenGoToTheWindowWhichGivesTheFocusBack)
{
    // The host holds the focus first, so there is an earlier owner to whom it can be given back
    // when the popup closes.
    SetFocus(host.handle);
    const uint32_t menu = window->openPopup(kMenuArea);
    ASSERT_NE(menu, 0u);
    EXPECT_EQ(GetFocus(), child());
    keyInput(VK_ESCAPE, false);
    keyInput(VK_ESCAPE, true);
    ASSERT_TRUE(record->waitFor(isType(Type::kKeyPress)));
    EXPECT_EQ(record->of(Type::kKeyPress).at(0).key, Key::kEscape);
    EXPECT_EQ(record->of(Type::kKeyPress).at(0).surface, 0u);

    window->closePopup(menu);
    EXPECT_EQ(GetFocus(), host.handle);
    settle(100);
    record->take();
    // The editor's window did lose the focus when the popup closed, but handing it back is part of
    // its own doing. Reporting it would look as if the user had gone elsewhere.
    EXPECT_TRUE(record->of(Type::kFocusOut).empty()) << "the window's own menu is no loss of focus";
}

TEST_F(Win32Window, ASubmenuTakesThePointerAndGivesItBackWhenClosed)
{
    const uint32_t menu = window->openPopup(kMenuArea);
    const HWND first = popupWindowAt(child(), kMenuArea);
    // This is 138, 60 to 218, 120. It overlaps the first menu by 2 pixels, but its centre (178,
    // 90) lies to the right of that menu's edge at 140, so popupWindowAt finds the submenu there.
    const PixelRect subArea{kMenuArea.right - 2, 60, kMenuArea.right + 78, 120};
    const uint32_t submenu = window->openPopup(subArea);
    ASSERT_NE(submenu, 0u);
    ASSERT_NE(submenu, menu);
    const HWND second = popupWindowAt(child(), subArea);
    ASSERT_NE(second, first);
    EXPECT_EQ(GetCapture(), second);

    click(child(), 60, 70); // in the first menu: the submenu holds the pointer
    ASSERT_TRUE(record->waitFor(isType(Type::kButtonRelease)));
    EXPECT_EQ(record->of(Type::kButtonPress).at(0).surface, submenu);
    // The x is relative to the submenu even though the click fell in the first menu: 60 - 138 =
    // -78.
    EXPECT_EQ(record->of(Type::kButtonPress).at(0).x, 60 - subArea.left);

    window->closePopup(submenu);
    EXPECT_FALSE(IsWindow(second));
    // Closing the inner popup hands the capture to the one below it; only closing the last popup
    // lets the pointer go.
    EXPECT_EQ(GetCapture(), first);
    window->closePopup(menu);
    EXPECT_EQ(GetCapture(), nullptr);
    settle(100);
    record->take();
    EXPECT_TRUE(record->of(Type::kFocusOut).empty());
}

TEST_F(Win32Window, APopupThatLosesThePointerToAnotherWindowSaysSo)
{
    const uint32_t menu = window->openPopup(kMenuArea);
    ASSERT_NE(menu, 0u);
    // What happens when another program or window takes the pointer (the user switched
    // program, a dialog opened).
    SetCapture(host.handle);
    ASSERT_TRUE(record->waitFor(isType(Type::kFocusOut)));
    EXPECT_EQ(record->of(Type::kFocusOut).back().surface, menu);
    // The host gives up the capture it took, so it is not carried past the end of this test.
    ReleaseCapture();
    window->closePopup(menu);
}

// -- Lifetime ----------------------------------------------------------------------------------

TEST_F(Win32Window, DestroyingTheParentReportsClosedOnceAndTakesThePopupsAlong)
{
    const uint32_t menu = window->openPopup(kMenuArea);
    const HWND popup = popupWindowAt(child(), kMenuArea);
    ASSERT_NE(menu, 0u);
    DestroyWindow(host.handle);
    // Nothing needs dispatching first: DestroyWindow calls the window procedures of the children
    // directly, so the events are already queued when it returns.
    record->take();
    ASSERT_FALSE(record->events.empty());
    EXPECT_EQ(record->events.back().type, Type::kClosed);
    EXPECT_EQ(record->of(Type::kClosed).size(), 1u);
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(GetCapture(), nullptr);

    // The editor may still call in before it lets the window go.
    window->present(0, Image(kWidth, kHeight, gradient).view(), PixelRect{0, 0, kWidth, kHeight});
    // No popup can be opened without a window. The answer is 0, which is also the number of the
    // editor's own surface and so never names a popup.
    EXPECT_EQ(window->openPopup(kMenuArea), 0u);
    window->closePopup(menu);
    window->takeKeyboardFocus();
    settle(50);
    WindowEvent event;
    EXPECT_FALSE(window->nextEvent(event));
    // The object goes after its system window did, so its destructor must cope with a handle that
    // is no longer a window.
    window.reset();
}

TEST_F(Win32Window, DestroyingTheObjectRemovesItsWindowsAndReleasesThePointer)
{
    SetFocus(host.handle);
    window->openPopup(kMenuArea);
    const HWND popup = popupWindowAt(child(), kMenuArea);
    // The handles are copied while the object still exists, because child() reads through the
    // pointer that is reset below.
    const HWND editor = child();
    ASSERT_EQ(GetCapture(), popup);
    window.reset();
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_FALSE(IsWindow(editor));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(IsWindow(host.handle));
    // The popup had moved the focus to the editor's window, so destroying the object with the
    // popup still open must restore it, as closePopup does.
    EXPECT_EQ(GetFocus(), host.handle);
    settle(50);
}

TEST(Win32WindowPair, TwoWindowsKeepTheirOwnPixelsAndEvents)
{
    HostWindow firstHost(20, 20);
    // The first host spans columns 20 to 420 of the frame, so one that starts at 450 does not
    // cover it. Both editors stay visible for reading pixels, and each click has one clear target.
    HostWindow secondHost(450, 300);
    auto first = openIn(firstHost.id());
    auto second = openIn(secondHost.id());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const HWND firstChild = reinterpret_cast<HWND>(first->handle());
    const HWND secondChild = reinterpret_cast<HWND>(second->handle());
    first->present(0, Image(kWidth, kHeight, [](int32_t, int32_t) { return 0xff102030u; }).view(),
                   PixelRect{0, 0, kWidth, kHeight});
    second->present(0, Image(kWidth, kHeight, [](int32_t, int32_t) { return 0xff405060u; }).view(),
                    PixelRect{0, 0, kWidth, kHeight});
    EXPECT_EQ(shownPixel(firstChild, 10, 10), 0x102030u);
    EXPECT_EQ(shownPixel(secondChild, 10, 10), 0x405060u);

    Recorder firstEvents(*first);
    Recorder secondEvents(*second);
    click(secondChild, 33, 44);
    ASSERT_TRUE(secondEvents.waitFor(isType(Type::kButtonRelease)));
    // waitFor emptied the second window's queue only, so the first one's is read here before it is
    // checked.
    firstEvents.take();
    EXPECT_TRUE(firstEvents.of(Type::kButtonPress).empty());
    EXPECT_EQ(secondEvents.of(Type::kButtonPress).at(0).x, 33);

    // The class outlives the first window while the second one still uses it, and is
    // registered again after the last one went.
    first.reset();
    // Without this the release of the earlier click would satisfy the wait below.
    secondEvents.events.clear();
    click(secondChild, 55, 66);
    ASSERT_TRUE(secondEvents.waitFor(isType(Type::kButtonRelease)));
    second.reset();
    auto third = openIn(secondHost.id());
    ASSERT_NE(third, nullptr);
    Recorder thirdEvents(*third);
    click(reinterpret_cast<HWND>(third->handle()), 77, 88);
    ASSERT_TRUE(thirdEvents.waitFor(isType(Type::kButtonRelease)));
    EXPECT_EQ(thirdEvents.of(Type::kButtonPress).at(0).x, 77);
}

TEST_F(Win32Window, AFullQueueGivesUpMotionFirstThenItsOldestEvents)
{
    // A host that stops calling idle while the user goes on: far more than any queue of a
    // sensible size keeps, as the window system delivers them.
    constexpr int32_t kRounds = 1000;
    for (int32_t i = 0; i < kRounds; ++i) {
        // Posted messages carry their own position, so the real pointer is not involved. The
        // column repeats after 300 rounds, and the last round, 999, ends at 999 % 300 = 99.
        const LPARAM where = MAKELPARAM(i % kWidth, 5);
        PostMessageW(child(), WM_MOUSEMOVE, 0, where);
        PostMessageW(child(), WM_LBUTTONDOWN, MK_LBUTTON, where);
        PostMessageW(child(), WM_LBUTTONUP, 0, where);
    }
    dispatchPending();
    record->take();
    ASSERT_FALSE(record->events.empty());
    // The rounds make 2000 button events, and fewer than 1000 events in all may be left. The
    // newest must be among them, because a lost release at the end would leave a button held.
    EXPECT_LT(record->events.size(), static_cast<size_t>(kRounds));
    EXPECT_TRUE(record->of(Type::kMotion).empty());
    const WindowEvent& last = record->events.back();
    EXPECT_EQ(last.type, Type::kButtonRelease);
    EXPECT_EQ(last.x, (kRounds - 1) % kWidth);
    // Motion is kept while there is room for it.
    PostMessageW(child(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
    dispatchPending();
    WindowEvent event;
    // The take above emptied the queue, so this motion finds room and is the next event.
    ASSERT_TRUE(window->nextEvent(event));
    EXPECT_EQ(event.type, Type::kMotion);
    EXPECT_EQ(event.x, 3);
}

// -- Creation ------------------------------------------------------------------------------

TEST(Win32WindowCreation, BadParentsAndSizesAreRefused)
{
    HostWindow host;
    // Makes a handle that was valid once and is stale now, a different case from 0 and from a
    // number made up. STATIC is a system class and needs no registration.
    HWND destroyed = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, host.handle, nullptr, nullptr, nullptr);
    DestroyWindow(destroyed);
    struct Case {
        const char* name;
        uintptr_t parent;
        int32_t width;
        int32_t height;
        WindowStatus expected;
    };
    // A parent that is not a window gives kBadParent, while a good parent with a size of zero or
    // less gives kFailed.
    const Case cases[] = {
        {"no parent", 0, kWidth, kHeight, WindowStatus::kBadParent},
        {"a destroyed parent", reinterpret_cast<uintptr_t>(destroyed), kWidth, kHeight, WindowStatus::kBadParent},
        {"a handle that never was a window", 0x7ffe1234u, kWidth, kHeight, WindowStatus::kBadParent},
        {"no width", host.id(), 0, kHeight, WindowStatus::kFailed},
        {"a negative height", host.id(), kWidth, -5, WindowStatus::kFailed},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Starts as success, the opposite of what is expected, so a refusal that did not write the
        // status would show.
        WindowStatus status = WindowStatus::kOk;
        EXPECT_EQ(platform::createNativeWindow(each.parent, each.width, each.height, &status), nullptr);
        EXPECT_EQ(status, each.expected);
        EXPECT_STRNE(platform::windowStatusText(status), "");
    }
    // The status pointer is optional: a refusal without one must simply return null.
    EXPECT_EQ(platform::createNativeWindow(0, kWidth, kHeight, nullptr), nullptr);
    // Nothing was left inside the parent.
    EXPECT_EQ(GetWindow(host.handle, GW_CHILD), nullptr);
}

// -- Two loaded copies of the module -----------------------------------------------------------

using CreateFunction = NativeWindow* (*)(uintptr_t, int32_t, int32_t, WindowStatus*);
using DestroyFunction = void (*)(NativeWindow*);
using HandleFunction = uintptr_t (*)(NativeWindow*);
using NextEventFunction = int (*)(NativeWindow*, WindowEvent*);

std::wstring hexOf(HMODULE module)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text;
    const auto address = reinterpret_cast<uintptr_t>(module);
    // Writes the full width of an address from its highest four bits down, with leading zeros. In
    // a 64-bit program the shift runs from 60 to 0 and 0x140000000 becomes 0000000140000000; in a
    // 32-bit one there are 8 digits.
    for (int shift = static_cast<int>(sizeof address * 8) - 4; shift >= 0; shift -= 4) {
        text += kDigits[(address >> shift) & 0xf];
    }
    return text;
}

TEST(Win32WindowModules, EachLoadedCopyHasItsOwnClassAndWindowProcedure)
{
    testing_host::LibraryCopies copies;
    // Two files with different names are loaded as two modules, whereas loading one path twice
    // would give the same module again. The first is held by a pointer so that it can be unloaded
    // in the middle of the test, and copies is declared before both so that it is destroyed after
    // them.
    auto stereo =
        std::make_unique<testing_host::LoadedLibrary>(copies.copy(EDGEFORM_WINDOW_TEST_MODULE, "Edgeform.dll"));
    testing_host::LoadedLibrary mono(copies.copy(EDGEFORM_WINDOW_TEST_MODULE, "Edgeform Mono.dll"));
    HostWindow host;
    WindowStatus status = WindowStatus::kFailed;
    auto create = [](const testing_host::LoadedLibrary& copy) {
        // Nothing checks the signature behind an exported name, so the function types above must
        // match what the module exports. A window made by one copy is used and destroyed through
        // that same copy's functions.
        return reinterpret_cast<CreateFunction>(copy.symbol("testCreateWindow"));
    };
    NativeWindow* stereoWindow = create(*stereo)(host.id(), 200, 100, &status);
    ASSERT_EQ(status, WindowStatus::kOk);
    NativeWindow* monoWindow = create(mono)(host.id(), 200, 100, &status);
    ASSERT_EQ(status, WindowStatus::kOk);
    const auto handleOf = [](const testing_host::LoadedLibrary& copy, NativeWindow* window) {
        return reinterpret_cast<HWND>(reinterpret_cast<HandleFunction>(copy.symbol("testWindowHandle"))(window));
    };
    const HWND stereoChild = handleOf(*stereo, stereoWindow);
    const HWND monoChild = handleOf(mono, monoWindow);

    // The class name ends in the module's address, so two copies in one process cannot take each
    // other's class.
    EXPECT_EQ(classNameOf(stereoChild), L"EdgeformEditor" + hexOf(stereo->module()));
    EXPECT_EQ(classNameOf(monoChild), L"EdgeformEditor" + hexOf(mono.module()));
    for (const auto& [child, module] :
         {std::pair{stereoChild, stereo->module()}, std::pair{monoChild, mono.module()}}) {
        HMODULE owner = nullptr;
        const auto procedure = reinterpret_cast<LPCWSTR>(GetWindowLongPtrW(child, GWLP_WNDPROC));
        // With FROM_ADDRESS the second argument is an address inside a module, not a name.
        // UNCHANGED_REFCOUNT matters here: otherwise this query would add a reference to the first
        // copy and the reset below would no longer unload it.
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           procedure, &owner);
        EXPECT_EQ(owner, module);
    }

    // The first copy goes away completely; the second one's window still works.
    reinterpret_cast<DestroyFunction>(stereo->symbol("testDestroyWindow"))(stereoWindow);
    stereo.reset();
    PostMessageW(monoChild, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 34));
    dispatchPending();
    const auto next = reinterpret_cast<NextEventFunction>(mono.symbol("testNextEvent"));
    WindowEvent event;
    ASSERT_EQ(next(monoWindow, &event), 1);
    EXPECT_EQ(event.type, Type::kButtonPress);
    EXPECT_EQ(event.x, 12);
    EXPECT_EQ(event.y, 34);
    // These windows are raw pointers that nothing else frees, so the second one is destroyed by
    // hand while its module is still loaded.
    reinterpret_cast<DestroyFunction>(mono.symbol("testDestroyWindow"))(monoWindow);
    EXPECT_FALSE(IsWindow(monoChild));
}

TEST(Win32WindowModules, InAProgramTheClassIsNamedAfterTheProgram)
{
    HostWindow host;
    auto window = openIn(host.id());
    ASSERT_NE(window, nullptr);
    // Here the window code is linked into the test program itself, so the address in the name is
    // that of the executable, which GetModuleHandleW(nullptr) returns.
    EXPECT_EQ(classNameOf(reinterpret_cast<HWND>(window->handle())),
              L"EdgeformEditor" + hexOf(GetModuleHandleW(nullptr)));
}

} // namespace
