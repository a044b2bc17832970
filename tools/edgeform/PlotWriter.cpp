/*
 * Turns the per-column ranges in PlotData into one PNG image with cairo and hands the bytes to the
 * output file, which the caller still has to commit. A Panel maps values to pixels, and each panel
 * gets its frame and grid first, then the data, then the time ticks. The drawing functions share
 * the cairo context's colour, line width and font, so each sets the colour it needs and leaves the
 * plain font selected.
 */
#include "tools/edgeform/PlotWriter.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {
namespace {

constexpr int kWidth = 1200;
// The panels span 70 to 290, 324 to 544 and 578 to 768, and the lowest text sits at 804, so taller
// panels need a taller image.
constexpr int kHeight = 860;
constexpr double kLeft = 80.0;
// One pixel per data column: 80 + 1090 = 1170, which leaves 30 of the 1200 pixels at the right.
constexpr double kRight = kLeft + kPlotColumns;
constexpr double kTitleHeight = 70.0;
constexpr double kPanelGap = 34.0;
constexpr double kWaveHeight = 220.0;
constexpr double kGainHeight = 190.0;
constexpr double kFontSize = 12.0;
constexpr double kQuarterTurn = 1.5707963267948966; // radians

struct Colour {
    double r, g, b, a;
};
constexpr Colour kBackground{1.0, 1.0, 1.0, 1.0};
constexpr Colour kFrame{0.25, 0.25, 0.25, 1.0};
constexpr Colour kGrid{0.88, 0.88, 0.88, 1.0};
constexpr Colour kText{0.1, 0.1, 0.1, 1.0};
constexpr Colour kInputWave{0.27, 0.45, 0.70, 1.0};
constexpr Colour kInputOutline{0.27, 0.45, 0.70, 0.35};
constexpr Colour kOutputWave{0.90, 0.45, 0.10, 1.0};
constexpr Colour kBoost{0.15, 0.60, 0.25, 1.0};
constexpr Colour kCut{0.80, 0.15, 0.15, 1.0};

/// A panel's drawing rectangle and its value range (bottom .. top).
struct Panel {
    double top;
    double height;
    double bottomValue;
    double topValue;

    // Pixels grow downwards, so topValue lands on `top`: with top 70, height 220 and a range of -1
    // to 1, 0.5 gives 70 + 220 * 0.5 / 2 = 125. Values outside the range stay on the panel's edge.
    // The two ends must differ.
    double y(double value) const
    {
        const double clamped = std::clamp(value, bottomValue, topValue);
        return top + height * (topValue - clamped) / (topValue - bottomValue);
    }
};

void setColour(cairo_t* cr, const Colour& colour)
{
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a);
}

// Uses the current font and colour, with the baseline at y. alignX is the share of the text's
// width left of x: 0 starts there, 0.5 centres, 1 ends there.
void drawText(cairo_t* cr, double x, double y, const std::string& text, double alignX)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_move_to(cr, x - alignX * extents.x_advance, y);
    cairo_show_text(cr, text.c_str());
}

/// A round step for about `wanted` divisions of `span`: 1, 2 or 5 times a power of 10.
double niceStep(double span, int wanted)
{
    // Also catches NaN, which a plain span <= 0.0 would let through to the logarithm.
    if (!(span > 0.0))
        return 1.0;
    const double raw = span / wanted;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // Takes the first factor that reaches raw, so the divisions do not outnumber `wanted`: a span
    // of 36 over 6 gives raw 6 and power 1, so the step is 10.
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= raw)
            return factor * power;
    }
    return 10.0 * power;
}

std::string numberText(double value, double step)
{
    // Just enough decimals to tell ticks apart: 0.5 gives 1, 0.05 gives 2. The 1e-9 keeps 0.1 from
    // getting 2 when its logarithm comes out slightly over 1.
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    char text[32];
    // Repeated adding can leave a tiny negative value at the zero tick, which would print as
    // "-0.0".
    std::snprintf(text, sizeof(text), "%.*f", decimals, std::fabs(value) < step * 1e-6 ? 0.0 : value);
    return text;
}

