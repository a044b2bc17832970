#include "resources/PanelArt.h"

#include "resources/LayoutGuard.h"
#include "resources/MeterScales.h"
#include "resources/NoiseSource.h"
#include "resources/SkinDrawing.h"
#include "resources/SkinLayout.h"
#include "resources/SkinPalette.h"

#include "CommonPluginCode/ParameterCurves.h"
#include "effect/EdgeformParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace skin {

namespace {

const TextStyle kNameStyle{FontStyle::kCondensedBold, 8.0, 0.8};
const TextStyle kScaleStyle{FontStyle::kCondensed, 7.0, 0.0};
const TextStyle kButtonStyle{FontStyle::kCondensedBold, 8.0, 1.0};

// The centre section, a shade lighter, holds the shaping controls.
constexpr Rect kCentreSection{132, 54, 284, 333};
constexpr Rect kPanelArea{0, kTopStripHeight, kWindowWidth, kWindowHeight};

// Meter bays: flat and darker, so the meters, scale strips, caps and lights that the
// window moves between the stereo and mono places always sit on the same colour.
constexpr Rect kInputBay{80, 75, 120, 175};
constexpr Rect kOutputBay{292, 75, 332, 175};

/// A scale value and whether it carries a printed number.
struct Mark {
    float real;
    const char* text; ///< null for an unlabelled tick
};

/// A control's scale: its marks and the side its numbers go (sliders only).
struct Scale {
    int parameter;
    std::vector<Mark> marks;
    bool numbersLeft;
};

// Numbers use the typographic minus; scales leave units to the read-outs.
#define MINUS "\xE2\x88\x92"

const std::vector<Scale>& sliderScales()
{
    static const std::vector<Scale> scales = {
        {edgeform::kGain,
         {{-24, MINUS "24"},
          {-18, nullptr},
          {-12, MINUS "12"},
          {-6, nullptr},
          {0, "0"},
          {6, nullptr},
          {12, "+12"},
          {18, nullptr},
          {24, "+24"}},
         true},
        {edgeform::kRatio,
         {{-1, MINUS "1"},
          {-0.75f, nullptr},
          {-0.5f, MINUS "0.5"},
          {-0.25f, nullptr},
          {0, "0"},
          {0.25f, nullptr},
          {0.5f, "+0.5"},
          {0.75f, nullptr},
          {1, "+1"}},
         true},
        {edgeform::kOvershoot,
         {{0.1f, "0.1"},
          {0.3f, nullptr},
          {1, "1"},
          {3, nullptr},
          {10, "10"},
          {20, nullptr},
          {50, "50"},
          {100, nullptr},
          {200, "200"}},
         false},
        {edgeform::kOverdrive,
         {{0, "0"},
          {12.5f, nullptr},
          {25, "25"},
          {37.5f, nullptr},
          {50, "50"},
          {62.5f, nullptr},
          {75, "75"},
          {87.5f, nullptr},
          {100, "100"}},
         false},
    };
    return scales;
}

const std::vector<Scale>& knobScales()
{
    static const std::vector<Scale> scales = {
        {edgeform::kThreshold,
         {{-80, MINUS "80"},
          {-70, nullptr},
          {-60, MINUS "60"},
          {-50, nullptr},
          {-40, nullptr},
          {-30, nullptr},
          {-20, MINUS "20"},
          {-10, nullptr},
          {0, "0"}},
         false},
        {edgeform::kDeadBand,
         {{0, "0"}, {1, nullptr}, {2, "2"}, {3, nullptr}, {4, "4"}, {5, nullptr}, {6, "6"}},
         false},
        {edgeform::kRiseTime,
         {{0.1f, "0.1"},
          {0.2f, nullptr},
          {0.5f, "0.5"},
          {1, nullptr},
          {2, nullptr},
          {5, "5"},
          {10, nullptr},
          {20, nullptr},
          {30, "30"}},
         false},
        {edgeform::kRecovery,
         {{30, "30"},
          {40, nullptr},
          {50, "50"},
          {70, nullptr},
          {100, nullptr},
          {120, "120"},
          {150, nullptr},
          {200, "200"}},
         false},
    };
    return scales;
}

#undef MINUS

const Scale& scaleFor(const std::vector<Scale>& scales, int parameter)
{
    for (const Scale& scale : scales) {
        if (scale.parameter == parameter) {
            return scale;
        }
    }
    throw std::runtime_error("no scale for parameter " + std::to_string(parameter));
}

/// The normalised value at which the parameter's curve gives `real`, as the editor maps it.
float normalisedOf(int parameter, float real)
{
    const corvel::ParameterDescriptor& p = edgeform::kEdgeformParameters[parameter];
    return corvel::toNormalisedValue(real, p.minValue, p.maxValue, p.curve, /*stretch*/ true);
}

/// The window row of the handle's centre line when the slider reads `real`.
int sliderRow(const SliderPlace& slider, float real)
{
    const double v = normalisedOf(slider.parameter, real);
    return slider.area.top + kHandleCentreRow + static_cast<int>((1.0 - v) * kSliderTravel);
}

/// The pointer's screen angle (x right, y down) when the knob reads `real`.
double knobAngle(int parameter, float real)
{
    const double v = normalisedOf(parameter, real);
    return (2.0 * v - 1.0) * kKnobSweep - M_PI / 2.0;
}

InkBox boxOf(const Rect& area)
{
    return InkBox{area.left, area.top, area.right, area.bottom};
}

void fillRect(cairo_t* cr, const Rect& area, const Colour& colour, double alpha = 1.0)
{
    setColour(cr, colour, alpha);
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_fill(cr);
}

// Adds a fine grain to the whole panel: per-pixel noise, smoothed along rows so it
// reads as a matte brushed finish rather than as sparkle.
void addGrain(cairo_surface_t* surface, uint32_t seed, double amplitude)
{
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    NoiseSource noise(seed);
    std::vector<double> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (double& value : row) {
            value = noise.unit() - 0.5;
        }
        auto* pixels = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const double left = row[static_cast<size_t>(x > 0 ? x - 1 : x)];
            const double right = row[static_cast<size_t>(x + 1 < width ? x + 1 : x)];
            const double grain = (left + 2.0 * row[static_cast<size_t>(x)] + right) * 0.5 * amplitude;
            const int delta = static_cast<int>(std::lround(grain));
            const uint32_t p = pixels[x];
            uint32_t out = 0xFF000000u;
            for (int shift = 16; shift >= 0; shift -= 8) {
                int c = static_cast<int>((p >> shift) & 0xFF) + delta;
                c = c < 0 ? 0 : (c > 255 ? 255 : c);
                out |= static_cast<uint32_t>(c) << shift;
            }
            pixels[x] = out;
        }
    }
    cairo_surface_mark_dirty(surface);
}

