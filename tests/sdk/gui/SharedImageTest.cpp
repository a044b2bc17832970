// The module's resource images decoded once and shared by every bitmap of them, while each
// bitmap keeps its own drawing settings.

#include <gtest/gtest.h>

#include <vector>

#include "sdk/gui/CBitmap.h"
#include "sdk/gui/CDrawContext.h"
#include "sdk/gui/ImageResources.h"

namespace {

// An image the test program holds among its resources: the module's background on Linux,
// the PNG image of the test resources on Windows.
#ifdef _WIN32
constexpr int32_t kImageId = 12;
#else
constexpr int32_t kImageId = 128;
#endif

/// Pixel x, y of a canvas.
uint32_t pixelAt(const gui::Canvas& canvas, int32_t x, int32_t y)
{
    return canvas.pixels()[static_cast<size_t>(y) * (canvas.stride() / 4) + x];
}

/// The pixels `bitmap` draws with its transparent colour left out, at its own size.
std::vector<uint32_t> drawnTransparent(CBitmap& bitmap)
{
    auto canvas = gui::createCanvas(bitmap.getWidth(), bitmap.getHeight());
    CDrawContext context(canvas.get());
    bitmap.drawTransparent(&context, CRect(0, 0, bitmap.getWidth(), bitmap.getHeight()));
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < canvas->height(); ++y) {
        for (int32_t x = 0; x < canvas->width(); ++x) {
            pixels.push_back(pixelAt(*canvas, x, y));
        }
    }
    return pixels;
}

TEST(SharedImageTest, BitmapsOfOneImageShareItsPixelsAndKeepTheirOwnSettings)
{
    gui::DecodedImage decoded;
    ASSERT_TRUE(gui::loadImageResource(kImageId, decoded));
    CBitmap* first = new CBitmap(kImageId);
    CBitmap* second = new CBitmap(kImageId);
    ASSERT_TRUE(first->isLoaded());
    EXPECT_EQ(&first->pixels(), &second->pixels()) << "one decoded image for both";
    EXPECT_EQ(&first->pixelsFor(2.0), &second->pixelsFor(2.0)) << "and one of each scale";

    // A transparent colour set on one bitmap leaves the other's drawing as it was.
    const uint32_t corner = decoded.pixels[0];
    ASSERT_EQ(corner >> 24, 0xFFu) << "an opaque corner";
    first->setTransparentColor(CColor{static_cast<uint8_t>(corner >> 16), static_cast<uint8_t>(corner >> 8),
                                      static_cast<uint8_t>(corner), 255});
    EXPECT_EQ(drawnTransparent(*first)[0], 0u);
    EXPECT_EQ(drawnTransparent(*second)[0], corner);
    EXPECT_EQ(pixelAt(second->pixels(), 0, 0), corner) << "the shared pixels are never changed";
    first->forget();
    second->forget();

    // With every holder gone the image is freed; the next bitmap of it decodes it again.
    CBitmap* later = new CBitmap(kImageId);
    ASSERT_EQ(later->getWidth(), decoded.width);
    ASSERT_EQ(later->getHeight(), decoded.height);
    for (int32_t y = 0; y < decoded.height; y += 7) {
        for (int32_t x = 0; x < decoded.width; x += 5) {
            ASSERT_EQ(pixelAt(later->pixels(), x, y), decoded.pixels[static_cast<size_t>(y) * decoded.width + x])
                << x << ", " << y;
        }
    }
    later->forget();
}

} // namespace
