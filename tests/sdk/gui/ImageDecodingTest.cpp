// PNG decoding into premultiplied pixels, its refusal of broken bytes, and the kit's
// bitmaps made from it.

#include <gtest/gtest.h>

#include <vector>

#include "TestImages.h"
#include "sdk/gui/CBitmap.h"
#include "sdk/gui/ImageResources.h"

namespace {

using guitest::kPixels;
using guitest::kPixelsHeight;
using guitest::kPixelsWidth;
using guitest::readFixture;

TEST(PngDecodingTest, DecodesPremultipliedPixelsTopRowFirst)
{
    const std::vector<uint8_t> png = readFixture("pixels.png");
    ASSERT_FALSE(png.empty());
    gui::DecodedImage image;
    ASSERT_TRUE(gui::decodePngImage(png.data(), png.size(), image));
    EXPECT_EQ(image.width, kPixelsWidth);
    EXPECT_EQ(image.height, kPixelsHeight);
    EXPECT_EQ(image.pixels, kPixels);
}

TEST(PngDecodingTest, RefusesBytesThatAreNotAWholePngImage)
{
    const std::vector<uint8_t> png = readFixture("pixels.png");
    // The cuts at bytes 8 and 33 below need this length to stay inside the vector. The 33 are the
    // 8-byte signature plus the 25-byte IHDR chunk.
    ASSERT_GT(png.size(), 60u);
    std::vector<uint8_t> garbage(64);
    // A fixed pattern makes each run decode the same bytes: 11, 48, 85 and so on, wrapping at 256.
    // Its first byte already differs from a PNG signature's 0x89.
    for (size_t i = 0; i < garbage.size(); ++i) {
        garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    std::vector<uint8_t> signedGarbage(png.begin(), png.begin() + 8);
    signedGarbage.insert(signedGarbage.end(), garbage.begin(), garbage.end());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"garbage", garbage},
        {"signature alone", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"signature then garbage", signedGarbage},
        // Signature and header, no image data.
        {"cut after the header", std::vector<uint8_t>(png.begin(), png.begin() + 33)},
        {"cut inside the image data", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gui::DecodedImage image;
        image.width = 5; // whatever was there is cleared
        // data() of an empty vector may or may not be null, so the empty case passes nullptr
        // explicitly. After a refusal the image must be 0 × 0 without pixels, whatever it held
        // before.
        EXPECT_FALSE(gui::decodePngImage(c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size(), image));
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_TRUE(image.pixels.empty());
    }
    gui::DecodedImage image;
    // The counterpart of the empty case: a valid pointer with a length of 0 must be refused too,
    // so the size decides and not the bytes behind it.
    EXPECT_FALSE(gui::decodePngImage(png.data(), 0, image));
}

TEST(CBitmapTest, PngBytesGiveALoadedBitmapOfTheirPixels)
{
    const std::vector<uint8_t> png = readFixture("pixels.png");
    CBitmap* bitmap = new CBitmap(png.data(), png.size());
    EXPECT_TRUE(bitmap->isLoaded());
    // The sizes are asserted, not just expected, because the loops below index both pixel arrays
    // by them.
    ASSERT_EQ(bitmap->getWidth(), kPixelsWidth);
    ASSERT_EQ(bitmap->getHeight(), kPixelsHeight);
    const gui::Canvas& pixels = bitmap->pixels();
    for (int32_t y = 0; y < kPixelsHeight; ++y) {
        for (int32_t x = 0; x < kPixelsWidth; ++x) {
            // The stride is in bytes, so a quarter of it is the row step in 32-bit pixels, which
            // may exceed the width. kPixels has no padding: x 2, y 1 is its element 6.
            EXPECT_EQ(pixels.pixels()[y * (pixels.stride() / 4) + x], kPixels[y * kPixelsWidth + x]) << x << ", " << y;
        }
    }
    // Bitmaps are given up with forget(), not delete; the pixels reference must not be used after
    // it.
    bitmap->forget();
}

TEST(CBitmapTest, BrokenBytesAndMissingImagesGiveAnEmptyBitmap)
{
    const std::vector<uint8_t> png = readFixture("pixels.png");
    CBitmap* broken = new CBitmap(png.data(), png.size() / 2);
    // A number that no module of this project gives an image.
    CBitmap* missing = new CBitmap(31999);
    for (CBitmap* bitmap : {broken, missing}) {
        EXPECT_FALSE(bitmap->isLoaded());
        // An empty bitmap measures 1 × 1, unlike the 0 × 0 of a failed decode, so only isLoaded()
        // tells it from a real one-pixel image.
        EXPECT_EQ(bitmap->getWidth(), 1);
        EXPECT_EQ(bitmap->getHeight(), 1);
        bitmap->forget();
    }
    gui::DecodedImage image;
    EXPECT_FALSE(gui::loadImageResource(31999, image));
    EXPECT_TRUE(image.pixels.empty());
}

} // namespace
