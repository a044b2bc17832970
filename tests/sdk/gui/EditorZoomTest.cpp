/*
 * Pins down how the editor's zoom is picked and applied. A table of sources runs through
 * chooseZoom for an editor of 410 × 337 units, and each row gives the zoom it must yield. The
 * other tests check which stored choices validZoomChoice keeps, and how scaledLength turns units
 * into pixels.
 */
#include "sdk/gui/EditorZoom.h"
#include "sdk/gui/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ZoomCase {
    const char* what;
    gui::ZoomSources sources;
    int32_t zoom;
};

// Ordered comparisons with NaN are false, so a range check that only rejects values below or above
// its limits would let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(EditorZoom, TheFirstUsableSourceDecidesRoundedToAnOfferedZoom)
{
    // Each row lists the user's choice, host scale, desktop scale, then screen width and height; a
    // 0 × 0 screen sets no limit. At 300 % the editor needs 1230 × 1011, too tall for 768, so 200
    // % (820 × 674) is expected.
    const ZoomCase cases[] = {
        {"nothing known", {0, 0.0, 0.0, 0, 0}, 100},
        {"the user's choice wins over host and desktop", {150, 2.0, 3.0, 0, 0}, 150},
        {"Auto: the host's scale", {0, 2.0, 3.0, 0, 0}, 200},
        {"Auto, no host: the desktop's", {0, 0.0, 2.0, 0, 0}, 200},
        {"a garbled choice is Auto", {175, 3.0, 0.0, 0, 0}, 300},
        {"host 1.25 is halfway: the larger", {0, 1.25, 0.0, 0, 0}, 150},
        {"host 1.2 rounds down", {0, 1.2, 0.0, 0, 0}, 100},
        {"desktop 144 dpi", {0, 0.0, 1.5, 0, 0}, 150},
        {"host 2.6 rounds up", {0, 2.6, 0.0, 0, 0}, 300},
        {"host 0 is ignored", {0, 0.0, 1.5, 0, 0}, 150},
        {"a negative host scale is ignored", {0, -2.0, 1.5, 0, 0}, 150},
        {"NaN is ignored", {0, kNaN, 2.0, 0, 0}, 200},
        {"more than 8 is ignored", {0, 9.0, 2.0, 0, 0}, 200},
        {"8 itself is taken", {0, 8.0, 0.0, 0, 0}, 300},
        {"300 % on a 1366 × 768 screen: 200 % fits", {300, 0.0, 0.0, 1366, 768}, 200},
        {"200 % on a 1024 × 600 screen: 150 % fits", {0, 2.0, 0.0, 1024, 600}, 150},
        {"exactly the screen's size fits", {0, 2.0, 0.0, 820, 674}, 200},
        {"a screen smaller than 100 %: still 100", {200, 0.0, 0.0, 300, 200}, 100},
    };
    for (const ZoomCase& each : cases) {
        EXPECT_EQ(gui::chooseZoom(each.sources, 410, 337), each.zoom) << each.what;
    }
}

TEST(EditorZoom, OnlyOfferedZoomsAreKeptAsAChoice)
{
    for (const int32_t offered : gui::kOfferedZooms) {
        EXPECT_EQ(gui::validZoomChoice(offered), offered);
    }
    // Values between offered zooms, such as 125, become 0 (Auto) and are not rounded as a host
    // scale is.
    for (const int32_t other : {0, -100, 1, 99, 125, 250, 400, 0x7fffffff}) {
        EXPECT_EQ(gui::validZoomChoice(other), 0) << other;
    }
}

TEST(EditorZoom, WindowSizesAtEachZoom)
{
    // Halves round up: 337 units at 150 % are 506 pixels.
    const struct {
        int32_t zoom;
        int32_t width;
        int32_t height;
    } sizes[] = {{100, 410, 337}, {150, 615, 506}, {200, 820, 674}, {300, 1230, 1011}};
    for (const auto& each : sizes) {
        // Dividing by 100.0 keeps the fraction; an integer division would make 150 a scale of 1.
        EXPECT_EQ(gui::scaledLength(410, each.zoom / 100.0), each.width) << each.zoom;
        EXPECT_EQ(gui::scaledLength(337, each.zoom / 100.0), each.height) << each.zoom;
    }
}

} // namespace
