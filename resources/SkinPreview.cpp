// edgeform_skin_preview: composes pictures of the editor window from the rendered skin,
// for checking the art by eye.
//
//   edgeform_skin_preview IMAGE_FOLDER OUTPUT_FOLDER
//
// writes window-<state>.png at 100 % and window-<state>@2x.png at 200 % for the controls
// at minimum, default and maximum in the stereo and mono arrangements, with the meters
// lit, and about@2x.png. Handles, pointers, meters, lights and read-outs are drawn the
// way the window draws them: keyed on their transparent colours, the pointer as a yellow
// line with an orange outline.

#include "resources/MeterScales.h"
#include "resources/SkinLayout.h"

#include "CommonPluginCode/ParameterCurves.h"
#include "effect/EdgeformParameters.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using skin::Rect;

// Loads each numbered picture on first use and keeps it for later requests, so the six window
// states share one copy. The class owns every surface it returns: callers only borrow the pointer,
// must not destroy it, and may use it only while this object lives. Pass it by reference, since a
// copy would destroy the same surfaces a second time.
class Images {
public:
    explicit Images(const std::string& folder) : folder(folder) {}
    ~Images()
    {
        for (auto& entry : loaded) {
            cairo_surface_destroy(entry.second);
        }
    }

    cairo_surface_t* get(int id)
    {
        auto found = loaded.find(id);
        if (found != loaded.end()) {
            return found->second;
        }
        // The image number is the file name: with folder "art", id 130 is read from "art/130.png".
        const std::string path = folder + "/" + std::to_string(id) + ".png";
        cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
        // Cairo reports a failed load through the surface's status, not by a null pointer. The
        // check comes before the surface is stored, so the map holds only usable pictures; the
        // exception ends the run in main.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            throw std::runtime_error("cannot load " + path);
        }
        loaded[id] = surface;
        return surface;
    }

private:
    std::string folder;
    std::map<int, cairo_surface_t*> loaded;
};

// Copies the part of `image` at (sx, sy) of the given size to (dx, dy), leaving out
// pixels of exactly `key` when keyed.
void blit(cairo_surface_t* target, cairo_surface_t* image, int sx, int sy, int width, int height, int dx, int dy,
          bool keyed = false, uint32_t key = 0)
{
    // Pixels are read and written directly below, so drawing that cairo still holds back must
    // reach both surfaces first.
    cairo_surface_flush(target);
    cairo_surface_flush(image);
    unsigned char* to = cairo_image_surface_get_data(target);
    const unsigned char* from = cairo_image_surface_get_data(image);
    const int toStride = cairo_image_surface_get_stride(target);
    const int fromStride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < height; ++y) {
        // The stride counts bytes and may include padding, so rows are stepped on byte pointers
        // and only the column offset on 32-bit pixels. Nothing is clipped: both rectangles must
        // lie inside their surfaces, and both surfaces must use four-byte pixels.
        const auto* in = reinterpret_cast<const uint32_t*>(from + (sy + y) * fromStride) + sx;
        auto* out = reinterpret_cast<uint32_t*>(to + (dy + y) * toStride) + dx;
        for (int x = 0; x < width; ++x) {
            // Forcing the top byte makes the copy opaque and the key test independent of alpha:
            // 0xFFFF00FF masks to 0xFF00FF, which matches the magenta key and leaves the target
            // pixel as it was.
            const uint32_t p = in[x] | 0xFF000000u;
            if (keyed && (p & 0xFFFFFFu) == key) {
                continue;
            }
            out[x] = p;
        }
    }
    // Tells cairo that the pixels changed behind its back, so later drawing through a context
    // builds on them.
    cairo_surface_mark_dirty(target);
}

void blitWhole(cairo_surface_t* target, cairo_surface_t* image, int dx, int dy, bool keyed = false, uint32_t key = 0)
{
    blit(target, image, 0, 0, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image), dx, dy,
         keyed, key);
}

struct WindowState {
    const char* name;
    bool mono;
    // Also indexes the level and gain tables in composeWindow, so it must stay within 0 to 2.
    int values; ///< 0 minimum, 1 default, 2 maximum
};

// Answers a normalised position, where 0 and 1 are the ends of the control's travel whatever its
// real range. The default comes from the parameter table and is used on that same scale.
float valueFor(int parameter, int values)
{
    if (values == 0) {
        return 0.0f;
    }
    if (values == 2) {
        return 1.0f;
    }
    return edgeform::kEdgeformParameters[parameter].defaultValue;
}

void readout(cairo_t* cr, const Rect& area, const std::string& text)
{
    cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 9.0);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_set_source_rgb(cr, 1, 1, 0);
    // Centres by the text's advance, rounded to a whole pixel, with the baseline two pixels above
    // the lower edge. In an area from 38 to 328, text 60 wide starts at 38 + (290 - 60) / 2 = 153.
    cairo_move_to(cr, std::round(area.left + (area.width() - extents.x_advance) / 2), area.bottom - 2);
    cairo_show_text(cr, text.c_str());
}

