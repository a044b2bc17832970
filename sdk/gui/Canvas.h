#pragma once
// The one drawing interface under the kit's draw contexts. A canvas is a surface of
// 32-bit pixels; each drawing library the kit runs on gives one implementation.

#include <cmath>
#include <cstdint>
#include <memory>

#include "sdk/gui/CColor.h"
#include "sdk/gui/CFont.h"
#include "sdk/gui/CPoint.h"
#include "sdk/gui/CRect.h"

namespace gui {

/// Horizontal placement of a text line in its rectangle; it is always centred vertically.
enum class TextAlign : uint8_t { kLeft, kCenter, kRight };

/// The pixels one coordinate `units` long or far covers at `scale` pixels a unit: the
/// nearest whole number, halves rounded up (13 units at 1.5 are 20 pixels). Every edge of
/// a zoomed window is placed by this one rule, so neighbouring areas meet without gaps.
/// [any thread]
inline int32_t scaledLength(int32_t units, double scale)
{
    return scale == 1.0 ? units : static_cast<int32_t>(std::floor(units * scale + 0.5));
}

/// The pixels `area` (in units) covers at `scale`.
inline CRect scaledRect(const CRect& area, double scale)
{
    return CRect(scaledLength(area.left, scale), scaledLength(area.top, scale), scaledLength(area.right, scale),
                 scaledLength(area.bottom, scale));
}

/// A drawing surface with pixels 0xAARRGGBB (native endian, alpha premultiplied).
/// Drawing coordinates are units from the canvas's own top-left corner; a canvas of scale
/// s has s pixels to a unit (1 for images at their own size, 2 for a window at 200 %),
/// and draws every shape, line and text line at that resolution from its geometry, so
/// nothing is stretched. Rectangle edges land on pixels by `scaledLength`. [main thread]
class Canvas {
public:
    virtual ~Canvas() = default;

    /// The size in pixels.
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    /// Pixels to a unit.
    virtual double scale() const = 0;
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
    /// A line one unit wide (in whole pixels, at least one) just inside `area`.
    virtual void frameRect(const CRect& area, const CColor& colour) = 0;
    /// A straight line between the centres of two unit squares, `width` units wide, with
    /// round ends.
    virtual void drawLine(const CPoint& from, const CPoint& to, const CColor& colour, double width) = 0;
    /// Copies `source`'s pixels from `sourceOffset` into `area`, replacing what was there.
    /// `sourceOffset` is in units; a source of this canvas's scale is copied pixel for
    /// pixel, one of another scale is sampled at the nearest pixel (a fallback only).
    virtual void copyFrom(const Canvas& source, const CRect& area, const CPoint& sourceOffset) = 0;
    /// Draws `source` from `sourceOffset` into `area` over what is there, by its alpha
    /// times `alpha` (0 to 1).
    virtual void blendFrom(const Canvas& source, const CRect& area, const CPoint& sourceOffset, double alpha) = 0;
    /// One line of UTF-8 text in a standard font, placed in `area` and clipped to it;
    /// `background` (when not null) fills the text's box first.
    virtual void drawText(const char* text, const CRect& area, const FontDescription& font, const CColor& colour,
                          TextAlign align, const CColor* background) = 0;
    /// Width in units of `text` in `font` (set at the canvas's scale).
    virtual double textWidth(const char* text, const FontDescription& font) = 0;
};

/// A new transparent canvas of the given size in pixels (at least 1 × 1) with `scale`
/// pixels to a unit (greater than 0). [main thread]
std::unique_ptr<Canvas> createCanvas(int32_t width, int32_t height, double scale = 1.0);

}  // namespace gui
