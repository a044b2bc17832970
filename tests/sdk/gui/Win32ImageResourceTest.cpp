// The module's images among its Windows resources: BITMAP resources decoded from their
// packed rows, and a PNG resource of the same number taking precedence with its alpha.

#include <gtest/gtest.h>

#include <vector>

#include "TestImages.h"
#include "sdk/gui/CBitmap.h"
#include "sdk/gui/ImageResources.h"

namespace {

TEST(Win32ImageResourceTest, FindsBitmapAndPngResourcesOfThisProgram)
{
    // The numbers of TestImages.rc.
    const struct {
        const char* name;
        int32_t id;
        int32_t width;
        int32_t height;
        const std::vector<uint32_t>& pixels;
    } cases[] = {
        {"24-bit bitmap, bottom-up", 10, 3, 2, guitest::kRows24},
        {"32-bit bitmap, top-down", 11, 2, 2, guitest::kTopDown32},
        {"PNG over the bitmap of its number", 12, guitest::kPixelsWidth, guitest::kPixelsHeight, guitest::kPixels},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gui::DecodedImage image;
        ASSERT_TRUE(gui::loadImageResource(c.id, image));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.pixels, c.pixels);
    }
}

TEST(Win32ImageResourceTest, ABitmapFromAResourceKeepsItsNumberAndPixels)
{
    CBitmap* bitmap = new CBitmap(12);
    EXPECT_TRUE(bitmap->isLoaded());
    EXPECT_EQ(bitmap->getResourceId(), 12);
    EXPECT_EQ(bitmap->getWidth(), guitest::kPixelsWidth);
    EXPECT_EQ(bitmap->pixels().pixels()[guitest::kPixelsWidth], guitest::kPixels[guitest::kPixelsWidth]);
    bitmap->forget();
}

} // namespace
