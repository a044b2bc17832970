#pragma once
// The test programs' own message loop: they stand for the host, which dispatches the
// window's messages.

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

} // namespace window_test
