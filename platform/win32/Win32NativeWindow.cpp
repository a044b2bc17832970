// The editor's window on Windows: a child of the host's window with a retained 32-bit
// back buffer per surface. The window procedure only records events into a bounded
// queue, which nextEvent empties; the host's own message loop dispatches the messages.

#include "platform/NativeWindow.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include <windows.h>
#include <windowsx.h>

namespace platform {

namespace {

using Type = WindowEvent::Type;

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// -- The window class ------------------------------------------------------------------

// One class per loaded copy of the module, named after the module's handle: a host that
// loads two copies (stereo and mono) gets two classes, each with its own copy's window
// procedure. Registered with the first window of this copy, unregistered with its last.
std::mutex gClassMutex;
int gClassUsers = 0;
HINSTANCE gClassModule = nullptr;
wchar_t gClassName[32] = {};

bool acquireWindowClass()
{
    std::lock_guard<std::mutex> lock(gClassMutex);
    if (gClassUsers == 0) {
        HMODULE module = nullptr;
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCWSTR>(&windowProcedure), &module) ||
            module == nullptr) {
            return false;
        }
        static const wchar_t kPrefix[] = L"EdgeformEditor";
        static const wchar_t kDigits[] = L"0123456789ABCDEF";
        std::memcpy(gClassName, kPrefix, sizeof kPrefix);
        size_t length = sizeof kPrefix / sizeof kPrefix[0] - 1;
        const auto address = reinterpret_cast<uintptr_t>(module);
        for (int shift = static_cast<int>(sizeof address * 8) - 4; shift >= 0; shift -= 4) {
            gClassName[length++] = kDigits[(address >> shift) & 0xf];
        }
        gClassName[length] = L'\0';

        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // No CS_DBLCLKS: a second click arrives as a plain press, as on the other systems.
        windowClass.style = 0;
        windowClass.lpfnWndProc = windowProcedure;
        windowClass.cbWndExtra = sizeof(LONG_PTR); // the window's Surface
        windowClass.hInstance = module;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = nullptr; // the back buffer paints everything
        windowClass.lpszClassName = gClassName;
        // A class left behind by an earlier window of this copy is this copy's own.
        if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            return false;
        }
        gClassModule = module;
    }
    ++gClassUsers;
    return true;
}

void releaseWindowClass()
{
    std::lock_guard<std::mutex> lock(gClassMutex);
    if (gClassUsers > 0 && --gClassUsers == 0) {
        UnregisterClassW(gClassName, gClassModule);
    }
}

// -- Event queue -----------------------------------------------------------------------

// Events the window procedure recorded and nextEvent has not taken yet. Fixed capacity:
// when the host stops calling idle the queue gives up motion first, since a later motion
// tells where the pointer is anyway, then its oldest events: what happened last matters
// most to the editor when it catches up.
class EventQueue {
public:
    static constexpr size_t kCapacity = 256;

    void push(const WindowEvent& event)
    {
        // A run of motion over one surface becomes its last position.
        if (event.type == Type::kMotion && count_ > 0) {
            WindowEvent& last = at(count_ - 1);
            if (last.type == Type::kMotion && last.surface == event.surface) {
                last = event;
                return;
            }
        }
        if (count_ == kCapacity && !dropOldestMotion()) {
            if (event.type == Type::kMotion) {
                return;
            }
            head_ = (head_ + 1) % kCapacity;
            --count_;
        }
        at(count_++) = event;
    }

    bool pop(WindowEvent& event)
    {
        if (count_ == 0) {
            return false;
        }
        event = events_[head_];
        head_ = (head_ + 1) % kCapacity;
        --count_;
        return true;
    }

private:
    WindowEvent& at(size_t index) { return events_[(head_ + index) % kCapacity]; }

    bool dropOldestMotion()
    {
        for (size_t i = 0; i < count_; ++i) {
            if (at(i).type == Type::kMotion) {
                for (size_t j = i; j + 1 < count_; ++j) {
                    at(j) = at(j + 1);
                }
                --count_;
                return true;
            }
        }
        return false;
    }

