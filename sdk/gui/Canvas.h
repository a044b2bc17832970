#pragma once
// The one drawing interface under the kit's draw contexts. A canvas is a surface of
// 32-bit pixels; each drawing library the kit runs on gives one implementation.

#include <cstdint>
#include <memory>

#include "sdk/gui/CColor.h"
#include "sdk/gui/CFont.h"
#include "sdk/gui/CPoint.h"
#include "sdk/gui/CRect.h"

namespace gui {

/// Horizontal placement of a text line in its rectangle; it is always centred vertically.
enum class TextAlign : uint8_t { kLeft, kCenter, kRight };

/// A drawing surface with pixels 0xAARRGGBB (native endian, alpha premultiplied).
/// Coordinates are pixels from the canvas's own top-left corner. [main thread]
class Canvas {
public:
    virtual ~Canvas() = default;

    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    /// The pixels, after any pending drawing has been finished; stride in bytes.
    virtual const uint32_t* pixels() const = 0;
    virtual int32_t stride() const = 0;
    /// Writable pixels for image decoding; call `pixelsChanged` after writing.
    virtual uint32_t* mutablePixels() = 0;
    virtual void pixelsChanged() = 0;

    /// Limits later drawing to `area` (intersected with any earlier clip) until `popClip`.
    virtual void pushClip(const CRect& area) = 0;
    virtual void popClip() = 0;

    virtual void fillRect(const CRect& area, const CColor& colour) = 0;
    /// A one-pixel-wide line just inside `area`.
    virtual void frameRect(const CRect& area, const CColor& colour) = 0;
    /// A straight line between pixel centres, `width` pixels wide, with round ends.
    virtual void drawLine(const CPoint& from, const CPoint& to, const CColor& colour, double width) = 0;
    /// Copies `source`'s pixels from `sourceOffset` into `area`, replacing what was there.
    virtual void copyFrom(const Canvas& source, const CRect& area, const CPoint& sourceOffset) = 0;
    /// Draws `source` from `sourceOffset` into `area` over what is there, by its alpha
    /// times `alpha` (0 to 1).
    virtual void blendFrom(const Canvas& source, const CRect& area, const CPoint& sourceOffset, double alpha) = 0;
    /// One line of UTF-8 text in a standard font, placed in `area` and clipped to it;
    /// `background` (when not null) fills the text's box first.
    virtual void drawText(const char* text, const CRect& area, const FontDescription& font, const CColor& colour,
                          TextAlign align, const CColor* background) = 0;
    /// Width in pixels of `text` in `font`.
    virtual double textWidth(const char* text, const FontDescription& font) = 0;
};

/// A new transparent canvas of the given size (at least 1 × 1). [main thread]
std::unique_ptr<Canvas> createCanvas(int32_t width, int32_t height);

}  // namespace gui