std::string realText(int parameter, float v)
{
    const corvel::ParameterDescriptor& p = edgeform::kEdgeformParameters[parameter];
    const double real = corvel::toRealValue(v, p.minValue, p.maxValue, p.curve, true, edgeform::kSwitchThreshold);
    char text[32];
    // Two decimals below 10 in magnitude, one from there on: 3.14159 gives "3.14" and -12.34 gives
    // "-12.3". The choice is made before rounding, so 9.996 gives "10.00".
    std::snprintf(text, sizeof text, "%.*f", std::fabs(real) < 10 ? 2 : 1, real);
    return text;
}

// Paints from back to front, so the order of the sections decides what covers what. Cairo drawing
// and direct pixel copies alternate on the same surface, which works because blit flushes before
// it copies and marks the surface dirty afterwards. The caller must destroy the returned surface.
cairo_surface_t* composeWindow(Images& images, const WindowState& state)
{
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, skin::kWindowWidth, skin::kWindowHeight);
    blitWhole(window, images.get(skin::kImageBackground), 0, 0);
    cairo_t* cr = cairo_create(window);

    for (const skin::SliderPlace& slider : skin::kSliders) {
        const float v = valueFor(slider.parameter, state.values);
        // Rows count downward, so the maximum sits at the top: with a travel of 100, v = 1 adds 0,
        // v = 0.25 adds 75 and v = 0 adds 100.
        const int top = slider.area.top + static_cast<int>((1.0 - v) * skin::kSliderTravel);
        // The shadow goes through cairo because it has to blend with the background, which the
        // opaque copy in blit cannot do. The handle follows so that it lies over its own shadow.
        cairo_set_source_surface(cr, images.get(skin::kImageHandleShadow), slider.area.left, top);
        cairo_paint(cr);
        cairo_surface_flush(window);
        blitWhole(window, images.get(skin::kImageHandle), slider.area.left, top, true, 0xFF00FF);
        readout(cr, slider.readout, realText(slider.parameter, v));
    }
    for (const skin::KnobPlace& knob : skin::kKnobs) {
        const float v = valueFor(knob.parameter, state.values);
        // Half travel points straight up, because -π/2 is up when y grows downward. The sweep is
        // the turn to each side of that: v = 0 gives the full sweep to the left, v = 0.75 half of
        // it to the right.
        const double angle = (2.0 * v - 1.0) * skin::kKnobSweep - M_PI / 2.0;
        const double cx = knob.area.left + knob.area.width() / 2.0;
        const double cy = knob.area.top + knob.area.height() / 2.0;
        // Stays two pixels inside each edge, with separate radii so an area that is not square
        // gets an elliptical path. A knob 40 wide has rx = 18, and its pointer runs from 9.9 to 18
        // when it lies level.
        const double rx = (knob.area.width() - 4) / 2.0;
        const double ry = (knob.area.height() - 4) / 2.0;
        cairo_move_to(cr, cx + std::cos(angle) * rx * 0.55, cy + std::sin(angle) * ry * 0.55);
        cairo_line_to(cr, cx + std::cos(angle) * rx, cy + std::sin(angle) * ry);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 3.0);
        cairo_set_source_rgb(cr, 215 / 255.0, 107 / 255.0, 41 / 255.0);
        // Keeps the path for a second, narrower stroke. The 1.2 yellow line over the 3.0 orange
        // one leaves about 0.9 of outline on each side, so the wide stroke must come first.
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 1.2);
        cairo_set_source_rgb(cr, 1, 1, 0);
        cairo_stroke(cr);
        readout(cr, knob.readout, realText(knob.parameter, v));
    }
    cairo_surface_flush(window);

    // In switch: on at default and maximum, off at minimum.
    const int switchFrame = state.values == 0 ? 0 : 2;
    // Frames are stacked downward in the switch image, so the frame number times the frame height
    // is the source row.
    blit(window, images.get(skin::kImageInSwitch), 0, switchFrame * skin::kSwitchFrameHeight, skin::kInSwitch.width(),
         skin::kSwitchFrameHeight, skin::kInSwitch.left, skin::kInSwitch.top);

    // Meters: louder with the state, the gain change boosting at maximum and cutting
    // otherwise.
    const double levels[] = {-42.0, -12.0, -0.2};
    // Positive counts light segments above the centre row, negative ones below it, and 0 leaves
    // the gain meter unlit.
    const int gainSegments[] = {-4, 0, 7};
    for (const skin::PeakMeterPlace& meter : skin::kPeakMeters) {
        if (state.mono && !meter.shownInMono) {
            continue;
        }
        const Rect& place = state.mono ? meter.mono : meter.stereo;
        const Rect& clip = state.mono ? meter.monoClip : meter.stereoClip;
        // The unlit picture is laid down whole, then the lit one covers it from the highest lit
        // row to the bottom. If that row is 30 in a meter 100 high, 70 rows are copied; with
        // nothing lit, the row equals the height and no rows are copied.
        blitWhole(window, images.get(skin::kImagePeakUnlit), place.left, place.top);
        const int lit = skin::peakSegmentsLit(levels[state.values]);
        const int firstRow = lit > 0 ? skin::peakSegmentTop(lit) : place.height();
        blit(window, images.get(skin::kImagePeakLit), 0, firstRow, place.width(), place.height() - firstRow, place.left,
             place.top + firstRow);
        blitWhole(window, images.get(state.values == 2 ? skin::kImageClipLit : skin::kImageClipUnlit), clip.left,
                  clip.top);
    }
    for (const skin::MeterGroupPlace& group : skin::kMeterGroups) {
        const Rect& strip = state.mono ? group.monoStrip : group.strip;
        // Keyed on black, so the background shows between the scale's marks.
        blitWhole(window, images.get(skin::kImageMeterScale), strip.left, strip.top, true, 0);
        blitWhole(window, images.get(skin::kImageResetCap), group.resetCap.left, group.resetCap.top, true, 0);
    }
    const Rect& gc = skin::kGainChangeMeter;
    blitWhole(window, images.get(skin::kImageGainChangeUnlit), gc.left, gc.top);
    const int segments = gainSegments[state.values];
    if (segments > 0) {
        // The lit part spans from the boundary row down to the centre. With the centre at row 50
        // and a boundary at 36, 14 rows are copied, from the same rows of the lit picture.
        const int top = skin::gainChangeBoundaryRow(segments, true);
        blit(window, images.get(skin::kImageGainChangeLit), 0, top, gc.width(), skin::kGainChangeCentreRow - top,
             gc.left, gc.top + top);
    } else if (segments < 0) {
        // The count is passed as a positive number and the flag gives the direction. Here the lit
        // part starts at the centre row: a boundary at 58 with the centre at 50 copies 8 rows.
        const int bottom = skin::gainChangeBoundaryRow(-segments, false);
        blit(window, images.get(skin::kImageGainChangeLit), 0, skin::kGainChangeCentreRow, gc.width(),
             bottom - skin::kGainChangeCentreRow, gc.left, gc.top + skin::kGainChangeCentreRow);
    }

    // Preset bar: previous, next, name field, two label buttons.
    blit(window, images.get(skin::kImagePresetPrevious), 0, 0, 14, 14, 6, 5);
    blit(window, images.get(skin::kImagePresetNext), 0, 14, 14, 14, 21, 5);
    // Cairo takes width and height, while Rect takes right and bottom: 38 + 290 = 328 and 5 + 14 =
    // 19, the edges used for the text below.
    cairo_rectangle(cr, 38, 5, 290, 14);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
    readout(cr, Rect{38, 6, 328, 19}, "Punchy Drums");
    cairo_surface_flush(window);
    // Button faces are copied before their captions are drawn, as an opaque copy would wipe out
    // the text.
    blit(window, images.get(skin::kImagePresetLabelButton), 0, 0, 31, 14, 333, 5);
    blit(window, images.get(skin::kImagePresetWideLabelButton), 0, 0, 35, 14, 368, 5);
    cairo_select_font_face(cr, "DejaVu Sans Condensed", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 8.0);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_move_to(cr, 338, 15);
    cairo_show_text(cr, "Save");
    cairo_move_to(cr, 371, 15);
    cairo_show_text(cr, "Delete");
    cairo_destroy(cr);
    cairo_surface_flush(window);
    return window;
}