    std::array<WindowEvent, kCapacity> events_{};
    size_t head_ = 0;
    size_t count_ = 0;
};

// -- Helpers ---------------------------------------------------------------------------

PixelRect intersect(const PixelRect& a, const PixelRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// When the message being handled was sent: the system's tick count then, a signed 32-bit
// value that wraps; as unsigned, differences of two times are right across the wrap.
uint32_t messageTime()
{
    return static_cast<uint32_t>(GetMessageTime());
}

// The modifier keys as they were when the message being handled was sent.
uint32_t heldModifiers()
{
    uint32_t modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0) {
        modifiers |= kModifierShift;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        modifiers |= kModifierControl;
    }
    if (GetKeyState(VK_MENU) < 0) {
        modifiers |= kModifierAlt;
    }
    if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) {
        modifiers |= kModifierSuper;
    }
    return modifiers;
}

Key keyOf(WPARAM virtualKey)
{
    switch (virtualKey) {
    case VK_RETURN: return Key::kReturn;
    case VK_ESCAPE: return Key::kEscape;
    case VK_BACK: return Key::kBackspace;
    case VK_DELETE: return Key::kDelete;
    case VK_TAB: return Key::kTab;
    case VK_LEFT: return Key::kLeft;
    case VK_RIGHT: return Key::kRight;
    case VK_UP: return Key::kUp;
    case VK_DOWN: return Key::kDown;
    case VK_HOME: return Key::kHome;
    case VK_END: return Key::kEnd;
    default: return Key::kNone;
    }
}

// Writes `codePoint` as zero-terminated UTF-8 (at most 4 bytes and the zero).
void encodeUtf8(uint32_t codePoint, char (&text)[8])
{
    auto* out = reinterpret_cast<unsigned char*>(text);
    if (codePoint < 0x80) {
        *out++ = static_cast<unsigned char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<unsigned char>(0xc0 | (codePoint >> 6));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3f));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<unsigned char>(0xe0 | (codePoint >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3f));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3f));
    } else {
        *out++ = static_cast<unsigned char>(0xf0 | (codePoint >> 18));
        *out++ = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3f));
        *out++ = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3f));
        *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3f));
    }
    *out = '\0';
}

class Win32NativeWindow;

// One window of ours, the child window (id 0) or a popup, with its back buffer: a
// top-down 32-bit DIB section, whose bytes per pixel (blue, green, red, unused) are the
// kit's 0xAARRGGBB in little-endian order, so rows are copied as they are.
struct Surface {
    Win32NativeWindow* owner = nullptr;
    uint32_t id = 0;
    HWND window = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    uint32_t* pixels = nullptr;

    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface()
    {
        if (memory != nullptr) {
            SelectObject(memory, previousBitmap);
            DeleteDC(memory);
        }
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
    }

    bool createBuffer(int32_t bufferWidth, int32_t bufferHeight)
    {
        width = bufferWidth;
        height = bufferHeight;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap == nullptr || bits == nullptr) {
            return false;
        }
        memory = CreateCompatibleDC(nullptr);
        if (memory == nullptr) {
            return false;
        }
        previousBitmap = SelectObject(memory, bitmap);
        pixels = static_cast<uint32_t*>(bits);
        std::memset(pixels, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        return true;
    }
};

class Win32NativeWindow final : public NativeWindow {
public:
    ~Win32NativeWindow() override;

    WindowStatus open(HWND parent, int32_t width, int32_t height);

    void present(uint32_t surface, const PixelImage& image, const PixelRect& area) override;
    bool nextEvent(WindowEvent& event) override;
    uint32_t openPopup(const PixelRect& area) override;
    PixelRect screenArea() override;
    void closePopup(uint32_t surface) override;
    void takeKeyboardFocus() override;
    uintptr_t handle() const override { return reinterpret_cast<uintptr_t>(window_.window); }

