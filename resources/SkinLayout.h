#pragma once
// Where the editor window puts its controls, in window pixels (taken from the window's
// own layout, so the art cannot drift from the controls), and the fixed sizes and frame
// layouts of the skin's images. The panel art is drawn around these places, and the
// preview program composes the window from them.

#include <cstdint>

#include "editor/EdgeformLayout.h"

namespace skin {

/// A rectangle in pixels: left and top inclusive, right and bottom exclusive.
struct Rect {
    int left;
    int top;
    int right;
    int bottom;

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    /// Whether the two rectangles share at least one pixel.
    constexpr bool overlaps(const Rect& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

/// A window rectangle as the skin's own.
constexpr Rect fromWindow(const CRect& area)
{
    return Rect{area.left, area.top, area.right, area.bottom};
}

namespace window = edgeform::layout;

/// Image numbers of the skin, as the window asks for them.
enum ImageId : int32_t {
    kImageBackground = 128,
    kImageInSwitch = 130,
    kImageClipUnlit = 140,
    kImageClipLit = 141,
    kImageGainChangeUnlit = 150,
    kImageGainChangeLit = 151,
    kImagePeakUnlit = 152,
    kImagePeakLit = 153,
    kImageMeterScale = 154,
    kImageResetCap = 155,
    kImageHandle = 160,
    kImageHandleShadow = 161,
    kImagePresetLabelButton = 203,
    kImagePresetWideLabelButton = 2035,
    kImagePresetPrevious = 204,
    kImagePresetNext = 205,
    kImageAbout = 207,
};

constexpr int kWindowWidth = window::kWindowWidth;
constexpr int kWindowHeight = window::kWindowHeight;

/// The preset bar's strip at the top of the window; the bar's own controls sit in kPresetBar.
constexpr int kTopStripHeight = 24;
constexpr Rect kPresetBar{6, 5, 403, 19};
constexpr Rect kOptionsButton = fromWindow(window::kOptionsButton);

constexpr Rect kInSwitch = fromWindow(window::kInSwitch);
constexpr int kSwitchFrameHeight = 22;
constexpr int kSwitchFrames = 4;

/// A slider's handle travels with its top from the slider's top to its bottom minus the
/// handle's height; its centre line is the handle's row kHandleCentreRow.
constexpr int kHandleWidth = 28;
constexpr int kHandleHeight = 43;
constexpr int kHandleCentreRow = kHandleHeight / 2;
constexpr int kSliderTravel = 146;

/// Knob pointers sweep kKnobSweep radians to either side of straight up.
constexpr double kKnobSweep = 2.79256170996282;

/// Gain-change meter: 12 segments of 5 rows up and 12 down from the centre row.
constexpr int kGainChangeSegments = 12;
constexpr int kGainChangeSegmentRows = 5;
constexpr int kGainChangeCentreRow = 60;
constexpr double kGainChangeSegmentDecibels = 2.0;

/// Peak meters: 20 segments of 4 rows below a one-row top margin.
constexpr int kPeakSegments = 20;
constexpr int kPeakSegmentRows = 4;
constexpr int kPeakTopMargin = 1;

constexpr int kPresetButtonFrameHeight = 14;
constexpr int kPresetButtonFrames = 4;

/// The about image's band where the window writes two text lines, and its colour.
constexpr int kAboutTextTop = 160;
constexpr int kAboutTextBottom = 200;
constexpr uint8_t kAboutBandRed = 8;
constexpr uint8_t kAboutBandGreen = 24;
constexpr uint8_t kAboutBandBlue = 82;

/// A vertical slider: its place, the parameter it shows and its value read-out.
struct SliderPlace {
    int parameter; ///< an edgeform::EdgeformParameter
    Rect area;
    Rect readout;
    const char* label;
};

/// A knob: its place, the parameter it shows and its value read-out.
struct KnobPlace {
    int parameter; ///< an edgeform::EdgeformParameter
    Rect area;
    Rect readout;
    const char* label;
};

/// One peak meter in both channel arrangements, with its clip light.
struct PeakMeterPlace {
    Rect stereo;
    Rect stereoClip;
    bool shownInMono;
    Rect mono; ///< the place in mono, when shownInMono
    Rect monoClip;
};

/// The meter scale strip and reset cap of one meter group.
struct MeterGroupPlace {
    Rect strip;
    Rect monoStrip;
    Rect resetCap;
    const char* label;
};

constexpr SliderPlace kSliders[] = {
    {window::kSliderParameters[0], fromWindow(window::kSliders[0]), fromWindow(window::kSliderReadouts[0]), "GAIN"},
    {window::kSliderParameters[1], fromWindow(window::kSliders[1]), fromWindow(window::kSliderReadouts[1]), "RATIO"},
    {window::kSliderParameters[2], fromWindow(window::kSliders[2]), fromWindow(window::kSliderReadouts[2]),
     "OVERSHOOT"},
    {window::kSliderParameters[3], fromWindow(window::kSliders[3]), fromWindow(window::kSliderReadouts[3]),
     "OVERDRIVE"},
};

constexpr KnobPlace kKnobs[] = {
    {window::kKnobParameters[0], fromWindow(window::kKnobs[0]), fromWindow(window::kKnobReadouts[0]), "THRESHOLD"},
    {window::kKnobParameters[1], fromWindow(window::kKnobs[1]), fromWindow(window::kKnobReadouts[1]), "DEADBAND"},
    {window::kKnobParameters[2], fromWindow(window::kKnobs[2]), fromWindow(window::kKnobReadouts[2]), "RISE TIME"},
    {window::kKnobParameters[3], fromWindow(window::kKnobs[3]), fromWindow(window::kKnobReadouts[3]), "RECOVERY"},
};

constexpr Rect kGainChangeMeter = fromWindow(window::kGainMeter);

constexpr PeakMeterPlace kPeakMeters[] = {
    {fromWindow(window::kPeakMeters[0]), fromWindow(window::kClipLights[0]), true, fromWindow(window::kMonoMeter0),
     fromWindow(window::kMonoClipLight0)},
    {fromWindow(window::kPeakMeters[1]), fromWindow(window::kClipLights[1]), false, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {fromWindow(window::kPeakMeters[2]), fromWindow(window::kClipLights[2]), true, fromWindow(window::kMonoMeter2),
     fromWindow(window::kMonoClipLight2)},
    {fromWindow(window::kPeakMeters[3]), fromWindow(window::kClipLights[3]), false, {0, 0, 0, 0}, {0, 0, 0, 0}},
};

// The window's overlays: left cap, left strip, right cap, right strip.
constexpr MeterGroupPlace kMeterGroups[] = {
    {fromWindow(window::kOverlays[1]), fromWindow(window::kMonoOverlays[1]), fromWindow(window::kOverlays[0]), "INPUT"},
    {fromWindow(window::kOverlays[3]), fromWindow(window::kMonoOverlays[3]), fromWindow(window::kOverlays[2]),
     "OUTPUT"},
};

} // namespace skin
