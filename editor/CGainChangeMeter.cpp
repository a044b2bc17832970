/*
 * Shows a gain change as a bar growing up or down from a centre row. setValue merges a reading
 * into the inherited value, and draw turns that value into a signed segment count through
 * segmentsFor, then paints a lit slice over the unlit image.
 */
#include "editor/CGainChangeMeter.h"

#include <algorithm>
#include <cmath>

#include "sdk/gui/CBitmap.h"
#include "sdk/gui/COffscreenContext.h"

CGainChangeMeter::CGainChangeMeter(const CRect& viewSize, CBitmap* lit, CBitmap* unlit)
    : CPeakMeter(viewSize, lit, unlit, 0)
{
}

void CGainChangeMeter::setValue(float reading)
{
    // NaN counts as no gain change.
    const float r = std::isnan(reading) ? 0.0f : std::clamp(reading, -1.0f, 1.0f);
    const float held = static_cast<float>(value * 0.25);
    // The larger magnitude wins and brings its sign along: with 0.8 shown and a reading of -0.3,
    // the held 0.2 loses and the bar flips to -0.3.
    value = std::fabs(held) > std::fabs(r) ? held : r;
    setDirty();
}

int32_t CGainChangeMeter::segmentsFor(float shown)
{
    const double k = std::trunc(kScale * 0.5 * shown + 0.5);
    return static_cast<int32_t>(std::clamp(k, -double{kHalfSegments}, double{kHalfSegments}));
}

void CGainChangeMeter::draw(CDrawContext* context)
{
    const int32_t k = segmentsFor(value);
    const int32_t width = size.width();
    const int32_t height = size.height();
    COffscreenContext offscreen(width, height, kBlackCColor, context->getCanvas().scale());
    if (unlitImage != nullptr) {
        unlitImage->draw(&offscreen, CRect(0, 0, width, height), CPoint(0, 0));
    }
    if (litImage != nullptr && k != 0) {
        // Five segments up light rows 35 to 60; three down light rows 60 to 75.
        const int32_t top = k > 0 ? 5 * (kHalfSegments - k) : kCentreRow;
        const int32_t bottom = k > 0 ? kCentreRow : kCentreRow + 5 * (-k);
        litImage->draw(&offscreen, CRect(0, top, width, bottom), CPoint(0, top));
    }
    offscreen.copyFrom(context, size);
    setDirty(false);
}