    /// Records what `message` to one of our windows means; true when it was answered
    /// (with `result`), false when the default window procedure should run too.
    bool handleMessage(Surface& surface, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    // Counts calls of ours in progress that move the capture or the focus or destroy our
    // windows: what those cause is not news for the editor.
    struct Quiet {
        explicit Quiet(Win32NativeWindow& window) : owner(window) { ++owner.quiet_; }
        ~Quiet() { --owner.quiet_; }
        Win32NativeWindow& owner;
    };

    Surface* findSurface(uint32_t id);
    bool isOurs(HWND window) const;
    WindowEvent pointerEvent(Type type, const Surface& surface, int32_t x, int32_t y) const;
    void buttonPressed(Surface& surface, int32_t button, LPARAM lParam);
    void buttonReleased(Surface& surface, int32_t button, LPARAM lParam);
    void moved(Surface& surface, LPARAM lParam);
    void wheel(WPARAM wParam, LPARAM lParam);
    void keyDown(WPARAM virtualKey);
    void keyUp(WPARAM virtualKey);
    void character(WPARAM codeUnit);
    void captureLost(Surface& surface, HWND next);
    void destroyed(Surface& surface);
    void paint(Surface& surface);
    void restoreFocus();

    Surface window_;
    std::vector<std::unique_ptr<Surface>> popups_;
    uint32_t nextPopupId_ = 1;
    EventQueue queue_;
    bool classAcquired_ = false;
    bool gone_ = false;          // the host destroyed the window
    bool closedPending_ = false; // kClosed is still to be reported
    int quiet_ = 0;
    uint32_t buttonsDown_ = 0; // bit n: button n held since a press in the window
    bool pointerKnown_ = false;
    int32_t lastX_ = 0; // the pointer in the window, as last reported
    int32_t lastY_ = 0;
    wchar_t highSurrogate_ = 0; // first half of a character outside the basic plane
    HWND focusBeforePopup_ = nullptr;
};

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* surface = static_cast<Surface*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        surface->window = window;
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(surface));
    }
    auto* surface = reinterpret_cast<Surface*>(GetWindowLongPtrW(window, 0));
    if (surface == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, 0, 0);
        surface->window = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    if (surface->owner->handleMessage(*surface, message, wParam, lParam, result)) {
        return result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

Win32NativeWindow::~Win32NativeWindow()
{
    {
        Quiet quiet(*this);
        if (!popups_.empty()) {
            restoreFocus();
        }
        if (isOurs(GetCapture())) {
            ReleaseCapture();
        }
        for (const auto& popup : popups_) {
            if (popup->window != nullptr) {
                DestroyWindow(popup->window);
            }
        }
        if (window_.window != nullptr) {
            DestroyWindow(window_.window);
        }
    }
    popups_.clear();
    if (classAcquired_) {
        releaseWindowClass();
    }
}

WindowStatus Win32NativeWindow::open(HWND parent, int32_t width, int32_t height)
{
    if (parent == nullptr || !IsWindow(parent)) {
        return WindowStatus::kBadParent;
    }
    if (width <= 0 || height <= 0 || width > 0x7fff || height > 0x7fff) {
        return WindowStatus::kFailed;
    }
    classAcquired_ = acquireWindowClass();
    if (!classAcquired_) {
        return WindowStatus::kFailed;
    }
    window_.owner = this;
    window_.id = 0;
    if (!window_.createBuffer(width, height)) {
        return WindowStatus::kFailed;
    }
    const HWND created = CreateWindowExW(0, gClassName, L"Edgeform", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                                         width, height, parent, nullptr, gClassModule, &window_);
    if (created == nullptr) {
        window_.window = nullptr;
        return WindowStatus::kFailed;
    }
    return WindowStatus::kOk;
}

Surface* Win32NativeWindow::findSurface(uint32_t id)
{
    if (id == 0) {
        return &window_;
    }
    for (const auto& popup : popups_) {
        if (popup->id == id) {
            return popup.get();
        }
    }
    return nullptr;
}

bool Win32NativeWindow::isOurs(HWND window) const
{
    if (window == nullptr) {
        return false;
    }
    if (window == window_.window) {
        return true;
    }
    for (const auto& popup : popups_) {
        if (popup->window == window) {
            return true;
        }
    }
    return false;
}

void Win32NativeWindow::present(uint32_t surface, const PixelImage& image, const PixelRect& area)
{
    Surface* target = findSurface(surface);
    if (target == nullptr || target->window == nullptr || target->pixels == nullptr || image.pixels == nullptr ||
        image.width <= 0 || image.height <= 0 || image.stride < image.width * 4) {
        return;
    }
    const PixelRect clipped =
        intersect(intersect(area, {0, 0, image.width, image.height}), {0, 0, target->width, target->height});
    if (clipped.empty()) {
        return;
    }
    // A blit from the back buffer may still wait in this thread's GDI batch.
    GdiFlush();
    const size_t rowBytes = static_cast<size_t>(clipped.width()) * 4;
    for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
        const auto* source =
            reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(image.pixels) +
                                              static_cast<size_t>(y) * static_cast<size_t>(image.stride));
        uint32_t* row = target->pixels + static_cast<size_t>(y) * static_cast<size_t>(target->width);
        std::memcpy(row + clipped.left, source + clipped.left, rowBytes);
    }
    HDC screen = GetDC(target->window);
    if (screen != nullptr) {
        BitBlt(screen, clipped.left, clipped.top, clipped.width(), clipped.height(), target->memory, clipped.left,
               clipped.top, SRCCOPY);
        ReleaseDC(target->window, screen);
    }
}

