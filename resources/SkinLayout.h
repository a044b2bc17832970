#pragma once
// Where the editor window puts its controls, in window pixels, and the fixed sizes and
// frame layouts of the skin's images. The panel art is drawn around these places, and
// the preview program composes the window from them.

#include <cstdint>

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

constexpr int kWindowWidth = 410;
constexpr int kWindowHeight = 337;

/// The preset bar's strip at the top of the window; the bar's own controls sit in kPresetBar.
constexpr int kTopStripHeight = 24;
constexpr Rect kPresetBar{6, 5, 403, 19};
constexpr Rect kOptionsButton{5, 28, 132, 48};

constexpr Rect kInSwitch{187, 300, 220, 322};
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

// Parameter numbers as in edgeform::EdgeformParameter; kept as plain numbers here so this
// header stays free of the effect's.
constexpr SliderPlace kSliders[] = {
    {1, {25, 108, 55, 297}, {11, 82, 61, 93}, "GAIN"},
    {4, {158, 108, 188, 297}, {145, 82, 195, 93}, "RATIO"},
    {5, {226, 108, 256, 297}, {213, 82, 263, 93}, "OVERSHOOT"},
    {8, {360, 108, 390, 297}, {346, 82, 396, 93}, "OVERDRIVE"},
};

constexpr KnobPlace kKnobs[] = {
    {2, {79, 207, 120, 247}, {74, 191, 124, 202}, "THRESHOLD"},
    {3, {79, 283, 120, 323}, {74, 267, 124, 278}, "DEADBAND"},
    {6, {291, 207, 332, 247}, {286, 191, 336, 202}, "RISE TIME"},
    {7, {291, 283, 332, 323}, {286, 267, 336, 278}, "RECOVERY"},
};

constexpr Rect kGainChangeMeter{199, 140, 209, 261};

constexpr PeakMeterPlace kPeakMeters[] = {
    {{82, 90, 92, 171}, {82, 80, 92, 86}, true, {94, 90, 104, 171}, {94, 80, 104, 86}},
    {{107, 90, 117, 171}, {107, 80, 117, 86}, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{294, 90, 304, 171}, {294, 80, 304, 86}, true, {305, 90, 315, 171}, {305, 80, 315, 86}},
    {{319, 90, 329, 171}, {319, 80, 329, 86}, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
};

constexpr MeterGroupPlace kMeterGroups[] = {
    {{93, 89, 106, 172}, {105, 89, 118, 172}, {93, 77, 106, 90}, "INPUT"},
    {{305, 89, 318, 172}, {317, 89, 330, 172}, {305, 77, 318, 90}, "OUTPUT"},
};

} // namespace skin
