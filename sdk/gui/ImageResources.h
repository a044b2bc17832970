#pragma once
// Image resources compiled into the module, looked up by number, and the decoding of PNG
// images into the kit's pixel layout. Each system gives one implementation of the decoding
// and of the lookup.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gui {

/// The bytes of one PNG image resource; data is null when the module has no such image.
/// The bytes are static and live as long as the module.
struct ImageResource {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

/// The PNG image resource numbered `id`, or an empty one. Defined by the module's
/// resource library, which is generated at build time (the embedded images of the Linux
/// build). [any thread]
ImageResource findImageResource(int32_t id);

/// The resource number of image `id` drawn for a window at `scale` pixels a unit: `id`
/// itself at 1, id + 10000, + 20000 and + 30000 for the images drawn at 1.5, 2 and 3;
/// -1 for any other scale (no image is drawn for it). [any thread]
inline int32_t scaledImageId(int32_t id, double scale)
{
    if (scale == 1.0) {
        return id;
    }
    if (scale == 1.5) {
        return id + 10000;
    }
    if (scale == 2.0) {
        return id + 20000;
    }
    if (scale == 3.0) {
        return id + 30000;
    }
    return -1;
}

/// A decoded image: `width` × `height` pixels 0xAARRGGBB with the colour premultiplied by
/// alpha (the canvas layout), the top row first, rows without padding.
struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

/// The canvas pixel of one straight-alpha pixel given as its bytes blue, green, red,
/// alpha: the colour premultiplied by alpha, rounded to nearest, the same in every build.
inline uint32_t premultipliedPixel(const uint8_t* bgra)
{
    const uint32_t a = bgra[3];
    const uint32_t r = (bgra[2] * a + 127) / 255;
    const uint32_t g = (bgra[1] * a + 127) / 255;
    const uint32_t b = (bgra[0] * a + 127) / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

/// Decodes the PNG image in `data` into `image`. Returns false, leaving `image` empty, on
/// any input that is not a whole, valid PNG image of at most 8192 × 8192 pixels. [main thread]
bool decodePngImage(const uint8_t* data, size_t size, DecodedImage& image);

/// Decodes the module's image resource numbered `id` into `image`. Returns false, leaving
/// `image` empty, when the module has no such image or it does not decode. [main thread]
bool loadImageResource(int32_t id, DecodedImage& image);

} // namespace gui