bool Win32NativeWindow::nextEvent(WindowEvent& event)
{
    if (queue_.pop(event)) {
        return true;
    }
    if (closedPending_) {
        closedPending_ = false;
        event = WindowEvent{};
        event.type = Type::kClosed;
        return true;
    }
    return false;
}

PixelRect Win32NativeWindow::screenArea()
{
    if (gone_ || window_.window == nullptr) {
        return PixelRect{};
    }
    // The work area of the monitor showing the window: menus stay clear of the task bar.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    POINT origin{0, 0};
    if (!GetMonitorInfoW(MonitorFromWindow(window_.window, MONITOR_DEFAULTTONEAREST), &monitor) ||
        !ClientToScreen(window_.window, &origin)) {
        return PixelRect{};
    }
    return PixelRect{monitor.rcWork.left - origin.x, monitor.rcWork.top - origin.y, monitor.rcWork.right - origin.x,
                     monitor.rcWork.bottom - origin.y};
}

uint32_t Win32NativeWindow::openPopup(const PixelRect& area)
{
    if (gone_ || window_.window == nullptr || area.empty() || area.width() > 0x7fff || area.height() > 0x7fff) {
        return 0;
    }
    POINT origin{area.left, area.top};
    if (!ClientToScreen(window_.window, &origin)) {
        return 0;
    }
    std::unique_ptr<Surface> popup(new (std::nothrow) Surface);
    if (!popup || !popup->createBuffer(area.width(), area.height())) {
        return 0;
    }
    popup->owner = this;
    popup->id = nextPopupId_++;
    if (nextPopupId_ == 0) {
        nextPopupId_ = 1;
    }
    Quiet quiet(*this);
    // Owned by the host's top-level window: it stays above it and goes with it.
    const HWND created = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, gClassName, L"", WS_POPUP,
                                         origin.x, origin.y, area.width(), area.height(),
                                         GetAncestor(window_.window, GA_ROOT), nullptr, gClassModule, popup.get());
    if (created == nullptr) {
        return 0;
    }
    if (popups_.empty()) {
        // Keys reach a menu through the window, which keeps the focus while it is open.
        focusBeforePopup_ = GetFocus();
        if (focusBeforePopup_ != window_.window) {
            SetFocus(window_.window);
        }
    }
    popups_.push_back(std::move(popup));
    ShowWindow(created, SW_SHOWNOACTIVATE);
    // Every click, inside the popup or anywhere else, now comes to the popup.
    SetCapture(created);
    buttonsDown_ = 0;
    return popups_.back()->id;
}

