#include "sdk/gui/CBitmap.h"

#include <cstring>

#include "sdk/gui/CDrawContext.h"
#include "sdk/gui/ImageResources.h"

CBitmap::CBitmap(int32_t id) : resourceId(id)
{
    gui::DecodedImage image;
    gui::loadImageResource(id, image);
    adopt(image);
}

CBitmap::CBitmap(const uint8_t* pngData, size_t size)
{
    gui::DecodedImage image;
    gui::decodePngImage(pngData, size, image);
    adopt(image);
}

CBitmap::~CBitmap() = default;

void CBitmap::forget()
{
    if (--referenceCount <= 0) {
        delete this;
    }
}

void CBitmap::adopt(const gui::DecodedImage& image)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        canvas = gui::createCanvas(1, 1);
        return;
    }
    canvas = gui::createCanvas(image.width, image.height);
    uint32_t* target = canvas->mutablePixels();
    const int32_t strideWords = canvas->stride() / 4;
    for (int32_t y = 0; y < image.height; ++y) {
        std::memcpy(&target[y * strideWords], &image.pixels[static_cast<size_t>(y) * image.width],
                    static_cast<size_t>(image.width) * sizeof(uint32_t));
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
