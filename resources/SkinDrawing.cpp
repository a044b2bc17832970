/*
 * Lays out and draws the skin's text and shapes with cairo, makes the surfaces they are drawn on,
 * and turns antialiased art into colour-keyed images. The text path is the same for measuring and
 * drawing: glyphs are laid out from zero, an origin is chosen from their advance, and the run is
 * moved there and its ink taken. One scale, shared by the whole namespace, sets both surface sizes
 * and the grid that text origins snap to, so it has to be set before a surface is made and stay
 * unchanged while that surface is drawn on.
 */
#include "resources/SkinDrawing.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace skin {

namespace {

double currentScale = 1.0;

// A coordinate moved to the nearest whole pixel of the image being drawn.
double snapped(double units)
{
    // Works in layout units but rounds in pixels: at scale 1.5, 7.5 units is 11.25 pixels, which
    // rounds to 11 and comes back as 7.333 units.
    return std::round(units * currentScale) / currentScale;
}

struct GlyphRun {
    std::vector<cairo_glyph_t> glyphs;
    double advance = 0.0;
};

// The glyphs of `text` from origin (0, 0) with `spacing` added after every letter but
// the last, and the run's advance width.
GlyphRun layOut(cairo_t* cr, const SkinFonts& fonts, const TextStyle& style, const std::string& text)
{
    // The font must be selected first, because the scaled font is taken from the context's current
    // state. cairo keeps ownership of it, so it is not destroyed here.
    fonts.select(cr, style.face, style.size);
    cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    GlyphRun run;
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, text.c_str(), static_cast<int>(text.size()), &glyphs, &count,
                                         nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS) {
        return run;
    }
    run.glyphs.assign(glyphs, glyphs + count);
    cairo_glyph_free(glyphs);
    for (int i = 0; i < count; ++i) {
        // Glyph i moves by i spacings, so with spacing 2 three letters shift by 0, 2 and 4 and
        // nothing trails the last one to push centred text off balance.
        run.glyphs[static_cast<size_t>(i)].x += style.spacing * i;
    }
    if (count > 0) {
        cairo_text_extents_t last;
        cairo_scaled_font_glyph_extents(font, &run.glyphs.back(), 1, &last);
        run.advance = run.glyphs.back().x + last.x_advance;
    }
    return run;
}

double alignedOrigin(double x, double advance, Align align)
{
    switch (align) {
    case Align::kLeft: return snapped(x);
    case Align::kCentre: return snapped(x - advance * 0.5);
    case Align::kRight: return snapped(x - advance);
    }
    return snapped(x);
}

// Moves the run's glyphs in place, so it may be called only once per run; drawText relies on the
// moved positions.
InkBox inkOf(cairo_t* cr, GlyphRun& run, double originX, double originY)
{
    for (cairo_glyph_t& glyph : run.glyphs) {
        glyph.x += originX;
        glyph.y += originY;
    }
    // An empty run, from empty text or a failed conversion, gives a box of no area at the origin;
    // front() below needs at least one glyph.
    if (run.glyphs.empty()) {
        return InkBox{static_cast<int>(originX), static_cast<int>(originY), static_cast<int>(originX),
                      static_cast<int>(originY)};
    }
    // The extents are measured from the first glyph's origin.
    cairo_text_extents_t extents;
    cairo_glyph_extents(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()), &extents);
    const double x = run.glyphs.front().x + extents.x_bearing;
    const double y = run.glyphs.front().y + extents.y_bearing;
    return InkBox{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
                  static_cast<int>(std::ceil(x + extents.width)), static_cast<int>(std::ceil(y + extents.height))};
}

// Clamping matters because dividing by coverage can push a channel slightly above 1.
uint8_t channel(double value)
{
    return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(value, 0.0), 1.0) * 255.0));
}

} // namespace

void setColour(cairo_t* cr, const Colour& colour, double alpha)
{
    cairo_set_source_rgba(cr, colour.r(), colour.g(), colour.b(), alpha);
}

Colour mix(const Colour& from, const Colour& to, double amount)
{
    const auto lerp = [amount](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(std::lround(a + (b - a) * amount));
    };
    return Colour{lerp(from.red, to.red), lerp(from.green, to.green), lerp(from.blue, to.blue)};
}

void roundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius)
{
    // Limits the radius to half the shorter side, so a 10 × 6 box gets at most 3 and opposite
    // corners cannot overlap.
    const double r = std::fmin(radius, std::fmin(width, height) * 0.5);
    // Without a new sub-path, cairo would join any existing current point to the first arc with a
    // stray line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + width - r, y + height - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + height - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

InkBox measureText(cairo_t* cr, const SkinFonts& fonts, const TextStyle& style, const std::string& text, double x,
                   double baseline, Align align)
{
    GlyphRun run = layOut(cr, fonts, style, text);
    return inkOf(cr, run, alignedOrigin(x, run.advance, align), snapped(baseline));
}

InkBox drawText(cairo_t* cr, const SkinFonts& fonts, const TextStyle& style, const std::string& text, double x,
                double baseline, Align align)
{
    GlyphRun run = layOut(cr, fonts, style, text);
    const InkBox ink = inkOf(cr, run, alignedOrigin(x, run.advance, align), snapped(baseline));
    cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
    return ink;
}

cairo_surface_t* keyedCopy(cairo_surface_t* art, const Colour& key, const Colour& edgeBase, double threshold,
                           bool solidEdges)
{
    cairo_surface_flush(art);
    const int width = cairo_image_surface_get_width(art);
    const int height = cairo_image_surface_get_height(art);
    // The size is already in pixels, so createImageSurface, which would scale it again, is not
    // used.
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    double scaleX = 1.0;
    double scaleY = 1.0;
    cairo_surface_get_device_scale(art, &scaleX, &scaleY);
    cairo_surface_set_device_scale(out, scaleX, scaleY);
    const unsigned char* source = cairo_image_surface_get_data(art);
    unsigned char* target = cairo_image_surface_get_data(out);
    const int sourceStride = cairo_image_surface_get_stride(art);
    const int targetStride = cairo_image_surface_get_stride(out);
    const uint32_t keyPixel = 0xFF000000u | (uint32_t{key.red} << 16) | (uint32_t{key.green} << 8) | key.blue;
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(source + y * sourceStride);
        auto* outRow = reinterpret_cast<uint32_t*>(target + y * targetStride);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = in[x];
            const double a = (p >> 24) / 255.0;
            // With a threshold of 0.5, alpha 127 (0.498) becomes the key and alpha 128 (0.502) is
            // kept.
            if (a < threshold) {
                outRow[x] = keyPixel;
                continue;
            }
            // Premultiplied channels: over a base they add the base's share; taken solid
            // they are divided back by the coverage.
            double c[3] = {((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0};
            const double base[3] = {edgeBase.r(), edgeBase.g(), edgeBase.b()};
            for (int i = 0; i < 3; ++i) {
                // For a channel of 0.5 at coverage 0.5, solid edges give 1.0, while a base of 0.2
                // gives 0.5 + 0.2 × 0.5 = 0.6.
                c[i] = solidEdges ? c[i] / a : c[i] + base[i] * (1.0 - a);
            }
            uint32_t pixel =
                0xFF000000u | (uint32_t{channel(c[0])} << 16) | (uint32_t{channel(c[1])} << 8) | channel(c[2]);
            // The flipped bit is green's lowest, so 255 becomes 254 and 0 becomes 1 without
            // touching another channel.
            if (pixel == keyPixel) {
                // Art that happens to match the key would vanish; one level off is invisible.
                pixel ^= 0x100u;
            }
            outRow[x] = pixel;
        }
    }
    cairo_surface_mark_dirty(out);
    return out;
}

// The scale must be above zero, since snapped divides by it.
void setDrawingScale(double scale)
{
    currentScale = scale;
}

double drawingScale()
{
    return currentScale;
}

int scaledPixels(int units)
{
    // At scale 1.5, 33 units is 49.5 pixels and becomes 50.
    return static_cast<int>(std::floor(units * currentScale + 0.5));
}

cairo_surface_t* createImageSurface(cairo_format_t format, int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(format, scaledPixels(width), scaledPixels(height));
    cairo_surface_set_device_scale(surface, currentScale, currentScale);
    return surface;
}

cairo_surface_t* createOpaqueSurface(int width, int height, const Colour& colour)
{
    cairo_surface_t* surface = createImageSurface(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    setColour(cr, colour);
    // Painting fills the whole surface, including a last pixel column or row that rounding up left
    // only partly covered by the layout size.
    cairo_paint(cr);
    cairo_destroy(cr);
    return surface;
}

} // namespace skin
