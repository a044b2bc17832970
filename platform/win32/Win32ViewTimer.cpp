// The view timer on Windows: a message-only window of the module's own class, whose
// WM_TIMER the host's message loop dispatches on the thread that made it.

#include "platform/ViewTimer.h"

#include <cstring>
#include <mutex>
#include <new>

#include <windows.h>

namespace platform {
namespace {

// Declared ahead because acquireTimerClass() needs its address, while its body needs the complete
// Win32ViewTimer.
LRESULT CALLBACK timerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// One class per loaded copy of the module, named after the module's handle, so that two
// copies never share a window procedure. Registered with the first timer of this copy,
// unregistered with its last.
std::mutex gClassMutex;
int gClassUsers = 0;
HINSTANCE gClassModule = nullptr;
wchar_t gClassName[40] = {};

// Adds one user of the window class, registering it for the first. Each success is owed one
// releaseTimerClass(); a failure leaves the count as it was, so a later call tries again.
bool acquireTimerClass()
{
    std::lock_guard<std::mutex> lock(gClassMutex);
    if (gClassUsers == 0) {
        HMODULE module = nullptr;
        // The address of a function in this code finds the module that holds it. The reference
        // count stays unchanged, so no FreeLibrary is owed.
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCWSTR>(&timerProcedure), &module) ||
            module == nullptr) {
            return false;
        }
        static const wchar_t kPrefix[] = L"EdgeformViewTimer";
        static const wchar_t kDigits[] = L"0123456789ABCDEF";
        std::memcpy(gClassName, kPrefix, sizeof kPrefix);
        size_t length = sizeof kPrefix / sizeof kPrefix[0] - 1;
        const auto address = reinterpret_cast<uintptr_t>(module);
        // Writes the handle highest digit first. In a 64-bit build the shift runs from 60 down to
        // 0, giving 16 digits; with the 17 prefix letters and the terminator that fills 34 of the
        // 40 places.
        for (int shift = static_cast<int>(sizeof address * 8) - 4; shift >= 0; shift -= 4) {
            gClassName[length++] = kDigits[(address >> shift) & 0xf];
        }
        gClassName[length] = L'\0';
        WNDCLASSEXW timerClass{};
        timerClass.cbSize = sizeof timerClass;
        timerClass.lpfnWndProc = timerProcedure;
        timerClass.hInstance = module;
        timerClass.lpszClassName = gClassName;
        if (RegisterClassExW(&timerClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            return false;
        }
        gClassModule = module;
    }
    ++gClassUsers;
    return true;
}

void releaseTimerClass()
{
    std::lock_guard<std::mutex> lock(gClassMutex);
    if (gClassUsers > 0 && --gClassUsers == 0) {
        UnregisterClassW(gClassName, gClassModule);
    }
}

class Win32ViewTimer final : public ViewTimer {
public:
    Win32ViewTimer(void (*function)(void*), void* argument) : tick(function), context(argument) {}
    // Also cleans up after a start() that failed halfway, hence both checks. The window goes
    // before the class, which cannot be unregistered while a window uses it. DestroyWindow works
    // only on the thread that created the window, so the timer must end there.
    ~Win32ViewTimer() override
    {
        if (window != nullptr) {
            KillTimer(window, kTimerId);
            DestroyWindow(window);
        }
        if (classAcquired) {
            releaseTimerClass();
        }
    }
    Win32ViewTimer(const Win32ViewTimer&) = delete;
    Win32ViewTimer& operator=(const Win32ViewTimer&) = delete;

    bool start(uint32_t periodMs)
    {
        classAcquired = acquireTimerClass();
        if (!classAcquired) {
            return false;
        }
        // The name is read without the lock: this timer's own use keeps the count above zero, so
        // nobody rewrites it meanwhile.
        window = CreateWindowExW(0, gClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, gClassModule, nullptr);
        if (window == nullptr) {
            return false;
        }
        // Stored before SetTimer, so the first WM_TIMER already finds its object.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // A period of 0 is passed as 1. Without a callback, the ticks arrive as WM_TIMER in
        // timerProcedure().
        return SetTimer(window, kTimerId, periodMs > 0 ? periodMs : 1, nullptr) != 0;
    }

    void fire() { tick(context); }

private:
    static constexpr UINT_PTR kTimerId = 1;

    void (*tick)(void*);
    void* context;
    HWND window = nullptr;
    bool classAcquired = false;
};

LRESULT CALLBACK timerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        if (auto* timer = reinterpret_cast<Win32ViewTimer*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
            timer->fire();
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

// The caller owns the result, and `context` must stay valid until it is destroyed. Null means no
// tick function, no memory or a failed start.
std::unique_ptr<ViewTimer> startViewTimer(uint32_t periodMs, void (*tick)(void* context), void* context)
{
    if (tick == nullptr) {
        return nullptr;
    }
    std::unique_ptr<Win32ViewTimer> timer(new (std::nothrow) Win32ViewTimer(tick, context));
    if (timer == nullptr || !timer->start(periodMs)) {
        return nullptr;
    }
    return timer;
}

} // namespace platform
