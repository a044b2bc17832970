#pragma once
// Where the Edgeform window puts its controls. The window and the skin generator both
// read these places, so the panel art is always drawn around the controls.

#include <array>
#include <cstdint>

#include "sdk/gui/CRect.h"

/// Window layout, in window pixels (left, top, right, bottom).
namespace edgeform::layout {

constexpr int32_t kWindowWidth = 410;
constexpr int32_t kWindowHeight = 337;
constexpr CRect kInSwitch{187, 300, 220, 322};
/// Gain, Ratio, Overshoot, Overdrive.
constexpr std::array<CRect, 4> kSliders{{{25, 108, 55, 297}, {158, 108, 188, 297}, {226, 108, 256, 297},
                                         {360, 108, 390, 297}}};
constexpr std::array<CRect, 4> kSliderReadouts{{{11, 82, 61, 93}, {145, 82, 195, 93}, {213, 82, 263, 93},
                                                {346, 82, 396, 93}}};
/// Threshold, DeadBand, Rise Time, Recovery.
constexpr std::array<CRect, 4> kKnobs{{{79, 207, 120, 247}, {79, 283, 120, 323}, {291, 207, 332, 247},
                                       {291, 283, 332, 323}}};
constexpr std::array<CRect, 4> kKnobReadouts{{{74, 191, 124, 202}, {74, 267, 124, 278}, {286, 191, 336, 202},
                                              {286, 267, 336, 278}}};
constexpr CRect kGainMeter{199, 140, 209, 261};
constexpr std::array<CRect, 4> kPeakMeters{{{82, 90, 92, 171}, {107, 90, 117, 171}, {294, 90, 304, 171},
                                            {319, 90, 329, 171}}};
constexpr std::array<CRect, 4> kClipLights{{{82, 80, 92, 86}, {107, 80, 117, 86}, {294, 80, 304, 86},
                                            {319, 80, 329, 86}}};
/// Left cap, left strip, right cap, right strip.
constexpr std::array<CRect, 4> kOverlays{{{93, 77, 106, 90}, {93, 89, 106, 172}, {305, 77, 318, 90},
                                          {305, 89, 318, 172}}};
constexpr CRect kOptionsButton{5, 28, 132, 48};
/// Mono places of the moved controls: meter 0, meter 2, the four overlays, clip lights 0, 2.
constexpr CRect kMonoMeter0{94, 90, 104, 171};
constexpr CRect kMonoMeter2{305, 90, 315, 171};
constexpr std::array<CRect, 4> kMonoOverlays{{{105, 77, 118, 90}, {105, 89, 118, 172}, {317, 77, 330, 90},
                                              {317, 89, 330, 172}}};
constexpr CRect kMonoClipLight0{94, 80, 104, 86};
constexpr CRect kMonoClipLight2{305, 80, 315, 86};

/// Parameter of each slider and knob.
constexpr std::array<int32_t, 4> kSliderParameters{1, 4, 5, 8};
constexpr std::array<int32_t, 4> kKnobParameters{2, 3, 6, 7};

/// Control tags.
constexpr int32_t kClipLightTags[4] = {18, 19, 22, 23};
constexpr int32_t kOverlayTags[4] = {30, 32, 34, 36};
constexpr int32_t kReservedTag = 38;
constexpr int32_t kOptionsTag = 39;

/// Image resources.
enum ImageId : int32_t {
    kBackgroundImage = 128,
    kInSwitchImage = 130,
    kClipUnlitImage = 140,
    kClipLitImage = 141,
    kGainMeterUnlitImage = 150,
    kGainMeterLitImage = 151,
    kPeakMeterUnlitImage = 152,
    kPeakMeterLitImage = 153,
    kScaleStripImage = 154,
    kResetCapImage = 155,
    kSliderHandleImage = 160,
    kSliderShadowImage = 161,
    kPresetButtonImage = 203,
    kPresetWideButtonImage = 2035,
    kPresetPreviousImage = 204,
    kPresetNextImage = 205,
    kAboutImage = 207,
};

/// The sliders' handle travel: from the top of the slider to its bottom less the handle.
constexpr int32_t kHandleHeight = 43;

}  // namespace edgeform::layout