void drawPanelFrame(cairo_t* cr, const Panel& panel, const std::string& label, double step, const char* unit)
{
    cairo_set_line_width(cr, 1.0);
    setColour(cr, kGrid);
    // Lines fall on multiples of step: -18 to 18 in tens gives -10, 0 and 10. The slack keeps the
    // top line when the sum overshoots by rounding.
    for (double v = std::ceil(panel.bottomValue / step) * step; v <= panel.topValue + step * 1e-6; v += step) {
        // The half-pixel centre keeps a one-pixel line on a single row instead of blurring over
        // two.
        const double y = std::round(panel.y(v)) + 0.5;
        cairo_move_to(cr, kLeft, y);
        cairo_line_to(cr, kRight, y);
    }
    cairo_stroke(cr);

    setColour(cr, kText);
    for (double v = std::ceil(panel.bottomValue / step) * step; v <= panel.topValue + step * 1e-6; v += step)
        drawText(cr, kLeft - 8.0, panel.y(v) + 4.0, numberText(v, step), 1.0);
    cairo_save(cr);
    // The origin moves to the text's centre before the turn, so the unit reads upwards beside the
    // panel.
    cairo_translate(cr, 22.0, panel.top + panel.height / 2.0);
    cairo_rotate(cr, -kQuarterTurn);
    drawText(cr, 0.0, 0.0, unit, 0.5);
    cairo_restore(cr);

    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    drawText(cr, kLeft + 6.0, panel.top - 6.0, label, 0.0);
    // Back to the plain face, which the tick labels drawn after this rely on.
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    setColour(cr, kFrame);
    cairo_rectangle(cr, kLeft + 0.5, panel.top + 0.5, kPlotColumns - 1.0, panel.height - 1.0);
    cairo_stroke(cr);
}

void drawTimeAxis(cairo_t* cr, const PlotData& data, const Panel& panel, bool labels)
{
    const double seconds = data.sampleRate > 0.0 ? static_cast<double>(data.frames) / data.sampleRate : 0.0;
    // An empty file or unknown rate has no time scale, and t / seconds would divide by zero.
    if (!(seconds > 0.0))
        return;
    const double step = niceStep(seconds, 10);
    const double bottom = panel.top + panel.height;
    cairo_set_line_width(cr, 1.0);
    for (double t = 0.0; t <= seconds + step * 1e-6; t += step) {
        const double x = std::round(kLeft + kPlotColumns * t / seconds) + 0.5;
        setColour(cr, kFrame);
        cairo_move_to(cr, x, bottom);
        cairo_line_to(cr, x, bottom + 5.0);
        cairo_stroke(cr);
        if (labels) {
            setColour(cr, kText);
            drawText(cr, x, bottom + 18.0, numberText(t, step), 0.5);
        }
    }
    if (labels) {
        setColour(cr, kText);
        drawText(cr, (kLeft + kRight) / 2.0, bottom + 36.0, "time (s)", 0.5);
    }
}

/// Vertical bars from each column's minimum to its maximum.
void drawEnvelope(cairo_t* cr, const ColumnEnvelope& envelope, const Panel& panel, const Colour& colour)
{
    setColour(cr, colour);
    cairo_set_line_width(cr, 1.0);
    for (int column = 0; column < envelope.columnCount(); ++column) {
        if (!envelope.hasValue(column))
            continue;
        const double x = kLeft + column + 0.5;
        const double top = panel.y(envelope.maximumAt(column));
        // At least one pixel tall, so a silent column still draws a visible dot on the zero line.
        const double bottom = std::max(panel.y(envelope.minimumAt(column)), top + 1.0);
        cairo_move_to(cr, x, top);
        cairo_line_to(cr, x, bottom);
    }
    cairo_stroke(cr);
}

/// The outline of each column's range, as two lines.
void drawOutline(cairo_t* cr, const ColumnEnvelope& envelope, const Panel& panel, const Colour& colour)
{
    setColour(cr, colour);
    cairo_set_line_width(cr, 1.0);
    for (const bool upper : {true, false}) {
        bool drawing = false;
        for (int column = 0; column < envelope.columnCount(); ++column) {
            if (!envelope.hasValue(column)) {
                // Lifts the pen, so the next column with a value starts a new line and the gap is
                // not bridged.
                drawing = false;
                continue;
            }
            const double y = panel.y(upper ? envelope.maximumAt(column) : envelope.minimumAt(column));
            if (drawing)
                cairo_line_to(cr, kLeft + column + 0.5, y);
            else
                cairo_move_to(cr, kLeft + column + 0.5, y);
            drawing = true;
        }
        cairo_stroke(cr);
    }
}

