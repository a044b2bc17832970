/*
 * Turns the scales reported by host and desktop into one of the offered zooms and limits it to the
 * screen. chooseZoom takes the first usable source, rounds scales with nearestZoom, then steps
 * down if the window would not fit.
 */
#include "sdk/gui/EditorZoom.h"

#include <cmath>

#include "sdk/gui/Canvas.h"

namespace gui {

bool usableScale(double factor)
{
    return std::isfinite(factor) && factor > 0.0 && factor <= 8.0;
}

int32_t nearestZoom(double factor)
{
    if (!usableScale(factor)) {
        return 100;
    }
    const double percent = factor * 100.0;
    int32_t best = kOfferedZooms.front();
    // Relies on kOfferedZooms being in ascending order: 1.25 is 25 away from both 100 and 150, and
    // 150 wins.
    for (const int32_t zoom : kOfferedZooms) {
        // Later (larger) zooms win a tie: a screen halfway between is a dense one.
        if (std::fabs(zoom - percent) <= std::fabs(best - percent)) {
            best = zoom;
        }
    }
    return best;
}

int32_t chooseZoom(const ZoomSources& sources, int32_t width, int32_t height)
{
    int32_t zoom = validZoomChoice(sources.userChoice);
    if (zoom == 0) {
        zoom = usableScale(sources.hostScale)      ? nearestZoom(sources.hostScale)
               : usableScale(sources.desktopScale) ? nearestZoom(sources.desktopScale)
                                                   : 100;
    }
    // An unknown screen dimension sets no limit.
    const auto fits = [&](int32_t percent) {
        const double scale = percent / 100.0;
        return (sources.screenWidth <= 0 || scaledLength(width, scale) <= sources.screenWidth) &&
               (sources.screenHeight <= 0 || scaledLength(height, scale) <= sources.screenHeight);
    };
    if (fits(zoom)) {
        return zoom;
    }
    // Starts at the smallest zoom, which is returned even if it does not fit. A 900 by 600 window
    // at 200 on a 1600 by 1000 screen drops to 150.
    int32_t largest = kOfferedZooms.front();
    for (const int32_t offered : kOfferedZooms) {
        if (offered < zoom && fits(offered)) {
            largest = offered;
        }
    }
    return largest;
}

} // namespace gui
