/*
 * Holds an image's pixels and draws them on a context's canvas, choosing at each draw the pixels
 * that suit that canvas's scale. The constructors settle the image at its own size, either shared
 * from the module or decoded into a canvas of its own. The draw calls go through pixelsFor for the
 * scale, and the transparent ones on through maskedPixels, which makes a keyed copy when first
 * needed. Those copies are kept until the colour changes or, for the zoomed one, the scale.
 */
#include "sdk/gui/CBitmap.h"

#include <cstring>

#include "sdk/gui/CDrawContext.h"
#include "sdk/gui/ImageResources.h"
#include "sdk/gui/SharedImages.h"

namespace {

// Whether `canvas` holds `width` × `height` pixels to write: one that could not be made
// (memory ran out) holds none.
bool holdsPixels(gui::Canvas& canvas, int32_t width, int32_t height)
{
    return canvas.mutablePixels() != nullptr && canvas.width() == width && canvas.height() == height;
}

}  // namespace

CBitmap::CBitmap(int32_t id) : resourceId(id), shared(gui::sharedImageResource(id, 1.0))
{
    if (shared != nullptr) {
        loaded = true;
        return;
    }
    // image() dereferences `canvas` when `shared` is null, so a missing resource must still leave
    // a canvas behind.
    adopt(gui::DecodedImage{});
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
    // The destructor is private, so a bitmap ends here; the caller must not touch it after
    // dropping the last reference.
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
    if (!holdsPixels(*canvas, image.width, image.height)) {
        canvas = gui::createCanvas(1, 1);
        return;
    }
    uint32_t* target = canvas->mutablePixels();
    // A canvas row can be longer than the image is wide, so the rows are copied one by one.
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
    // Both copies were made with the old colour; the next transparent draw makes them anew.
    masked.reset();
    zoomedMasked.reset();
}

std::unique_ptr<gui::Canvas> CBitmap::maskedCopy(const gui::Canvas& source, const CColor& colour)
{
    const int32_t width = source.width();
    const int32_t height = source.height();
    auto copy = gui::createCanvas(width, height, source.scale());
    if (!holdsPixels(*copy, width, height) || source.pixels() == nullptr) {
        return copy;
    }
    const uint32_t* from = source.pixels();
    uint32_t* target = copy->mutablePixels();
    const int32_t sourceStride = source.stride() / 4;
    const int32_t targetStride = copy->stride() / 4;
    // Pixels are compared as 0xAARRGGBB with alpha forced to 255: magenta (255, 0, 255) gives
    // 0xFFFF00FF, and a half-transparent magenta pixel stays as it is. The colour's own alpha
    // plays no part.
    const uint32_t key = 0xFF000000u | (uint32_t{colour.red} << 16) | (uint32_t{colour.green} << 8) | colour.blue;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = from[y * sourceStride + x];
            target[y * targetStride + x] = pixel == key ? 0u : pixel;
        }
    }
    copy->pixelsChanged();
    return copy;
}

const gui::Canvas& CBitmap::pixelsFor(double scale)
{
    if (scale == 1.0 || !loaded || resourceId < 0) {
        return image();
    }
    // The scale is noted before the lookup, so a scale without an image is searched for once and
    // not at every draw. A reference returned for the former scale may dangle from here on.
    if (zoomedScale != scale) {
        zoomedScale = scale;
        zoomed.reset();
        zoomedMasked.reset();
        const int32_t id = gui::scaledImageId(resourceId, scale);
        if (id >= 0) {
            zoomed = gui::sharedImageResource(id, scale);
        }
        // Only an image of exactly the zoomed size is taken; anything else would be drawn
        // out of place.
        if (zoomed != nullptr && (zoomed->width() != gui::scaledLength(getWidth(), scale) ||
                                  zoomed->height() != gui::scaledLength(getHeight(), scale))) {
            zoomed.reset();
        }
    }
    return zoomed != nullptr ? *zoomed : image();
}

const gui::Canvas& CBitmap::maskedPixels(double scale)
{
    const gui::Canvas& source = pixelsFor(scale);
    if (!hasTransparentColour) {
        return source;
    }
    // When pixelsFor fell back to the image's own size, the copy goes to `masked`, which outlives
    // changes of scale.
    if (&source == &image()) {
        if (!masked) {
            masked = maskedCopy(source, transparentColour);
        }
        return *masked;
    }
    if (!zoomedMasked) {
        zoomedMasked = maskedCopy(source, transparentColour);
    }
    return *zoomedMasked;
}

void CBitmap::draw(CDrawContext* context, const CRect& destination, const CPoint& offset)
{
    if (context == nullptr) {
        return;
    }
    gui::Canvas& target = context->getCanvas();
    if (useAlpha) {
        target.blendFrom(pixelsFor(target.scale()), destination, offset, 1.0);
    } else {
        target.copyFrom(pixelsFor(target.scale()), destination, offset);
    }
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& destination, const CPoint& offset)
{
    if (context == nullptr) {
        return;
    }
    gui::Canvas& target = context->getCanvas();
    target.blendFrom(maskedPixels(target.scale()), destination, offset, 1.0);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& destination, const CPoint& offset, uint8_t alpha)
{
    if (context == nullptr) {
        return;
    }
    gui::Canvas& target = context->getCanvas();
    target.blendFrom(maskedPixels(target.scale()), destination, offset, alpha / 255.0);
}