/// Bars from the zero line to the largest boost (above) and the largest cut (below).
void drawGainChange(cairo_t* cr, const ColumnEnvelope& envelope, const Panel& panel)
{
    cairo_set_line_width(cr, 1.0);
    // Two passes, because a stroke paints its whole path in one colour; a column with both a boost
    // and a cut gets both bars.
    for (const bool boost : {true, false}) {
        setColour(cr, boost ? kBoost : kCut);
        for (int column = 0; column < envelope.columnCount(); ++column) {
            if (!envelope.hasValue(column))
                continue;
            const double value = boost ? envelope.maximumAt(column) : envelope.minimumAt(column);
            if (boost ? value <= 0.0 : value >= 0.0)
                continue;
            const double x = kLeft + column + 0.5;
            cairo_move_to(cr, x, panel.y(0.0));
            cairo_line_to(cr, x, panel.y(value));
        }
        cairo_stroke(cr);
    }
    setColour(cr, kFrame);
    cairo_move_to(cr, kLeft, std::round(panel.y(0.0)) + 0.5);
    cairo_line_to(cr, kRight, std::round(panel.y(0.0)) + 0.5);
    cairo_stroke(cr);
}

// The gain scale's reach in dB to either side of zero: the first listed limit that holds the
// largest change, so 7.5 gives 12; above 48 the next multiple of 12, so 50 gives 60.
double gainRange(const ColumnEnvelope& envelope)
{
    const double largest = std::max(std::fabs(envelope.overallMinimum()), std::fabs(envelope.overallMaximum()));
    // A few dB at least, so a gentle setting does not look dramatic.
    for (const double range : {3.0, 6.0, 12.0, 18.0, 24.0, 36.0, 48.0}) {
        if (largest <= range)
            return range;
    }
    return std::ceil(largest / 12.0) * 12.0;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

void drawAndWrite(const PlotData& data, PartialOutputFile& file, const std::string& displayName);

} // namespace

void writePlot(const PlotData& data, PartialOutputFile& file, const std::string& displayName)
{
    // Its cairo objects are gone when this returns, as cairo requires before its static data may
    // be reset.
    drawAndWrite(data, file, displayName);
    // cairo and the font configuration it reads keep their caches for the life of the
    // process; the tool draws once, so they are released here and leak checkers see a
    // clean exit.
    cairo_debug_reset_static_data();
    // Comes after cairo's reset, since cairo's font caches hold fontconfig objects.
    FcFini();
}

namespace {

// cairo calls this with one piece of the image after another; `closure` is the vector that
// collects them.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

void drawAndWrite(const PlotData& data, PartialOutputFile& file, const std::string& displayName)
{
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw ToolError("cannot draw the plot " + displayName + ": " +
                        cairo_status_to_string(cairo_surface_status(surface.get())));
    std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(surface.get()));
    cairo_t* cr = context.get();

    setColour(cr, kBackground);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 16.0);
    setColour(cr, kText);
    drawText(cr, kLeft, 28.0, data.title, 0.0);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11.0);
    drawText(cr, kLeft, 48.0, data.subtitle, 0.0);
    cairo_set_font_size(cr, kFontSize);

    const Panel input{kTitleHeight, kWaveHeight, -1.0, 1.0};
    const Panel output{input.top + kWaveHeight + kPanelGap, kWaveHeight, -1.0, 1.0};
    const double range = gainRange(data.gainChange);
    const Panel gain{output.top + kWaveHeight + kPanelGap, kGainHeight, -range, range};

    drawPanelFrame(cr, input, "Input", 0.5, "amplitude");
    drawEnvelope(cr, data.input, input, kInputWave);
    drawTimeAxis(cr, data, input, false);

    drawPanelFrame(cr, output, "Output (input outline behind)", 0.5, "amplitude");
    drawEnvelope(cr, data.output, output, kOutputWave);
    drawOutline(cr, data.input, output, kInputOutline);
    drawTimeAxis(cr, data, output, false);

    drawPanelFrame(cr, gain, "Gain change (green: boost, red: cut)", niceStep(2.0 * range, 6), "dB");
    drawGainChange(cr, data.gainChange, gain);
    drawTimeAxis(cr, data, gain, true);

    cairo_surface_flush(surface.get());
    std::vector<unsigned char> png;
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), appendPng, &png);
    if (status != CAIRO_STATUS_SUCCESS)
        throw ToolError("cannot write the plot " + displayName + ": " + cairo_status_to_string(status));
    // The image is complete in memory by now, so a drawing or encoding error throws before any
    // byte reaches the file.
    file.write(png.data(), png.size());
}

} // namespace
} // namespace edgeform_tool
