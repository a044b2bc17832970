#pragma once
// The test programs stand for the host: its top-level window and its message loop, which
// dispatches the editor window's messages.

#include <windows.h>

#include <functional>

namespace window_test {

inline void dispatchPending()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

/// Dispatches messages until `done` answers true; false when it still does not after a
/// bound far longer than the window system needs (it only keeps a fault from hanging).
inline bool pumpUntil(const std::function<bool()>& done, DWORD limitMs = 5000)
{
    const DWORD start = GetTickCount();
    for (;;) {
        dispatchPending();
        if (done()) {
            return true;
        }
        if (GetTickCount() - start > limitMs) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

/// The host's top-level window, made once and kept to the end of the program: under wine
/// without a window manager, hiding or destroying a window that was once active waits two
/// seconds for an answer that never comes.
inline HWND hostFrame()
{
    static const HWND frame = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = L"EdgeformTestHost";
        RegisterClassExW(&windowClass);
        const HWND window = CreateWindowExW(0, L"EdgeformTestHost", L"test host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                            50, 50, 1000, 700, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
        dispatchPending();
        return window;
    }();
    return frame;
}

} // namespace window_test
