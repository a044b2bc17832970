// PNG decoding through libpng, and the module's images from the embedded PNG resources.

#include <png.h>

#include <cstring>

#include "sdk/gui/ImageResources.h"

namespace gui {

namespace {

constexpr uint32_t kMaximumSide = 8192;

} // namespace

bool decodePngImage(const uint8_t* data, size_t size, DecodedImage& image)
{
    image = DecodedImage();
    if (data == nullptr || size == 0) {
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, data, size) == 0) {
        return false;
    }
    // BGRA bytes are 0xAARRGGBB words on little-endian machines, the canvas layout.
    png.format = PNG_FORMAT_BGRA;
    if (png.width == 0 || png.height == 0 || png.width > kMaximumSide || png.height > kMaximumSide) {
        png_image_free(&png);
        return false;
    }
    std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, buffer.data(), 0, nullptr) == 0) {
        png_image_free(&png);
        return false;
    }
    const int32_t width = static_cast<int32_t>(png.width);
    const int32_t height = static_cast<int32_t>(png.height);
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = premultipliedPixel(&buffer[i * 4]);  // the canvas keeps colours premultiplied
    }
    image.width = width;
    image.height = height;
    return true;
}

bool loadImageResource(int32_t id, DecodedImage& image)
{
    const ImageResource resource = findImageResource(id);
    return decodePngImage(resource.data, resource.size, image);
}

} // namespace gui