void Win32NativeWindow::closePopup(uint32_t surface)
{
    auto found = popups_.begin();
    while (found != popups_.end() && (surface == 0 || (*found)->id != surface)) {
        ++found;
    }
    if (found == popups_.end()) {
        return;
    }
    std::unique_ptr<Surface> closing = std::move(*found);
    popups_.erase(found);
    Quiet quiet(*this);
    const HWND capture = GetCapture();
    if (popups_.empty()) {
        if (capture == closing->window) {
            ReleaseCapture();
        }
        restoreFocus();
    } else if (capture == closing->window && popups_.back()->window != nullptr) {
        // An open parent menu gets the pointer back.
        SetCapture(popups_.back()->window);
    }
    if (closing->window != nullptr) {
        DestroyWindow(closing->window);
    }
}

// Gives the focus back to where it was before the first popup took it for the window.
void Win32NativeWindow::restoreFocus()
{
    const HWND previous = focusBeforePopup_;
    focusBeforePopup_ = nullptr;
    if (previous != nullptr && previous != window_.window && window_.window != nullptr &&
        GetFocus() == window_.window && IsWindow(previous)) {
        SetFocus(previous);
    }
}

void Win32NativeWindow::takeKeyboardFocus()
{
    if (!gone_ && window_.window != nullptr) {
        SetFocus(window_.window);
    }
}

WindowEvent Win32NativeWindow::pointerEvent(Type type, const Surface& surface, int32_t x, int32_t y) const
{
    WindowEvent event;
    event.type = type;
    event.surface = surface.id;
    event.x = x;
    event.y = y;
    event.modifiers = heldModifiers();
    event.time = messageTime();
    return event;
}

