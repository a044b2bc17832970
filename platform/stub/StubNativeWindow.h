#pragma once
// Test control of the stub backend's native window: an offscreen window whose pixels
// can be read back, with scripted events.

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "platform/NativeWindow.h"

namespace platform {

/// One popup surface of a stub window: its place and its pixels as last presented.
struct StubSurface {
    PixelRect area;
    std::vector<uint32_t> pixels;   ///< width × height, 0xAARRGGBB
    bool open = true;
};

/// The stub window. Events queued with `push` are handed out by nextEvent in order,
/// each with the time of the scripted tick count when it was pushed; presented pixels
/// are kept per surface. [main thread]
class StubWindow final : public NativeWindow {
public:
    StubWindow(uintptr_t parent, int32_t width, int32_t height);
    ~StubWindow() override;

    void present(uint32_t surface, const PixelImage& image, const PixelRect& area) override;
    bool nextEvent(WindowEvent& event) override;
    uint32_t openPopup(const PixelRect& area) override;
    /// The screen stubSetDisplayInfo gave, with the window at its top-left corner.
    PixelRect screenArea() override;
    void closePopup(uint32_t surface) override;
    void takeKeyboardFocus() override { ++focusRequests; }
    uintptr_t handle() const override { return reinterpret_cast<uintptr_t>(this); }

    /// Queues `event`, stamped with tickCountMs() (the scripted clock) as its time: the
    /// time it happened, however much later the editor reads it.
    void push(const WindowEvent& event);
    /// The pixel at x, y of the window as last presented (0xAARRGGBB).
    uint32_t pixel(int32_t x, int32_t y) const;
    const std::vector<uint32_t>& windowPixels() const { return main.pixels; }
    int32_t width() const { return main.area.width(); }
    int32_t height() const { return main.area.height(); }
    uintptr_t parent() const { return parentHandle; }
    /// Popups in the order they were opened, closed ones included (open = false).
    const std::map<uint32_t, StubSurface>& popups() const { return popupSurfaces; }
    /// The newest popup still open, or 0.
    uint32_t topPopup() const;
    /// Pixels presented since the counter was last cleared.
    int64_t presentedPixels = 0;
    int32_t focusRequests = 0;

private:
    uintptr_t parentHandle;
    StubSurface main;
    std::map<uint32_t, StubSurface> popupSurfaces;
    std::deque<WindowEvent> queue;
    uint32_t nextPopupId = 1;
};

/// The stub window created last and not yet destroyed, or null. [main thread]
StubWindow* stubCurrentWindow();
/// Windows created since the process started (destroyed ones included). [main thread]
int32_t stubWindowsCreated();
/// What displayInfoFor answers from now on (all zeros at the start: nothing known).
void stubSetDisplayInfo(const DisplayInfo& info);

/// Makes the next createNativeWindow calls fail with `status` (kOk: succeed again).
void stubFailWindows(WindowStatus status);

}  // namespace platform