// An engraved outline one pixel outside `area`: shadow on the top and left, light on the
// bottom and right, so the area reads as recessed into the panel.
void recessedBezel(cairo_t* cr, const Rect& area, const Colour& dark, const Colour& light)
{
    fillRect(cr, Rect{area.left - 1, area.top - 1, area.right + 1, area.top}, dark);
    fillRect(cr, Rect{area.left - 1, area.top, area.left, area.bottom + 1}, dark);
    fillRect(cr, Rect{area.left, area.bottom, area.right + 1, area.bottom + 1}, light);
    fillRect(cr, Rect{area.right, area.top, area.right + 1, area.bottom}, light);
}

class PanelPainter {
public:
    PanelPainter(cairo_t* context, const SkinFonts& skinFonts) : cr(context), fonts(skinFonts) {}

    LayoutGuard guard;

    InkBox text(const TextStyle& style, const Colour& colour, const std::string& line, double x, double baseline,
                Align align)
    {
        const InkBox box = measureText(cr, fonts, style, line, x, baseline, align);
        guard.placeText(box, line);
        setColour(cr, colour);
        return drawText(cr, fonts, style, line, x, baseline, align);
    }

    // A number for the tick ending at (x, y) on a ray (dx, dy) from a knob's centre: set
    // just beyond the tick, or where that is taken, at the nearest clear place around it.
    void numberNear(const std::string& line, double x, double y, double dx, double dy, const Colour& colour)
    {
        const InkBox size = measureText(cr, fonts, kScaleStyle, line, 0, 0, Align::kCentre);
        const double halfWidth = (size.right - size.left) * 0.5;
        const double halfHeight = (size.bottom - size.top) * 0.5;
        // Distance from the box's centre to its edge along the ray.
        const double reach = std::fmin(std::fabs(dx) > 1e-9 ? halfWidth / std::fabs(dx) : 1e9,
                                       std::fabs(dy) > 1e-9 ? halfHeight / std::fabs(dy) : 1e9);
        const double baseX = x + dx * (reach + 1.5);
        const double baseY = y + dy * (reach + 1.5);
        // Offsets in half pixels, nearest first; ties go to the one further out along the ray.
        struct Offset {
            double x;
            double y;
            double cost;
        };
        std::vector<Offset> offsets;
        for (int i = -24; i <= 24; ++i) {
            for (int j = -24; j <= 24; ++j) {
                const double ox = i * 0.5;
                const double oy = j * 0.5;
                offsets.push_back({ox, oy, std::hypot(ox, oy) - 0.01 * (ox * dx + oy * dy)});
            }
        }
        std::stable_sort(offsets.begin(), offsets.end(),
                         [](const Offset& a, const Offset& b) { return a.cost < b.cost; });
        for (const Offset& offset : offsets) {
            const double cx = baseX + offset.x;
            const double cy = baseY + offset.y;
            const InkBox probe = measureText(cr, fonts, kScaleStyle, line, cx, 0, Align::kCentre);
            // Digits are centred on the point by their ink, not by the baseline.
            const double baseline = std::round(cy - (probe.top + probe.bottom) * 0.5);
            const InkBox box = measureText(cr, fonts, kScaleStyle, line, cx, baseline, Align::kCentre);
            if (guard.isClear(box, 1)) {
                text(kScaleStyle, colour, line, cx, baseline, Align::kCentre);
                return;
            }
        }
        throw std::runtime_error("no room for scale number '" + line + "'");
    }

