#pragma once
// The window's panel (image 128) and the about image (207).

#include "resources/SkinFonts.h"

#include <cairo.h>

namespace skin {

/// Renders the 410 × 337 panel: textured charcoal, the preset strip, the options
/// button's face, the wordmark, slider slots and knob bodies with their scales computed
/// from the parameters' curves, read-out fields, meter bays and every label. Throws
/// std::runtime_error when a label or mark would touch a control's place. The caller
/// owns the RGB24 surface.
cairo_surface_t* renderBackground(const SkinFonts& fonts);

/// Renders the 410 × 230 about image: product and vendor names above the dark blue band
/// (rows 160..200) that the window writes into. The caller owns the RGB24 surface.
cairo_surface_t* renderAbout(const SkinFonts& fonts);

} // namespace skin
