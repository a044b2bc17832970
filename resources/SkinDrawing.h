#pragma once
// Drawing helpers shared by the skin's images: colours, shapes, spaced text, and the
// keying that turns antialiased art into images for the window's transparent colours.

#include "resources/SkinFonts.h"
#include "resources/SkinPalette.h"

#include <cairo.h>

#include <string>

namespace skin {

/// Horizontal placement of a text line against its x coordinate.
enum class Align { kLeft, kCentre, kRight };

/// A text line's ink in pixels (left/top inclusive, right/bottom exclusive, rounded out).
struct InkBox {
    int left;
    int top;
    int right;
    int bottom;
};

/// One line of text: face, size in pixels and extra spacing between letters in pixels.
struct TextStyle {
    FontStyle face;
    double size;
    double spacing;
};

/// Sets `colour` with `alpha` (0..1) as the source of `cr`.
void setColour(cairo_t* cr, const Colour& colour, double alpha = 1.0);

/// A colour `amount` (0..1) of the way from `from` to `to`.
Colour mix(const Colour& from, const Colour& to, double amount);

/// Adds a rectangle with corners of `radius` to the path of `cr`.
void roundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius);

/// The ink `text` would cover, set at (x, baseline) with `align`. The origin is moved to
/// whole pixels as drawText does, so the box is the drawn one.
InkBox measureText(cairo_t* cr, const SkinFonts& fonts, const TextStyle& style, const std::string& text, double x,
                   double baseline, Align align);

/// Draws `text` in the current source, its baseline at `baseline` and its advance
/// aligned on `x`; the origin is moved to whole pixels so the hinted letters stay crisp.
/// Answers the ink covered.
InkBox drawText(cairo_t* cr, const SkinFonts& fonts, const TextStyle& style, const std::string& text, double x,
                double baseline, Align align);

/// An opaque copy of the ARGB art `art`, keyed for a window that treats `key` as
/// transparent: pixels whose coverage is below `threshold` become exactly `key`, the
/// others are made opaque over `edgeBase` (or, with `solidEdges`, take the art's own
/// colour at full strength). No other pixel equals `key` exactly: those are nudged by
/// one level. The caller owns the result.
cairo_surface_t* keyedCopy(cairo_surface_t* art, const Colour& key, const Colour& edgeBase, double threshold,
                           bool solidEdges);

/// Sets the scale every image is drawn at from now on: pixels to a unit of the window's
/// layout (1, 1.5, 2 or 3). Surfaces made by `createImageSurface` have that many pixels a
/// unit and a device scale that lets every drawing call keep the layout's coordinates.
void setDrawingScale(double scale);
double drawingScale();

/// The pixels `units` cover at the drawing scale: the nearest whole number, halves up (the
/// window kit's rule, so every image has the size the window expects).
int scaledPixels(int units);

/// A new surface of `width` × `height` units at the drawing scale; the caller owns it.
cairo_surface_t* createImageSurface(cairo_format_t format, int width, int height);

/// A new RGB24 surface of the given size in units, filled with `colour`; the caller owns it.
cairo_surface_t* createOpaqueSurface(int width, int height, const Colour& colour);

} // namespace skin
