#include "sdk/gui/CBitmap.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "sdk/gui/CDrawContext.h"
#include "sdk/gui/ImageResources.h"

CBitmap::CBitmap(int32_t id) : resourceId(id)
{
    const gui::ImageResource resource = gui::findImageResource(id);
    decode(resource.data, resource.size);
}

CBitmap::CBitmap(const uint8_t* pngData, size_t size)
{
    decode(pngData, size);
}

CBitmap::~CBitmap() = default;

void CBitmap::forget()
{
    if (--referenceCount <= 0) {
        delete this;
    }
}

void CBitmap::decode(const uint8_t* data, size_t size)
{
    canvas = gui::createCanvas(1, 1);
    if (data == nullptr || size == 0) {
        return;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data, size) == 0) {
        return;
    }
    // BGRA bytes are 0xAARRGGBB words on little-endian machines, the canvas layout.
    image.format = PNG_FORMAT_BGRA;
    if (image.width == 0 || image.height == 0 || image.width > 8192 || image.height > 8192) {
        png_image_free(&image);
        return;
    }
    std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return;
    }
    const int32_t width = static_cast<int32_t>(image.width);
    const int32_t height = static_cast<int32_t>(image.height);
    canvas = gui::createCanvas(width, height);
    uint32_t* target = canvas->mutablePixels();
    const int32_t strideWords = canvas->stride() / 4;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = &buffer[(static_cast<size_t>(y) * width + x) * 4];
            const uint32_t a = p[3];
            // The canvas keeps colours premultiplied by alpha.
            const uint32_t r = (p[2] * a + 127) / 255;
            const uint32_t g = (p[1] * a + 127) / 255;
            const uint32_t b = (p[0] * a + 127) / 255;
            target[y * strideWords + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    canvas->pixelsChanged();
    loaded = true;
}

void CBitmap::setTransparentColor(const CColor& colour)
{
    transparentColour = colour;
    hasTransparentColour = true;
    masked.reset();
}

const gui::Canvas& CBitmap::maskedPixels()
{
    if (!hasTransparentColour) {
        return *canvas;
    }
    if (!masked) {
        const int32_t width = canvas->width();
        const int32_t height = canvas->height();
        masked = gui::createCanvas(width, height);
        const uint32_t* source = canvas->pixels();
        uint32_t* target = masked->mutablePixels();
        const int32_t sourceStride = canvas->stride() / 4;
        const int32_t targetStride = masked->stride() / 4;
        const uint32_t key = 0xFF000000u | (uint32_t{transparentColour.red} << 16) |
                             (uint32_t{transparentColour.green} << 8) | transparentColour.blue;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t pixel = source[y * sourceStride + x];
                target[y * targetStride + x] = pixel == key ? 0u : pixel;
            }
        }
        masked->pixelsChanged();
    }
    return *masked;
}

void CBitmap::draw(CDrawContext* context, const CRect& destination, const CPoint& offset)
{
    if (context == nullptr) {
        return;
    }
    if (useAlpha) {
        context->getCanvas().blendFrom(*canvas, destination, offset, 1.0);
    } else {
        context->getCanvas().copyFrom(*canvas, destination, offset);
    }
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& destination, const CPoint& offset)
{
    if (context == nullptr) {
        return;
    }
    context->getCanvas().blendFrom(maskedPixels(), destination, offset, 1.0);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& destination, const CPoint& offset, uint8_t alpha)
{
    if (context == nullptr) {
        return;
    }
    context->getCanvas().blendFrom(maskedPixels(), destination, offset, alpha / 255.0);
}