    // A number whose ink is centred vertically on row `row` (a one-pixel tick).
    void numberAtRow(const std::string& line, double x, int row, Align align, const Colour& colour)
    {
        const InkBox probe = measureText(cr, fonts, kScaleStyle, line, x, 0, align);
        // Centre the ink on the tick row's middle.
        const double baseline = std::round(row + 0.5 - (probe.top + probe.bottom) * 0.5);
        text(kScaleStyle, colour, line, x, baseline, align);
    }

    void tick(const Rect& area, const Colour& colour, const std::string& what)
    {
        guard.placeMark(boxOf(area), what);
        fillRect(cr, area, colour);
    }

    cairo_t* cr;
    const SkinFonts& fonts;
};

void drawTopStrip(cairo_t* cr)
{
    fillRect(cr, Rect{0, 0, kWindowWidth, kTopStripHeight}, kTopStrip);
    // A shadow line under the strip and a faint lit edge below it: the panel steps up.
    fillRect(cr, Rect{0, kTopStripHeight, kWindowWidth, kTopStripHeight + 1}, kEdgeDark);
    fillRect(cr, Rect{0, kTopStripHeight + 1, kWindowWidth, kTopStripHeight + 2}, kEdgeLight, 0.55);
}

void drawCentreSection(cairo_t* cr)
{
    const Rect& s = kCentreSection;
    fillRect(cr, s, kPanelCentre);
    // Lit on top and left, shadowed on the bottom and right: a raised plate.
    fillRect(cr, Rect{s.left, s.top, s.right, s.top + 1}, kEdgeLight);
    fillRect(cr, Rect{s.left, s.top, s.left + 1, s.bottom}, kEdgeLight, 0.7);
    fillRect(cr, Rect{s.left, s.bottom - 1, s.right, s.bottom}, kEdgeDark);
    fillRect(cr, Rect{s.right - 1, s.top, s.right, s.bottom}, kEdgeDark);
}

