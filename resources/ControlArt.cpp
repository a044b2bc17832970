#include "resources/ControlArt.h"

#include "resources/MeterScales.h"
#include "resources/SkinDrawing.h"
#include "resources/SkinLayout.h"
#include "resources/SkinPalette.h"

#include <cmath>
#include <string>

namespace skin {

namespace {

/// An unlit segment: its hue darkened to a glint over the bay, so the scale shows at rest.
Colour unlit(const Colour& hue)
{
    return mix(kMeterBay, hue, 0.17);
}

void fillRect(cairo_t* cr, double x, double y, double width, double height, const Colour& colour, double alpha = 1.0)
{
    setColour(cr, colour, alpha);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
}

// One meter segment: a flat lamp with a brighter top row, two pixels short of the
// meter's sides so that neighbouring meters read apart.
void drawSegment(cairo_t* cr, int top, int rows, const Colour& hue, bool lit)
{
    const Colour body = lit ? hue : unlit(hue);
    fillRect(cr, 1, top, 8, rows, body);
    fillRect(cr, 1, top, 8, 1, lit ? mix(hue, Colour{255, 255, 255}, 0.35) : mix(body, hue, 0.12));
}

Colour peakHue(int segment)
{
    if (segment == kPeakSegments) {
        return kMeterRed;
    }
    // Amber from -7 dB up, where a mix starts to run out of room.
    return peakSegmentThreshold(segment) >= -7.0 ? kMeterAmber : kMeterGreen;
}

// A push button face inside a frame of `height` rows: raised, or pressed in (darker,
// shifted down a pixel, with a shadow along its top).
void drawButtonFace(cairo_t* cr, double x, double y, double width, double height, double radius, bool pressed)
{
    const double shift = pressed ? 1.0 : 0.0;
    // Drop shadow of the raised face (a pressed face sits flush).
    if (!pressed) {
        roundedRectangle(cr, x, y + 1.0, width, height, radius);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
        cairo_fill(cr);
    }
    cairo_pattern_t* face = cairo_pattern_create_linear(0, y + shift, 0, y + shift + height);
    if (pressed) {
        cairo_pattern_add_color_stop_rgb(face, 0, 30 / 255.0, 30 / 255.0, 33 / 255.0);
        cairo_pattern_add_color_stop_rgb(face, 1, 38 / 255.0, 38 / 255.0, 41 / 255.0);
    } else {
        cairo_pattern_add_color_stop_rgb(face, 0, 66 / 255.0, 66 / 255.0, 70 / 255.0);
        cairo_pattern_add_color_stop_rgb(face, 1, 44 / 255.0, 44 / 255.0, 47 / 255.0);
    }
    roundedRectangle(cr, x + 0.5, y + shift + 0.5, width - 1.0, height - 1.0, radius);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    setColour(cr, kEdgeDark);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    if (pressed) {
        fillRect(cr, x + 1.5, y + shift + 1.0, width - 3.0, 1.0, Colour{0, 0, 0}, 0.5);
    } else {
        fillRect(cr, x + 1.5, y + 1.0, width - 3.0, 1.0, Colour{92, 92, 97});
    }
}

cairo_surface_t* createArt(int width, int height)
{
    return createImageSurface(CAIRO_FORMAT_ARGB32, width, height);
}

} // namespace

cairo_surface_t* renderInSwitch(cairo_surface_t* background)
{
    const int width = kInSwitch.width();
    cairo_surface_t* surface = createImageSurface(CAIRO_FORMAT_RGB24, width, kSwitchFrameHeight * kSwitchFrames);
    cairo_t* cr = cairo_create(surface);
    // Frames: 0 off, 1 pressed while on, 2 on, 3 pressed while off.
    const bool pressedFrames[kSwitchFrames] = {false, true, false, true};
    const bool litFrames[kSwitchFrames] = {false, true, true, false};
    for (int frame = 0; frame < kSwitchFrames; ++frame) {
        const double top = frame * kSwitchFrameHeight;
        cairo_save(cr);
        cairo_rectangle(cr, 0, top, width, kSwitchFrameHeight);
        cairo_clip(cr);
        // The panel's own pixels behind the button, so the switch sits in the panel's grain.
        // Placed by the background's own pixels, as the window places both, so the grain
        // meets it without a seam at every scale.
        const double scale = drawingScale();
        cairo_set_source_surface(cr, background, -scaledPixels(kInSwitch.left) / scale,
                                 top - scaledPixels(kInSwitch.top) / scale);
        cairo_paint(cr);
        const bool pressed = pressedFrames[frame];
        drawButtonFace(cr, 1, top + 1, width - 2, kSwitchFrameHeight - 3, 2.5, pressed);
        // The lamp: a short bar across the face's middle, lit amber when the effect is in.
        const double shift = pressed ? 1.0 : 0.0;
        const double lampX = width / 2.0 - 6.0;
        const double lampY = top + 8.0 + shift;
        fillRect(cr, lampX - 1, lampY - 1, 14, 5, Colour{10, 10, 11});
        if (litFrames[frame]) {
            cairo_pattern_t* glow =
                cairo_pattern_create_radial(width / 2.0, lampY + 1.5, 1, width / 2.0, lampY + 1.5, 11);
            cairo_pattern_add_color_stop_rgba(glow, 0, kMeterAmber.r(), kMeterAmber.g(), kMeterAmber.b(), 0.35);
            cairo_pattern_add_color_stop_rgba(glow, 1, kMeterAmber.r(), kMeterAmber.g(), kMeterAmber.b(), 0.0);
            cairo_rectangle(cr, 2, top + 2 + shift, width - 4, kSwitchFrameHeight - 5);
            cairo_set_source(cr, glow);
            cairo_fill(cr);
            cairo_pattern_destroy(glow);
            fillRect(cr, lampX, lampY, 12, 3, kMeterAmber);
            fillRect(cr, lampX, lampY, 12, 1, Colour{255, 226, 150});
        } else {
            fillRect(cr, lampX, lampY, 12, 3, unlit(kMeterAmber));
        }
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

cairo_surface_t* renderClipLight(bool lit)
{
    cairo_surface_t* surface = createOpaqueSurface(10, 6, kMeterBay);
    cairo_t* cr = cairo_create(surface);
    fillRect(cr, 0, 0, 10, 6, Colour{8, 8, 9});
    if (lit) {
        fillRect(cr, 1, 1, 8, 4, kMeterRed);
        fillRect(cr, 1, 1, 8, 1, Colour{255, 150, 140});
        fillRect(cr, 1, 4, 8, 1, Colour{196, 30, 26});
    } else {
        fillRect(cr, 1, 1, 8, 4, unlit(kMeterRed));
        fillRect(cr, 1, 1, 8, 1, mix(unlit(kMeterRed), kMeterRed, 0.1));
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

cairo_surface_t* renderGainChangeMeter(bool lit)
{
    const int height = 2 * kGainChangeSegments * kGainChangeSegmentRows + 1;
    cairo_surface_t* surface = createOpaqueSurface(10, height, Colour{8, 8, 9});
    cairo_t* cr = cairo_create(surface);
    for (int k = 1; k <= kGainChangeSegments; ++k) {
        // Each segment's first row, on the side of the centre, stays dark as the gap
        // between lamps; the centre row itself is the gap of the first cut segment.
        const int upTop = gainChangeBoundaryRow(k, true) + 1;
        drawSegment(cr, upTop, kGainChangeSegmentRows - 1, kBoost, lit);
        const int downTop = gainChangeBoundaryRow(k - 1, false) + 1;
        drawSegment(cr, downTop, kGainChangeSegmentRows - 1, kCut, lit);
    }
    fillRect(cr, 0, kGainChangeCentreRow, 10, 1, kCentreLine);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

cairo_surface_t* renderPeakMeter(bool lit)
{
    const int height = kPeakTopMargin + kPeakSegments * kPeakSegmentRows;
    cairo_surface_t* surface = createOpaqueSurface(10, height, Colour{8, 8, 9});
    cairo_t* cr = cairo_create(surface);
    for (int k = 1; k <= kPeakSegments; ++k) {
        // The segment's last row is the dark gap: its bottom edge, where the scale marks sit.
        drawSegment(cr, peakSegmentTop(k), kPeakSegmentRows - 1, peakHue(k), lit);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

cairo_surface_t* renderMeterScale(const SkinFonts& fonts)
{
    const int width = 13;
    const int height = kPeakTopMargin + kPeakSegments * kPeakSegmentRows + 2;
    cairo_surface_t* art = createArt(width, height);
    cairo_t* cr = cairo_create(art);
    // dBFS marks; each sits on the bottom edge of the first segment that lights at it.
    const int marks[] = {0, -6, -10, -20, -30, -40, -50};
    const TextStyle style{FontStyle::kCondensed, 7.0, 0.0};
    for (const int mark : marks) {
        const int segment = peakSegmentsLit(mark);
        // Strip row r shows beside meter row r - 1.
        const int row = peakSegmentBottomGap(segment) + 1;
        fillRect(cr, 0, row, 2, 1, kTick);
        fillRect(cr, width - 2, row, 2, 1, kTick);
        const std::string text = std::to_string(-mark);
        const InkBox probe = measureText(cr, fonts, style, text, width / 2.0 + 0.5, 0, Align::kCentre);
        const double baseline = std::round(row + 0.5 - (probe.top + probe.bottom) * 0.5);
        setColour(cr, kScaleText);
        drawText(cr, fonts, style, text, width / 2.0 + 0.5, baseline, Align::kCentre);
    }
    cairo_destroy(cr);
    // Faint coverage becomes the transparent black; the rest is laid over the bay's
    // colour, so letter edges fade into the bay instead of into a black fringe.
    cairo_surface_t* keyed = keyedCopy(art, kKeyBlack, kMeterBay, 0.25, false);
    cairo_surface_destroy(art);
    return keyed;
}

cairo_surface_t* renderResetCap()
{
    cairo_surface_t* art = createArt(13, 13);
    cairo_t* cr = cairo_create(art);
    const double c = 6.5;
    cairo_arc(cr, c, c, 6.0, 0, 2 * M_PI);
    setColour(cr, Colour{6, 6, 7});
    cairo_fill(cr);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, 1, 0, 12);
    cairo_pattern_add_color_stop_rgb(face, 0, 92 / 255.0, 92 / 255.0, 97 / 255.0);
    cairo_pattern_add_color_stop_rgb(face, 1, 40 / 255.0, 40 / 255.0, 43 / 255.0);
    cairo_arc(cr, c, c, 5.0, 0, 2 * M_PI);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    // A dimple in the middle: a cap to press.
    cairo_arc(cr, c, c + 0.3, 2.2, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_t* keyed = keyedCopy(art, kKeyBlack, kMeterBay, 0.5, false);
    cairo_surface_destroy(art);
    return keyed;
}

cairo_surface_t* renderHandle()
{
    cairo_surface_t* art = createArt(kHandleWidth, kHandleHeight);
    cairo_t* cr = cairo_create(art);
    // The cap is narrower and shorter than the image so the shadow image underneath can
    // show around it; it is symmetric about the centre row.
    const double left = 2.0;
    const double top = 1.0;
    const double width = kHandleWidth - 4.0;
    const double height = 2.0 * kHandleCentreRow + 1.0 - 2.0 * top;
    cairo_pattern_t* body = cairo_pattern_create_linear(0, top, 0, top + height);
    cairo_pattern_add_color_stop_rgb(body, 0.0, 104 / 255.0, 104 / 255.0, 109 / 255.0);
    cairo_pattern_add_color_stop_rgb(body, 0.45, 58 / 255.0, 58 / 255.0, 62 / 255.0);
    cairo_pattern_add_color_stop_rgb(body, 0.55, 54 / 255.0, 54 / 255.0, 58 / 255.0);
    cairo_pattern_add_color_stop_rgb(body, 1.0, 32 / 255.0, 32 / 255.0, 35 / 255.0);
    roundedRectangle(cr, left, top, width, height, 2.5);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    // Grip ridges above and below the centre: machined grooves, dark with a lit lip.
    for (int i = 0; i < 5; ++i) {
        for (int side = -1; side <= 1; side += 2) {
            const double y = kHandleCentreRow + side * (5 + i * 3);
            fillRect(cr, left + 2, y, width - 4, 1, Colour{0, 0, 0}, 0.45);
            fillRect(cr, left + 2, y + 1, width - 4, 1, Colour{255, 255, 255}, 0.09);
        }
    }
    // Bevel: lit top and left, shadowed bottom and right.
    fillRect(cr, left + 1, top, width - 2, 1, Colour{150, 150, 156});
    fillRect(cr, left, top + 2, 1, height - 4, Colour{96, 96, 101});
    fillRect(cr, left + 1, top + height - 1, width - 2, 1, Colour{16, 16, 18});
    fillRect(cr, left + width - 1, top + 2, 1, height - 4, Colour{24, 24, 26});
    // The centre line: the handle's reading edge, bright across the whole cap.
    fillRect(cr, left + 1, kHandleCentreRow - 1, width - 2, 1, Colour{20, 20, 22});
    fillRect(cr, left, kHandleCentreRow, width, 1, Colour{240, 238, 230});
    fillRect(cr, left + 1, kHandleCentreRow + 1, width - 2, 1, Colour{20, 20, 22});
    cairo_destroy(cr);
    // Crisp against magenta: each edge pixel is either the key or the cap's own colour.
    cairo_surface_t* keyed = keyedCopy(art, kKeyMagenta, kKeyMagenta, 0.5, true);
    cairo_surface_destroy(art);
    return keyed;
}

cairo_surface_t* renderHandleShadow()
{
    cairo_surface_t* surface = createArt(kHandleWidth, kHandleHeight);
    cairo_t* cr = cairo_create(surface);
    // A soft shadow cast down and to the right of the cap: stacked rounded rectangles
    // of falling strength stand in for a blur.
    for (int i = 0; i < 4; ++i) {
        const double grow = i * 0.75;
        roundedRectangle(cr, 2.0 - grow + 0.5, 2.0 - grow + 1.0, kHandleWidth - 4.0 + 2 * grow,
                         kHandleHeight - 3.0 + 2 * grow - 1.0, 3.0 + grow);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.16);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

cairo_surface_t* renderPresetButton(int width, PresetButtonFace face)
{
    cairo_surface_t* surface = createOpaqueSurface(width, kPresetButtonFrameHeight * kPresetButtonFrames, kTopStrip);
    cairo_t* cr = cairo_create(surface);
    for (int frame = 0; frame < kPresetButtonFrames; ++frame) {
        const bool pressed = (frame % 2) == 1;
        const double top = frame * kPresetButtonFrameHeight;
        cairo_save(cr);
        cairo_rectangle(cr, 0, top, width, kPresetButtonFrameHeight);
        cairo_clip(cr);
        drawButtonFace(cr, 0, top, width, kPresetButtonFrameHeight - 1, 2.0, pressed);
        if (face != PresetButtonFace::kBlank) {
            const double cx = width / 2.0;
            const double cy = top + 6.5 + (pressed ? 1.0 : 0.0);
            const double direction = face == PresetButtonFace::kNext ? 1.0 : -1.0;
            cairo_move_to(cr, cx + direction * 2.5, cy);
            cairo_line_to(cr, cx - direction * 2.0, cy - 3.5);
            cairo_line_to(cr, cx - direction * 2.0, cy + 3.5);
            cairo_close_path(cr);
            setColour(cr, kLabel);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

} // namespace skin
