#pragma once
// The zooms an editor window offers and the choice among the places a scale comes from.

#include <array>
#include <cstdint>

namespace gui {

/// The offered zooms, in percent: the scales every image of the window is drawn at.
constexpr std::array<int32_t, 4> kOfferedZooms = {100, 150, 200, 300};

/// Whether a scale from a host, the desktop or a variable can be taken: finite, above 0
/// and at most 8. [any thread]
bool usableScale(double factor);

/// The offered zoom nearest to `factor` (1.0 = 100 %); halfway between two the larger.
/// An unusable factor gives 100. [any thread]
int32_t nearestZoom(double factor);

/// A stored or chosen zoom in percent as the window takes it: an offered zoom stays,
/// anything else (garbled settings included) is 0, "Auto". [any thread]
inline int32_t validZoomChoice(int32_t percent)
{
    for (const int32_t zoom : kOfferedZooms) {
        if (percent == zoom) {
            return zoom;
        }
    }
    return 0;
}

/// What the window's zoom is chosen from. Scales are factors (1.0 = 100 %); 0 or any
/// unusable value stands for "not given".
struct ZoomSources {
    int32_t userChoice = 0;    ///< the user's "Zoom" setting in percent; 0 "Auto"
    double hostScale = 0.0;    ///< what the host said (CLAP set_scale, LV2 ui:scaleFactor, ...)
    double desktopScale = 0.0; ///< the desktop's (Xft.dpi / 96, GDK_SCALE, the monitor's DPI)
    int32_t screenWidth = 0;   ///< the screen holding the window, in pixels; 0 unknown
    int32_t screenHeight = 0;
};

/// The window's zoom in percent: the user's choice unless it is "Auto", else the host's
/// scale, else the desktop's, else 100, each rounded to the nearest offered zoom. When
/// that would make a window of `width` × `height` units larger than its screen, the
/// largest offered zoom that fits (at least 100). [any thread]
int32_t chooseZoom(const ZoomSources& sources, int32_t width, int32_t height);

} // namespace gui
