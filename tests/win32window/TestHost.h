#pragma once
// The test programs stand for the host: its top-level window and its message loop, which
// dispatches the editor window's messages, the user's mouse, and the eye that reads back
// what a window shows.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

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

/// Input through the system's queue, as a user's mouse gives it: the buttons of `flags`
/// (MOUSEEVENTF_...) and a wheel turn in WHEEL_DELTA steps.
inline void mouseInput(DWORD flags, int32_t wheel = 0)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = static_cast<DWORD>(wheel);
    SendInput(1, &input, sizeof input);
}

/// The colour shown at x, y of a window, as 0xRRGGBB.
inline uint32_t shownPixel(HWND window, int32_t x, int32_t y)
{
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return static_cast<uint32_t>(GetRValue(colour)) << 16 | static_cast<uint32_t>(GetGValue(colour)) << 8 |
           GetBValue(colour);
}

/// A 32-bit top-down copy of a bitmap resource of a module, as 0xRRGGBB.
struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xffffffu; }
};

/// The bitmap resource `id` of `module`; empty when it has none.
inline Bitmap bitmapResource(HMODULE module, int32_t id)
{
    Bitmap bitmap;
    const auto handle =
        static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (handle == nullptr) {
        return bitmap;
    }
    BITMAP info{};
    GetObjectW(handle, sizeof info, &info);
    bitmap.width = info.bmWidth;
    bitmap.height = info.bmHeight;
    bitmap.pixels.resize(static_cast<size_t>(bitmap.width) * bitmap.height);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.width;
    format.bmiHeader.biHeight = -bitmap.height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    GetDIBits(dc, handle, 0, static_cast<UINT>(bitmap.height), bitmap.pixels.data(), &format, DIB_RGB_COLORS);
    DeleteDC(dc);
    DeleteObject(handle);
    return bitmap;
}

} // namespace window_test
