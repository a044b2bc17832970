#pragma once
// The test images of tests/fixtures/gui (written by make_images.py there) and the
// pixels they decode to: premultiplied 0xAARRGGBB, the top row first.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace guitest {

inline std::vector<uint8_t> readFixture(const std::string& name)
{
    std::ifstream file(std::string(EDGEFORM_GUI_FIXTURES) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

/// pixels.png, 4 × 3. Straight (200, 100, 50, 128) premultiplies to (128: 100, 50, 25),
/// (255, 255, 255, 64) to (64: 64, 64, 64) and (0, 255, 255, 200) to (200: 0, 200, 200).
constexpr int32_t kPixelsWidth = 4;
constexpr int32_t kPixelsHeight = 3;
const std::vector<uint32_t> kPixels = {
    0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, //
    0x80643219, 0xFF000000, 0x00000000, 0x40404040, //
    0xFF808080, 0xFF0A141E, 0xFFFF00FF, 0xC800C8C8,
};

/// rows24.bmp, 3 × 2, stored bottom row first with padded rows.
const std::vector<uint32_t> kRows24 = {
    0xFFFF0000, 0xFF00FF00, 0xFF0000FF, //
    0xFFFFFFFF, 0xFF000000, 0xFF0A141E,
};

/// topdown32.bmp, 2 × 2, stored top row first; its fourth bytes are 0, but a bitmap's
/// pixels are opaque.
const std::vector<uint32_t> kTopDown32 = {
    0xFF010203,
    0xFF040506, //
    0xFF070809,
    0xFFFAFBFC,
};

} // namespace guitest
