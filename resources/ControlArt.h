#pragma once
// The images of the window's controls and meters. Each function answers a new surface the
// caller owns; opaque images are RGB24, the handle's shadow is ARGB32.

#include "resources/SkinFonts.h"

#include <cairo.h>

namespace skin {

/// The In switch's four 22-pixel frames (off, pressed on, on, pressed off) over the
/// panel's own pixels at the switch's place, taken from `background`.
cairo_surface_t* renderInSwitch(cairo_surface_t* background);

/// A 10 × 6 clip light, unlit or lit red.
cairo_surface_t* renderClipLight(bool lit);

/// The 10 × 121 gain-change meter: boost segments above the centre row, cut below.
cairo_surface_t* renderGainChangeMeter(bool lit);

/// The 10 × 81 peak meter: green body, amber near the top, red last segment.
cairo_surface_t* renderPeakMeter(bool lit);

/// The 13 × 83 dB scale between two peak meters, on pure black (the window's
/// transparent colour), with no near-black edge pixels.
cairo_surface_t* renderMeterScale(const SkinFonts& fonts);

/// The 13 × 13 clip reset cap on pure black.
cairo_surface_t* renderResetCap();

/// The 28 × 43 slider handle on magenta with crisp edges, its centre line on row 21.
cairo_surface_t* renderHandle();

/// The handle's soft shadow, 28 × 43 with alpha and no pure white pixel.
cairo_surface_t* renderHandleShadow();

/// What a preset-bar button shows.
enum class PresetButtonFace { kBlank, kPrevious, kNext };

/// A preset-bar button `width` pixels wide in four 14-pixel frames (normal, pressed,
/// normal, pressed).
cairo_surface_t* renderPresetButton(int width, PresetButtonFace face);

} // namespace skin
