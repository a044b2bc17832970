#pragma once
// The skin's colours, 8-bit sRGB. The window's own fixed colours (pointer yellow with an
// orange outline, yellow-on-black read-outs, the about box's dark blue) are given too, so
// the art around them can be matched to them.

#include <cstdint>

namespace skin {

/// An opaque sRGB colour.
struct Colour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;

    constexpr double r() const { return red / 255.0; }
    constexpr double g() const { return green / 255.0; }
    constexpr double b() const { return blue / 255.0; }
};

// Panel: a near-black charcoal, a shade lighter in the centre section that holds the
// shaping controls, darker in the top strip and in the meter bays.
constexpr Colour kPanel{30, 30, 32};
constexpr Colour kPanelCentre{36, 36, 38};
constexpr Colour kTopStrip{17, 17, 19};
constexpr Colour kMeterBay{14, 14, 15};
constexpr Colour kEdgeLight{56, 56, 59}; ///< the lit upper edge of a raised or engraved line
constexpr Colour kEdgeDark{12, 12, 13};  ///< its shadowed side

constexpr Colour kLabel{206, 200, 188};     ///< light warm grey for names
constexpr Colour kScaleText{140, 136, 128}; ///< dimmer grey for scale numbers
constexpr Colour kTick{118, 114, 108};
constexpr Colour kAccent{232, 128, 50}; ///< the product name; a warm copper beside the pointer's orange

constexpr Colour kReadoutBezel{52, 52, 55};
constexpr Colour kSlot{6, 6, 7};

constexpr Colour kPointerYellow{255, 255, 0};
constexpr Colour kPointerOrange{215, 107, 41};

// Meters, lit and unlit.
constexpr Colour kMeterGreen{72, 214, 96};
constexpr Colour kMeterAmber{250, 184, 40};
constexpr Colour kMeterRed{246, 52, 44};
constexpr Colour kBoost{80, 190, 255}; ///< gain change upward
constexpr Colour kCut{255, 136, 38};   ///< gain change downward
constexpr Colour kCentreLine{170, 166, 158};

/// The transparent colours the window keys the images on.
constexpr Colour kKeyBlack{0, 0, 0};
constexpr Colour kKeyMagenta{255, 0, 255};

} // namespace skin