void Win32NativeWindow::buttonPressed(Surface& surface, int32_t button, LPARAM lParam)
{
    WindowEvent event = pointerEvent(Type::kButtonPress, surface, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    event.button = button;
    queue_.push(event);
    if (surface.id == 0) {
        pointerKnown_ = true;
        lastX_ = event.x;
        lastY_ = event.y;
        // A drag that leaves the window keeps arriving until every button is up. While a
        // popup is open the popup holds the pointer instead.
        if (popups_.empty()) {
            buttonsDown_ |= 1u << button;
            if (GetCapture() != surface.window) {
                Quiet quiet(*this);
                SetCapture(surface.window);
            }
        }
    }
}

void Win32NativeWindow::buttonReleased(Surface& surface, int32_t button, LPARAM lParam)
{
    WindowEvent event = pointerEvent(Type::kButtonRelease, surface, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    event.button = button;
    queue_.push(event);
    if (surface.id == 0) {
        pointerKnown_ = true;
        lastX_ = event.x;
        lastY_ = event.y;
        buttonsDown_ &= ~(1u << button);
        if (buttonsDown_ == 0 && popups_.empty() && GetCapture() == surface.window) {
            Quiet quiet(*this);
            ReleaseCapture();
        }
    }
}

void Win32NativeWindow::moved(Surface& surface, LPARAM lParam)
{
    const WindowEvent event = pointerEvent(Type::kMotion, surface, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (surface.id == 0) {
        // Windows repeats WM_MOUSEMOVE without a move (after clicks, when windows appear).
        if (pointerKnown_ && event.x == lastX_ && event.y == lastY_) {
            return;
        }
        pointerKnown_ = true;
        lastX_ = event.x;
        lastY_ = event.y;
    }
    queue_.push(event);
}

// The wheel goes to the window with the focus, in screen coordinates; while a menu is
// open it is the menu's, like the clicks.
void Win32NativeWindow::wheel(WPARAM wParam, LPARAM lParam)
{
    Surface* target = popups_.empty() ? &window_ : popups_.back().get();
    POINT where{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (target->window == nullptr || !ScreenToClient(target->window, &where)) {
        return;
    }
    WindowEvent event = pointerEvent(Type::kScroll, *target, where.x, where.y);
    event.scrollSteps = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
    queue_.push(event);
}

// Keys of `Key` come from WM_KEYDOWN, printable text from WM_CHAR. The characters that
// TranslateMessage makes of Return, Tab, Escape and Backspace (and of Control with a
// letter) are control characters, which WM_CHAR drops, so no key is reported twice.
void Win32NativeWindow::keyDown(WPARAM virtualKey)
{
    WindowEvent event;
    event.type = Type::kKeyPress;
    event.modifiers = heldModifiers();
    event.time = messageTime();
    event.key = keyOf(virtualKey);
    if (event.key == Key::kNone) {
        // Control with a letter gives the letter with the Control modifier, as on the
        // other systems. Control with Alt is AltGr on many layouts: its text comes as WM_CHAR.
        const bool control = (event.modifiers & (kModifierControl | kModifierAlt)) == kModifierControl;
        if (!control || virtualKey < 'A' || virtualKey > 'Z') {
            return;
        }
        const bool shift = (event.modifiers & kModifierShift) != 0;
        event.text[0] = static_cast<char>(shift ? virtualKey : virtualKey - 'A' + 'a');
    }
    queue_.push(event);
}

void Win32NativeWindow::keyUp(WPARAM virtualKey)
{
    WindowEvent event;
    event.type = Type::kKeyRelease;
    event.modifiers = heldModifiers();
    event.time = messageTime();
    event.key = keyOf(virtualKey);
    queue_.push(event);
}

void Win32NativeWindow::character(WPARAM codeUnit)
{
    const auto unit = static_cast<wchar_t>(codeUnit & 0xffff);
    uint32_t codePoint = unit;
    if (unit >= 0xd800 && unit <= 0xdbff) {
        highSurrogate_ = unit;
        return;
    }
    if (unit >= 0xdc00 && unit <= 0xdfff) {
        if (highSurrogate_ == 0) {
            return;
        }
        codePoint = 0x10000 + ((static_cast<uint32_t>(highSurrogate_) - 0xd800) << 10) + (unit - 0xdc00);
    }
    highSurrogate_ = 0;
    if (codePoint < 0x20 || codePoint == 0x7f) {
        return;
    }
    WindowEvent event;
    event.type = Type::kKeyPress;
    event.modifiers = heldModifiers();
    event.time = messageTime();
    encodeUtf8(codePoint, event.text);
    queue_.push(event);
}

void Win32NativeWindow::captureLost(Surface& surface, HWND next)
{
    if (quiet_ > 0 || isOurs(next)) {
        return;
    }
    if (surface.id != 0) {
        // The menu no longer sees clicks outside itself (another program took the pointer,
        // the user switched program): the editor is told so that it closes the menu.
        WindowEvent event;
        event.type = Type::kFocusOut;
        event.surface = surface.id;
        queue_.push(event);
        return;
    }
    // A drag whose end the window will never see ends where the pointer was last seen.
    for (int32_t button = 1; button <= 3; ++button) {
        if (buttonsDown_ & (1u << button)) {
            WindowEvent event = pointerEvent(Type::kButtonRelease, surface, lastX_, lastY_);
            event.button = button;
            queue_.push(event);
        }
    }
    buttonsDown_ = 0;
}

void Win32NativeWindow::destroyed(Surface& surface)
{
    // A popup destroyed with its owner is just gone; the editor closes it as usual.
    if (quiet_ > 0 || surface.id != 0) {
        return;
    }
    gone_ = true;
    closedPending_ = true;
    buttonsDown_ = 0;
    Quiet quiet(*this);
    if (isOurs(GetCapture())) {
        ReleaseCapture();
    }
    for (const auto& popup : popups_) {
        if (popup->window != nullptr) {
            DestroyWindow(popup->window);
        }
    }
}

void Win32NativeWindow::paint(Surface& surface)
{
    PAINTSTRUCT paintInfo;
    HDC screen = BeginPaint(surface.window, &paintInfo);
    if (screen != nullptr && surface.memory != nullptr) {
        const RECT& area = paintInfo.rcPaint;
        BitBlt(screen, area.left, area.top, area.right - area.left, area.bottom - area.top, surface.memory, area.left,
               area.top, SRCCOPY);
    }
    EndPaint(surface.window, &paintInfo);
}

bool Win32NativeWindow::handleMessage(Surface& surface, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
    case WM_LBUTTONDOWN: buttonPressed(surface, 1, lParam); return true;
    case WM_MBUTTONDOWN: buttonPressed(surface, 2, lParam); return true;
    case WM_RBUTTONDOWN: buttonPressed(surface, 3, lParam); return true;
    case WM_LBUTTONUP: buttonReleased(surface, 1, lParam); return true;
    case WM_MBUTTONUP: buttonReleased(surface, 2, lParam); return true;
    case WM_RBUTTONUP: buttonReleased(surface, 3, lParam); return true;
    case WM_MOUSEMOVE: moved(surface, lParam); return true;
    case WM_MOUSEWHEEL: wheel(wParam, lParam); return true;
    case WM_KEYDOWN: keyDown(wParam); return true;
    case WM_KEYUP: keyUp(wParam); return true;
    case WM_CHAR: character(wParam); return true;
    case WM_GETDLGCODE:
        // A host that shows the editor in a dialog would keep Tab, Return and the arrows
        // for its own navigation.
        result = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
        return true;
    case WM_KILLFOCUS:
        if (surface.id == 0 && quiet_ == 0 && !gone_) {
            WindowEvent event;
            event.type = Type::kFocusOut;
            queue_.push(event);
        }
        return false;
    case WM_CAPTURECHANGED: captureLost(surface, reinterpret_cast<HWND>(lParam)); return true;
    case WM_MOUSEACTIVATE:
        if (surface.id != 0) {
            result = MA_NOACTIVATE; // a click in a menu leaves the host's window active
            return true;
        }
        return false;
    case WM_PAINT: paint(surface); return true;
    case WM_ERASEBKGND: result = 1; return true;
    case WM_DESTROY: destroyed(surface); return false;
    default: return false;
    }
}

} // namespace

std::unique_ptr<NativeWindow> createNativeWindow(uintptr_t parent, int32_t width, int32_t height, WindowStatus* status)
{
    WindowStatus result = WindowStatus::kFailed;
    std::unique_ptr<Win32NativeWindow> window(new (std::nothrow) Win32NativeWindow);
    if (window) {
        result = window->open(reinterpret_cast<HWND>(parent), width, height);
        if (result != WindowStatus::kOk) {
            window.reset();
        }
    }
    if (status != nullptr) {
        *status = result;
    }
    return window;
}

DisplayInfo displayInfoFor(uintptr_t parent)
{
    DisplayInfo info;
    HWND window = reinterpret_cast<HWND>(parent);
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    MONITORINFO monitorInfo{};
    monitorInfo.cbSize = sizeof monitorInfo;
    if (monitor != nullptr && GetMonitorInfoW(monitor, &monitorInfo)) {
        info.screenWidth = monitorInfo.rcMonitor.right - monitorInfo.rcMonitor.left;
        info.screenHeight = monitorInfo.rcMonitor.bottom - monitorInfo.rcMonitor.top;
    }
    // The monitor's own DPI where Windows has it (8.1 on); the system's otherwise.
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
        using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
        auto getDpi = reinterpret_cast<GetDpiForMonitorFunction>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
        constexpr int kEffectiveDpi = 0;
        if (getDpi == nullptr || monitor == nullptr || getDpi(monitor, kEffectiveDpi, &dpiX, &dpiY) != S_OK) {
            dpiX = 0;
        }
        FreeLibrary(shcore);
    }
    if (dpiX == 0) {
        if (HDC screen = GetDC(nullptr)) {
            dpiX = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
            ReleaseDC(nullptr, screen);
        }
    }
    info.scale = dpiX > 0 ? dpiX / 96.0 : 0.0;
    return info;
}

} // namespace platform