void drawOptionsButton(PanelPainter& painter)
{
    cairo_t* cr = painter.cr;
    const Rect& b = kOptionsButton;
    cairo_pattern_t* face = cairo_pattern_create_linear(0, b.top, 0, b.bottom);
    cairo_pattern_add_color_stop_rgb(face, 0, 56 / 255.0, 56 / 255.0, 60 / 255.0);
    cairo_pattern_add_color_stop_rgb(face, 1, 42 / 255.0, 42 / 255.0, 45 / 255.0);
    roundedRectangle(cr, b.left + 0.5, b.top + 0.5, b.width() - 1, b.height() - 1, 2.5);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    setColour(cr, kEdgeDark);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The lit top edge of a flat key.
    fillRect(cr, Rect{b.left + 2, b.top + 1, b.right - 2, b.top + 2}, Colour{78, 78, 82});

    setColour(cr, kLabel);
    const double baseline = b.top + 13.0;
    drawText(cr, painter.fonts, kButtonStyle, "OPTIONS", (b.left + b.right - 12) / 2.0, baseline, Align::kCentre);
    // A small down-pointing triangle: the button opens a menu.
    const double tx = b.right - 13.5;
    const double ty = b.top + 8.5;
    cairo_move_to(cr, tx - 3.5, ty);
    cairo_line_to(cr, tx + 3.5, ty);
    cairo_line_to(cr, tx, ty + 4);
    cairo_close_path(cr);
    setColour(cr, kLabel);
    cairo_fill(cr);
}

void drawWordmark(PanelPainter& painter)
{
    const TextStyle product{FontStyle::kSansBold, 15.0, 2.2};
    const TextStyle subtitle{FontStyle::kCondensed, 8.0, 1.2};
    const TextStyle vendor{FontStyle::kCondensedBold, 8.0, 1.4};
    // The name on the left; vendor and subtitle stacked at the right edge.
    painter.text(product, kAccent, "EDGEFORM", 142, 44.0, Align::kLeft);
    painter.text(vendor, kLabel, "KELT PLUGINS", 403, 37.0, Align::kRight);
    painter.text(subtitle, kScaleText, "TRANSIENT SHAPER", 403, 47.0, Align::kRight);
}

void drawReadout(PanelPainter& painter, const Rect& readout, const char* name)
{
    fillRect(painter.cr, readout, Colour{0, 0, 0});
    recessedBezel(painter.cr, readout, kEdgeDark, kReadoutBezel);
    painter.text(kNameStyle, kLabel, name, (readout.left + readout.right) / 2.0, readout.top - 4, Align::kCentre);
}

void drawSlider(PanelPainter& painter, const SliderPlace& slider)
{
    cairo_t* cr = painter.cr;
    const Rect& a = slider.area;
    const double centreX = a.left + kHandleWidth / 2.0;
    const int firstRow = a.top + kHandleCentreRow;
    const int lastRow = firstRow + kSliderTravel;

    // The slot: a narrow dark channel a little longer than the handle's travel.
    const double slotLeft = centreX - 2.0;
    const double slotTop = firstRow - 7.0;
    const double slotHeight = lastRow - firstRow + 15.0;
    setColour(cr, kSlot);
    roundedRectangle(cr, slotLeft, slotTop, 4.0, slotHeight, 1.5);
    cairo_fill(cr);
    // Shadow at the slot's top and lit lip on its far side: it is cut into the panel.
    fillRect(cr,
             Rect{static_cast<int>(slotLeft) - 1, static_cast<int>(slotTop), static_cast<int>(slotLeft),
                  static_cast<int>(slotTop + slotHeight)},
             kEdgeDark, 0.8);
    fillRect(cr,
             Rect{static_cast<int>(slotLeft) + 4, static_cast<int>(slotTop) + 1, static_cast<int>(slotLeft) + 5,
                  static_cast<int>(slotTop + slotHeight) - 1},
             kEdgeLight, 0.6);

    const Scale& scale = scaleFor(sliderScales(), slider.parameter);
    for (const Mark& mark : scale.marks) {
        const int row = sliderRow(slider, mark.real);
        const int length = mark.text != nullptr ? 4 : 2;
        const Colour colour = mark.text != nullptr ? kTick : mix(kPanel, kTick, 0.6);
        const std::string what = std::string(slider.label) + " tick";
        painter.tick(Rect{a.left - 1 - length, row, a.left - 1, row + 1}, colour, what);
        painter.tick(Rect{a.right + 1, row, a.right + 1 + length, row + 1}, colour, what);
        if (mark.text != nullptr) {
            if (scale.numbersLeft) {
                painter.numberAtRow(mark.text, a.left - 7, row, Align::kRight, kScaleText);
            } else {
                painter.numberAtRow(mark.text, a.right + 7, row, Align::kLeft, kScaleText);
            }
        }
    }
}

