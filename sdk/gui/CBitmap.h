#pragma once
// A reference-counted image, loaded from the module's image resources.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "sdk/gui/CColor.h"
#include "sdk/gui/CPoint.h"
#include "sdk/gui/CRect.h"
#include "sdk/gui/Canvas.h"

class CDrawContext;

namespace gui {
struct DecodedImage;
}

/// An image, in window units: its width and height are those of the image at its own
/// size, and when it is drawn on a zoomed canvas it draws the module's own image of that
/// scale (drawn for it, never stretched), loaded at first use. The pixels of a module's
/// resource image are shared, read-only, by every bitmap of that image and scale in the
/// module (gui::sharedImageResource): a second instance of the editor decodes nothing
/// again. What is set on a bitmap (its transparent colour, its alpha use) stays its own.
/// Whoever keeps a pointer to it holds a reference: `remember` adds one, `forget` drops
/// one and destroys the bitmap with the last. A new bitmap has one reference, its
/// creator's. A resource that is missing or does not decode gives an empty 1 × 1 bitmap
/// (isLoaded() false), never a crash. [main thread]
class CBitmap {
public:
    /// Loads image resource `resourceId` of the module.
    explicit CBitmap(int32_t resourceId);
    /// Decodes PNG bytes (for tests and generated images).
    CBitmap(const uint8_t* pngData, size_t size);

    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    void remember() { ++referenceCount; }
    void forget();
    int32_t getReferenceCount() const { return referenceCount; }

    /// The size in units.
    int32_t getWidth() const { return image().width(); }
    int32_t getHeight() const { return image().height(); }
    bool isLoaded() const { return loaded; }
    int32_t getResourceId() const { return resourceId; }

    /// Pixels of this colour count as transparent in `drawTransparent`, and in
    /// `drawAlphaBlend` as well once set.
    void setTransparentColor(const CColor& colour);
    CColor getTransparentColor() const { return transparentColour; }
    /// Whether plain drawing uses the image's alpha channel (off by default: plain
    /// drawing copies the pixels as an opaque image would).
    void setNoAlpha(bool noAlpha) { useAlpha = !noAlpha; }
    bool getNoAlpha() const { return !useAlpha; }

    /// Draws the image from `offset` into `destination` (in the context's coordinates).
    void draw(CDrawContext* context, const CRect& destination, const CPoint& offset = CPoint());
    /// Draws it leaving out every pixel of the transparent colour.
    void drawTransparent(CDrawContext* context, const CRect& destination, const CPoint& offset = CPoint());
    /// Draws it by its alpha channel times `alpha` (0 to 255), leaving out the transparent
    /// colour when one is set.
    void drawAlphaBlend(CDrawContext* context, const CRect& destination, const CPoint& offset = CPoint(),
                        uint8_t alpha = 255);

    /// The decoded pixels at the image's own size.
    const gui::Canvas& pixels() const { return image(); }
    /// The pixels drawn on a canvas of `scale`: the module's image of that scale, or those
    /// at the image's own size when the module has none (a bitmap made from PNG bytes).
    const gui::Canvas& pixelsFor(double scale);

private:
    ~CBitmap();
    /// Takes the decoded pixels, or makes the empty 1 × 1 image when there are none.
    void adopt(const gui::DecodedImage& image);
    /// The pixels at the image's own size: the shared resource image, else the bitmap's own.
    const gui::Canvas& image() const { return shared != nullptr ? *shared : *canvas; }
    const gui::Canvas& maskedPixels(double scale);
    static std::unique_ptr<gui::Canvas> maskedCopy(const gui::Canvas& source, const CColor& key);

    int32_t referenceCount = 1;
    int32_t resourceId = -1;
    bool loaded = false;
    bool useAlpha = false;
    bool hasTransparentColour = false;
    CColor transparentColour{0, 0, 0, 0};
    std::shared_ptr<const gui::Canvas> shared; ///< the module's resource image; null for the others
    std::unique_ptr<gui::Canvas> canvas;       ///< pixels of its own (PNG bytes, the empty image)
    std::unique_ptr<gui::Canvas> masked;       ///< the image with the transparent colour cleared
    double zoomedScale = 0.0;                  ///< the scale of the two below; 0 while none was loaded
    std::shared_ptr<const gui::Canvas> zoomed; ///< shared too; null when the module has no image of that scale
    std::unique_ptr<gui::Canvas> zoomedMasked;
};
