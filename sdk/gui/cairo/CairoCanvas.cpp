// The drawing interface on cairo image surfaces; text through fontconfig's DejaVu family.

#include <cairo.h>

#include <algorithm>
#include <memory>

#include "sdk/gui/Canvas.h"

namespace gui {
namespace {

// The channels are straight 0 to 255 values turned into cairo's 0.0 to 1.0; cairo premultiplies by
// alpha itself, so a colour must not be premultiplied before it comes here.
void setSource(cairo_t* cr, const CColor& colour)
{
    cairo_set_source_rgba(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, colour.alpha / 255.0);
}

// Takes pixels, not units, so callers pass the result of scaledRect. It only adds to the current
// path; the fill or clip that follows consumes it.
void rectanglePath(cairo_t* cr, const CRect& area)
{
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
}

// Text is set at its size in pixels on this canvas, so a zoomed window's letters are
// hinted and drawn at their own resolution.
void selectFont(cairo_t* cr, const FontDescription& font, double scale)
{
    cairo_select_font_face(cr, font.family, CAIRO_FONT_SLANT_NORMAL,
                           font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font.pixelSize * scale);
}

// A canvas on one cairo image surface and one context, both owned here. Each method turns units
// into pixels itself and the context's matrix stays identity, except inside paintFrom's save and
// restore. Drawing methods restore the state they change; only pushClip leaves a saved state
// behind.
class CairoCanvas final : public Canvas {
public:
    // Sizes below 1 become 1, and a scale that is not above 0 (NaN included) becomes 1.
    CairoCanvas(int32_t width, int32_t height, double pixelsPerUnit)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1))),
          cr(cairo_create(surface)), unitScale(pixelsPerUnit > 0.0 ? pixelsPerUnit : 1.0)
    {
        // Whole-pixel shapes stay crisp; text keeps its own antialiasing.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        // The context takes its own copy of the options, so they can be destroyed right after.
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
    }
    ~CairoCanvas() override
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    int32_t width() const override { return cairo_image_surface_get_width(surface); }
    int32_t height() const override { return cairo_image_surface_get_height(surface); }
    double scale() const override { return unitScale; }
    const uint32_t* pixels() const override
    {
        // Finishes any drawing cairo still holds back, so the memory read directly is current.
        cairo_surface_flush(surface);
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    }
    // In bytes, not pixels; canvasOf divides it by 4 to step through rows of 32-bit words.
    int32_t stride() const override { return cairo_image_surface_get_stride(surface); }
    uint32_t* mutablePixels() override
    {
        cairo_surface_flush(surface);
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
    }
    // Must follow direct writes through mutablePixels, or cairo may go on using what it remembered
    // of the old contents.
    void pixelsChanged() override { cairo_surface_mark_dirty(surface); }

    // The new clip is intersected with the current one, so nested clips can only shrink. The saved
    // state stays on cairo's stack until popClip; a popClip without its pushClip would put the
    // context in an error state.
    void pushClip(const CRect& area) override
    {
        cairo_save(cr);
        rectanglePath(cr, scaledRect(area, unitScale));
        cairo_clip(cr);
    }
    void popClip() override { cairo_restore(cr); }

    void fillRect(const CRect& area, const CColor& colour) override
    {
        cairo_save(cr);
        cairo_set_operator(cr, colour.alpha == 255 ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
        setSource(cr, colour);
        rectanglePath(cr, scaledRect(area, unitScale));
        cairo_fill(cr);
        cairo_restore(cr);
    }

    void frameRect(const CRect& area, const CColor& colour) override
    {
        cairo_save(cr);
        setSource(cr, colour);
        // The unit-wide line in whole pixels, so it stays sharp at every zoom.
        const CRect pixels = scaledRect(area, unitScale);
        const double line = std::max(1, scaledLength(1, unitScale));
        cairo_set_line_width(cr, line);
        // A stroke lies half on each side of its path, so the path is inset by half the line to
        // stay inside the area. With edges 10 and 30 and a line of 2, it runs from 11 to 29 and
        // covers 10 to 12 and 28 to 30.
        cairo_rectangle(cr, pixels.left + line / 2.0, pixels.top + line / 2.0, pixels.width() - line,
                        pixels.height() - line);
        cairo_stroke(cr);
        cairo_restore(cr);
    }

    void drawLine(const CPoint& from, const CPoint& to, const CColor& colour, double lineWidth) override
    {
        cairo_save(cr);
        setSource(cr, colour);
        cairo_set_line_width(cr, lineWidth * unitScale);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // Points name unit squares, and the half unit moves to their centres: x = 3 gives pixel
        // position 3.5 at scale 1 and 7 at scale 2. With round caps, a line of equal ends still
        // draws a dot.
        cairo_move_to(cr, (from.x + 0.5) * unitScale, (from.y + 0.5) * unitScale);
        cairo_line_to(cr, (to.x + 0.5) * unitScale, (to.y + 0.5) * unitScale);
        cairo_stroke(cr);
        cairo_restore(cr);
    }

    void copyFrom(const Canvas& source, const CRect& area, const CPoint& sourceOffset) override
    {
        // With the SOURCE operator, parts of the area the source does not cover become
        // transparent; blendFrom leaves them as they were.
        paintFrom(source, area, sourceOffset, CAIRO_OPERATOR_SOURCE, 1.0);
    }

    void blendFrom(const Canvas& source, const CRect& area, const CPoint& sourceOffset, double alpha) override
    {
        paintFrom(source, area, sourceOffset, CAIRO_OPERATOR_OVER, alpha);
    }

    void drawText(const char* text, const CRect& area, const FontDescription& font, const CColor& colour,
                  TextAlign align, const CColor* background) override
    {
        if (text == nullptr) {
            return;
        }
        const CRect box = scaledRect(area, unitScale);
        cairo_save(cr);
        rectanglePath(cr, box);
        cairo_clip(cr);
        if (background != nullptr) {
            // SOURCE makes the background replace the whole clipped box, alpha included; OVER must
            // be back before the glyphs are drawn onto it.
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            setSource(cr, *background);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
        selectFont(cr, font, unitScale);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text, &extents);
        cairo_font_extents_t fontExtents;
        cairo_font_extents(cr, &fontExtents);
        double x = box.left;
        if (align == TextAlign::kCenter) {
            // Placed by advance, not by ink: a box 100 wide and an advance of 40 leave 30 before
            // the text. Text wider than the box starts left of it and the clip cuts both ends.
            x = box.left + (box.width() - extents.x_advance) / 2.0;
        } else if (align == TextAlign::kRight) {
            x = box.right - extents.x_advance;
        }
        // The line's ascent and descent centred in the rectangle, on whole pixels.
        const double baseline =
            box.top + (box.height() - (fontExtents.ascent + fontExtents.descent)) / 2.0 + fontExtents.ascent;
        setSource(cr, colour);
        cairo_move_to(cr, static_cast<int>(x + 0.5), static_cast<int>(baseline + 0.5));
        cairo_show_text(cr, text);
        cairo_restore(cr);
    }

    double textWidth(const char* text, const FontDescription& font) override
    {
        if (text == nullptr) {
            return 0.0;
        }
        cairo_save(cr);
        selectFont(cr, font, unitScale);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text, &extents);
        cairo_restore(cr);
        // Measured at the zoomed size and returned in units: 45 pixels at scale 1.5 are 30.
        return extents.x_advance / unitScale;
    }

    // Borrowed: no reference is added, so it is valid only while the canvas lives.
    cairo_surface_t* cairoSurface() const { return surface; }