void drawKnobBody(cairo_t* cr, const KnobPlace& knob)
{
    const Rect& a = knob.area;
    const double cx = a.left + a.width() / 2.0;
    const double cy = a.top + a.height() / 2.0;
    const double skirt = 18.5;
    const double cap = 14.0;

    // A soft contact shadow, kept inside the knob's own rectangle.
    cairo_pattern_t* shadow = cairo_pattern_create_radial(cx, cy + 1.0, skirt - 1.0, cx, cy + 1.0, skirt + 1.5);
    cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, 0.7);
    cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0.0);
    cairo_arc(cr, cx, cy + 1.0, skirt + 1.5, 0, 2 * M_PI);
    cairo_set_source(cr, shadow);
    cairo_fill(cr);
    cairo_pattern_destroy(shadow);

    // Skirt: dark anodised ring, lit from above.
    cairo_pattern_t* skirtFill = cairo_pattern_create_linear(0, cy - skirt, 0, cy + skirt);
    cairo_pattern_add_color_stop_rgb(skirtFill, 0, 62 / 255.0, 62 / 255.0, 66 / 255.0);
    cairo_pattern_add_color_stop_rgb(skirtFill, 1, 18 / 255.0, 18 / 255.0, 20 / 255.0);
    cairo_arc(cr, cx, cy, skirt, 0, 2 * M_PI);
    cairo_set_source(cr, skirtFill);
    cairo_fill(cr);
    cairo_pattern_destroy(skirtFill);

    // Knurled grip: fine radial grooves around the skirt's edge.
    cairo_set_line_width(cr, 0.8);
    for (int i = 0; i < 60; ++i) {
        const double angle = i * 2.0 * M_PI / 60.0;
        cairo_move_to(cr, cx + std::cos(angle) * (cap + 1.5), cy + std::sin(angle) * (cap + 1.5));
        cairo_line_to(cr, cx + std::cos(angle) * (skirt - 0.6), cy + std::sin(angle) * (skirt - 0.6));
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_stroke(cr);

    // Cap: a machined face with concentric turning marks.
    cairo_pattern_t* capFill = cairo_pattern_create_linear(cx - cap, cy - cap, cx + cap, cy + cap);
    cairo_pattern_add_color_stop_rgb(capFill, 0, 78 / 255.0, 78 / 255.0, 82 / 255.0);
    cairo_pattern_add_color_stop_rgb(capFill, 0.55, 48 / 255.0, 48 / 255.0, 51 / 255.0);
    cairo_pattern_add_color_stop_rgb(capFill, 1, 34 / 255.0, 34 / 255.0, 37 / 255.0);
    cairo_arc(cr, cx, cy, cap, 0, 2 * M_PI);
    cairo_set_source(cr, capFill);
    cairo_fill(cr);
    cairo_pattern_destroy(capFill);
    cairo_set_line_width(cr, 0.5);
    for (double r = 2.0; r < cap - 0.5; r += 1.5) {
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.035);
        cairo_stroke(cr);
    }
    // The cap's rim: a bright chamfer on top, a dark one below.
    cairo_set_line_width(cr, 1.0);
    cairo_arc(cr, cx, cy, cap - 0.5, M_PI * 1.08, M_PI * 1.92);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, cap - 0.5, M_PI * 0.1, M_PI * 0.9);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, skirt - 0.5, M_PI * 1.15, M_PI * 1.85);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    cairo_stroke(cr);
}