void writeScaled(cairo_surface_t* image, const std::string& path, int factor)
{
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width * factor, height * factor);
    cairo_t* cr = cairo_create(scaled);
    cairo_scale(cr, factor, factor);
    cairo_set_source_surface(cr, image, 0, 0);
    // The filter belongs to the current source pattern, so it must be set after the source.
    // Nearest sampling turns each pixel into a sharp factor-by-factor block, where a smoothing
    // filter would blur the art being checked.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    if (cairo_surface_write_to_png(scaled, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        // Surfaces are plain pointers here, so this one is released by hand before the throw.
        cairo_surface_destroy(scaled);
        throw std::runtime_error("cannot write " + path);
    }
    cairo_surface_destroy(scaled);
}

} // namespace

// Exit codes are 2 for a wrong argument count, 1 for a picture that cannot be read or written, and
// 0 for success. The output folder must already exist.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: edgeform_skin_preview IMAGE_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    try {
        Images images(argv[1]);
        const std::string out = argv[2];
        const WindowState states[] = {{"stereo-min", false, 0}, {"stereo-default", false, 1}, {"stereo-max", false, 2},
                                      {"mono-min", true, 0},    {"mono-default", true, 1},    {"mono-max", true, 2}};
        for (const WindowState& state : states) {
            cairo_surface_t* window = composeWindow(images, state);
            writeScaled(window, out + "/window-" + state.name + ".png", 1);
            writeScaled(window, out + "/window-" + state.name + "@2x.png", 2);
            cairo_surface_destroy(window);
        }
        // This surface belongs to the image cache, so unlike the composed windows it is not
        // destroyed here.
        writeScaled(images.get(skin::kImageAbout), out + "/about@2x.png", 2);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "edgeform_skin_preview: %s\n", error.what());
        return 1;
    }
    return 0;
}