private:
    void paintFrom(const Canvas& source, const CRect& area, const CPoint& sourceOffset, cairo_operator_t op,
                   double alpha)
    {
        // Unchecked cast: the source must come from this file's createCanvas.
        const auto& other = static_cast<const CairoCanvas&>(source);
        // A canvas cairo could not make (memory ran out) has no pixels to give; as a
        // source it would put this canvas's context in its error state for good.
        if (cairo_surface_status(other.surface) != CAIRO_STATUS_SUCCESS) {
            return;
        }
        cairo_surface_flush(other.surface);
        const CRect box = scaledRect(area, unitScale);
        cairo_save(cr);
        rectanglePath(cr, box);
        cairo_clip(cr);
        cairo_set_operator(cr, op);
        if (other.unitScale == unitScale) {
            // The surface's origin is moved back by the offset: with the box at 40 and an offset
            // of 32 pixels, it lies at 8, so source pixel 32 lands at 40.
            cairo_set_source_surface(cr, other.surface, box.left - scaledLength(sourceOffset.x, other.unitScale),
                                     box.top - scaledLength(sourceOffset.y, other.unitScale));
        } else {
            // An image of another resolution: placed by units, sampled at the nearest pixel.
            cairo_translate(cr, box.left - sourceOffset.x * unitScale, box.top - sourceOffset.y * unitScale);
            // Scaling comes after the translation, which is in canvas pixels, and before the
            // source is set, which is fixed to the matrix of that moment. A source of scale 1 on a
            // canvas of scale 2 gets factor 2.
            cairo_scale(cr, unitScale / other.unitScale, unitScale / other.unitScale);
            cairo_set_source_surface(cr, other.surface, 0, 0);
        }
        // Whole-pixel copies need no filtering.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        if (alpha >= 1.0) {
            cairo_paint(cr);
        } else {
            cairo_paint_with_alpha(cr, alpha);
        }
        // Also undoes the matrix and drops the context's hold on the source surface.
        cairo_restore(cr);
    }

    // Must stay declared before the context, which is created from it.
    cairo_surface_t* surface;
    cairo_t* cr;
    double unitScale;
};

}  // namespace

// Not null even when cairo could make no surface; callers writing pixels check mutablePixels, as
// canvasOf does.
std::unique_ptr<Canvas> createCanvas(int32_t width, int32_t height, double scale)
{
    return std::make_unique<CairoCanvas>(width, height, scale);
}

}  // namespace gui