void drawKnobScale(PanelPainter& painter, const KnobPlace& knob)
{
    cairo_t* cr = painter.cr;
    const Rect& a = knob.area;
    const double cx = a.left + a.width() / 2.0;
    const double cy = a.top + a.height() / 2.0;
    // Ticks start just outside the knob's rectangle, wherever the ray leaves it, so the
    // rectangle holds nothing but the body.
    const double halfWidth = a.width() / 2.0 + 1.5;
    const double halfHeight = a.height() / 2.0 + 1.5;
    const Scale& scale = scaleFor(knobScales(), knob.parameter);
    for (const Mark& mark : scale.marks) {
        const double angle = knobAngle(knob.parameter, mark.real);
        const double dx = std::cos(angle);
        const double dy = std::sin(angle);
        const double exit = std::fmin(std::fabs(dx) > 1e-9 ? halfWidth / std::fabs(dx) : 1e9,
                                      std::fabs(dy) > 1e-9 ? halfHeight / std::fabs(dy) : 1e9);
        const double length = mark.text != nullptr ? 3.0 : 2.0;
        const double x0 = cx + dx * exit;
        const double y0 = cy + dy * exit;
        const double x1 = cx + dx * (exit + length);
        const double y1 = cy + dy * (exit + length);
        painter.guard.placeMark(InkBox{static_cast<int>(std::floor(std::fmin(x0, x1) - 0.5)),
                                       static_cast<int>(std::floor(std::fmin(y0, y1) - 0.5)),
                                       static_cast<int>(std::ceil(std::fmax(x0, x1) + 0.5)),
                                       static_cast<int>(std::ceil(std::fmax(y0, y1) + 0.5))},
                                std::string(knob.label) + " tick");
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_set_line_width(cr, mark.text != nullptr ? 1.2 : 1.0);
        setColour(cr, mark.text != nullptr ? kTick : mix(kPanel, kTick, 0.6));
        cairo_stroke(cr);
        if (mark.text != nullptr) {
            painter.numberNear(mark.text, x1, y1, dx, dy, kScaleText);
        }
    }
}

void drawMeterBay(PanelPainter& painter, const Rect& bay, const char* label)
{
    fillRect(painter.cr, bay, kMeterBay);
    recessedBezel(painter.cr, bay, kEdgeDark, kEdgeLight);
    painter.text(kNameStyle, kLabel, label, (bay.left + bay.right) / 2.0, bay.top - 5, Align::kCentre);
}

void drawGainChangeScale(PanelPainter& painter)
{
    cairo_t* cr = painter.cr;
    const Rect& m = kGainChangeMeter;
    fillRect(cr, m, kMeterBay);
    recessedBezel(cr, m, kEdgeDark, kEdgeLight);
    // Centred over the meter with its numbers, and set tighter: the two sliders beside it
    // leave only 37 pixels.
    const double centreX = m.right - 2.0;
    const TextStyle tight{kNameStyle.face, kNameStyle.size, 0.2};
    painter.text(tight, kLabel, "GAIN", centreX, m.top - 15, Align::kCentre);
    painter.text(tight, kLabel, "CHANGE", centreX, m.top - 6, Align::kCentre);

    // Boundaries every three segments (6 dB); the numbers take the hue of their half
    // of the meter, dimmed, so boost and cut read apart without signs.
    for (int segments = 0; segments <= kGainChangeSegments; segments += 3) {
        for (int up = 1; up >= 0; --up) {
            if (segments == 0 && up == 0) {
                continue;
            }
            const int row = m.top + gainChangeBoundaryRow(segments, up == 1);
            const int number = static_cast<int>(segments * kGainChangeSegmentDecibels);
            const Colour hue = segments == 0 ? kScaleText : mix(kScaleText, up == 1 ? kBoost : kCut, 0.45);
            painter.tick(Rect{m.left - 4, row, m.left - 1, row + 1}, kTick, "gain-change tick");
            painter.tick(Rect{m.right + 1, row, m.right + 4, row + 1}, kTick, "gain-change tick");
            painter.numberAtRow(std::to_string(number), m.right + 6, row, Align::kLeft, hue);
        }
    }
}

} // namespace

