/*
 * Stands in for a real window by keeping its pixels, and those of its popups, in memory.
 * createNativeWindow makes a window, which registers itself as the current one so that a test can
 * reach it through stubCurrentWindow. Images then come in through present, which picks a surface
 * and copies the clipped area, while scripted events pass from push to nextEvent through a queue.
 * The window pointer, creation count, forced failure and display answer are process-wide and have
 * no lock.
 */
#include "platform/stub/StubNativeWindow.h"

#include <algorithm>

#include "platform/Clock.h"

namespace platform {
namespace {

StubWindow* currentWindow = nullptr;
int32_t windowsCreated = 0;
WindowStatus failure = WindowStatus::kOk;
DisplayInfo display;

// Coordinates count from the surface's own corner, so the target's area gives only its size. Right
// and bottom are exclusive: columns 90 to 120 on a target 100 wide copy 90 to 99 at most.
void copyInto(StubSurface& target, const PixelImage& image, const PixelRect& area)
{
    const int32_t width = target.area.width();
    const int32_t height = target.area.height();
    const int32_t left = std::max({area.left, 0});
    const int32_t top = std::max({area.top, 0});
    const int32_t right = std::min({area.right, width, image.width});
    const int32_t bottom = std::min({area.bottom, height, image.height});
    for (int32_t y = top; y < bottom; ++y) {
        // The stride counts bytes, hence the step through a byte pointer before reading whole
        // pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(image.pixels) +
                                                            static_cast<size_t>(y) * image.stride);
        for (int32_t x = left; x < right; ++x) {
            target.pixels[static_cast<size_t>(y) * width + x] = row[x];
        }
    }
}

}  // namespace

StubWindow::StubWindow(uintptr_t parent, int32_t width, int32_t height) : parentHandle(parent)
{
    main.area = PixelRect{0, 0, width, height};
    main.pixels.assign(static_cast<size_t>(width) * height, 0u);
    currentWindow = this;
    ++windowsCreated;
}

StubWindow::~StubWindow()
{
    // A newer window may have registered since; destroying an older one must not clear it.
    if (currentWindow == this) {
        currentWindow = nullptr;
    }
}

void StubWindow::present(uint32_t surface, const PixelImage& image, const PixelRect& area)
{
    if (image.pixels == nullptr) {
        return;
    }
    StubSurface* target = &main;
    if (surface != 0) {
        auto found = popupSurfaces.find(surface);
        if (found == popupSurfaces.end() || !found->second.open) {
            return;
        }
        target = &found->second;
    }
    copyInto(*target, image, area);
    // Counts the area asked for, before clipping; the 64-bit first factor keeps the product from
    // overflowing.
    presentedPixels += int64_t{std::max(area.width(), 0)} * std::max(area.height(), 0);
}

void StubWindow::push(const WindowEvent& event)
{
    queue.push_back(event);
    queue.back().time = tickCountMs();
}

bool StubWindow::nextEvent(WindowEvent& event)
{
    if (queue.empty()) {
        return false;
    }
    event = queue.front();
    queue.pop_front();
    return true;
}

uint32_t StubWindow::openPopup(const PixelRect& area)
{
    // Ids start at 1 because present takes surface 0 as the window itself.
    const uint32_t id = nextPopupId++;
    StubSurface surface;
    surface.area = area;
    surface.pixels.assign(static_cast<size_t>(std::max(area.width(), 0)) * std::max(area.height(), 0), 0u);
    popupSurfaces[id] = std::move(surface);
    return id;
}

void StubWindow::closePopup(uint32_t surface)
{
    auto found = popupSurfaces.find(surface);
    if (found != popupSurfaces.end()) {
        // The entry stays in the map, so its last pixels remain readable, but present now ignores
        // it.
        found->second.open = false;
    }
}

uint32_t StubWindow::topPopup() const
{
    // The map runs in ascending id order, so the last open match is the newest: with 1, 2 and 3
    // opened and 3 closed, this gives 2.
    uint32_t top = 0;
    for (const auto& [id, surface] : popupSurfaces) {
        if (surface.open) {
            top = id;
        }
    }
    return top;
}

uint32_t StubWindow::pixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width() || y >= height()) {
        return 0;
    }
    return main.pixels[static_cast<size_t>(y) * width() + x];
}

StubWindow* stubCurrentWindow()
{
    return currentWindow;
}

int32_t stubWindowsCreated()
{
    return windowsCreated;
}

PixelRect StubWindow::screenArea()
{
    return PixelRect{0, 0, display.screenWidth, display.screenHeight};
}

void stubSetDisplayInfo(const DisplayInfo& info)
{
    display = info;
}

DisplayInfo displayInfoFor(uintptr_t /*parent*/)
{
    return display;
}

void stubFailWindows(WindowStatus status)
{
    failure = status;
}

std::unique_ptr<NativeWindow> createNativeWindow(uintptr_t parent, int32_t width, int32_t height,
                                                 WindowStatus* status)
{
    // A zero parent is reported as kBadParent even while another failure is set.
    if (failure != WindowStatus::kOk || parent == 0) {
        if (status != nullptr) {
            *status = parent == 0 ? WindowStatus::kBadParent : failure;
        }
        return nullptr;
    }
    if (status != nullptr) {
        *status = WindowStatus::kOk;
    }
    return std::make_unique<StubWindow>(parent, width, height);
}

}  // namespace platform