cairo_surface_t* renderBackground(const SkinFonts& fonts)
{
    cairo_surface_t* surface = createOpaqueSurface(kWindowWidth, kWindowHeight, kPanel);
    cairo_t* cr = cairo_create(surface);
    PanelPainter painter(cr, fonts);

    // Everything the window draws into, and the places that must stay plain.
    painter.guard.reserve(kPresetBar, "the preset bar");
    painter.guard.reserve(kOptionsButton, "the options button");
    painter.guard.reserve(kInSwitch, "the In switch");
    painter.guard.reserve(kGainChangeMeter, "the gain-change meter");
    for (const SliderPlace& slider : kSliders) {
        painter.guard.reserve(slider.area, std::string(slider.label) + " slider");
        painter.guard.reserve(slider.readout, std::string(slider.label) + " read-out");
    }
    for (const KnobPlace& knob : kKnobs) {
        painter.guard.reserve(knob.area, std::string(knob.label) + " knob");
        painter.guard.reserve(knob.readout, std::string(knob.label) + " read-out");
    }
    painter.guard.reserve(kInputBay, "the input meter bay");
    painter.guard.reserve(kOutputBay, "the output meter bay");

    drawCentreSection(cr);
    cairo_destroy(cr);
    addGrain(surface, 0x45444745u, 2.2);
    cr = cairo_create(surface);
    painter.cr = cr;

    drawTopStrip(cr);
    drawOptionsButton(painter);
    drawWordmark(painter);
    for (const SliderPlace& slider : kSliders) {
        drawReadout(painter, slider.readout, slider.label);
    }
    for (const KnobPlace& knob : kKnobs) {
        drawReadout(painter, knob.readout, knob.label);
    }
    drawMeterBay(painter, kInputBay, kMeterGroups[0].label);
    drawMeterBay(painter, kOutputBay, kMeterGroups[1].label);
    drawGainChangeScale(painter);
    painter.text(kNameStyle, kLabel, "IN", (kInSwitch.left + kInSwitch.right) / 2.0, kInSwitch.top - 5, Align::kCentre);
    for (const SliderPlace& slider : kSliders) {
        drawSlider(painter, slider);
    }
    for (const KnobPlace& knob : kKnobs) {
        drawKnobBody(cr, knob);
        drawKnobScale(painter, knob);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

cairo_surface_t* renderAbout(const SkinFonts& fonts)
{
    const int width = kWindowWidth;
    const int height = 230;
    cairo_surface_t* surface = createOpaqueSurface(width, height, kPanel);
    addGrain(surface, 0x41424F55u, 2.2);
    cairo_t* cr = cairo_create(surface);

    // A row of transient envelopes: sharp attacks with decaying ringing, the thing the
    // product shapes.
    cairo_set_line_width(cr, 1.0);
    for (int hit = 0; hit < 4; ++hit) {
        const double start = 24.0 + hit * 94.0;
        const double strength = 1.0 - hit * 0.12;
        for (int x = 0; x <= 90; ++x) {
            const double t = x / 90.0;
            const double envelope = strength * std::exp(-t * 5.0) * (1.0 - std::exp(-x * 0.9));
            const double y = 142.0 - 12.0 * envelope * std::sin(x * 0.62);
            if (x == 0) {
                cairo_move_to(cr, start + x, y);
            } else {
                cairo_line_to(cr, start + x, y);
            }
        }
    }
    setColour(cr, kAccent, 0.45);
    cairo_stroke(cr);

    setColour(cr, kAccent);
    drawText(cr, fonts, TextStyle{FontStyle::kSansBold, 44.0, 1.5}, "Edgeform", width / 2.0, 78, Align::kCentre);
    setColour(cr, kLabel);
    drawText(cr, fonts, TextStyle{FontStyle::kSans, 17.0, 0.6}, "Kelt Plugins", width / 2.0, 106, Align::kCentre);
    setColour(cr, kScaleText);
    drawText(cr, fonts, TextStyle{FontStyle::kCondensed, 9.0, 2.0}, "TRANSIENT SHAPER", width / 2.0, 124,
             Align::kCentre);

    // The band the window writes into, exactly its colour and edge to edge.
    cairo_rectangle(cr, 0, kAboutTextTop, width, kAboutTextBottom - kAboutTextTop);
    cairo_set_source_rgb(cr, kAboutBandRed / 255.0, kAboutBandGreen / 255.0, kAboutBandBlue / 255.0);
    cairo_fill(cr);
    // Thin accent rules mark the band's edges from outside it.
    fillRect(cr, Rect{0, kAboutTextTop - 2, width, kAboutTextTop - 1}, kAccent, 0.6);
    fillRect(cr, Rect{0, kAboutTextBottom + 1, width, kAboutTextBottom + 2}, kAccent, 0.6);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

} // namespace skin
