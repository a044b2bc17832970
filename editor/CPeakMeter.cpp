/*
 * Turns linear peak readings into a column of lit segments. setValue applies the instant rise and
 * gradual fall, so its fall speed depends on how often it is called. draw converts the held value
 * to a segment count and composes the unlit and lit images offscreen before copying them to the
 * window.
 */
#include "editor/CPeakMeter.h"

#include <algorithm>
#include <cmath>

#include "sdk/gui/CBitmap.h"
#include "sdk/gui/COffscreenContext.h"

CPeakMeter::CPeakMeter(const CRect& viewSize, CBitmap* lit, CBitmap* unlit, int32_t margin)
    : CControl(viewSize), litImage(lit), unlitImage(unlit), topMargin(margin)
{
    if (litImage != nullptr) {
        litImage->remember();
    }
    if (unlitImage != nullptr) {
        unlitImage->remember();
    }
    setMouseEnabled(false);
}

CPeakMeter::~CPeakMeter()
{
    if (litImage != nullptr) {
        litImage->forget();
    }
    if (unlitImage != nullptr) {
        unlitImage->forget();
    }
}

void CPeakMeter::setValue(float reading)
{
    const float held = static_cast<float>(kFall * value);
    // With 0.5 shown and a reading of 0.1, the meter falls to about 0.473 instead of jumping down.
    if (reading < held) {
        value = held;
    } else {
        value = reading < 0.0f ? 0.0f : reading;
    }
    setDirty();
}

int32_t CPeakMeter::segmentsFor(float level)
{
    // Written as a negated test so that NaN also gives 0 and, like zero, stays out of the
    // logarithm.
    if (!(level > 0.0f)) {
        return 0;
    }
    // Half a dB is added so that the truncations below round.
    const double g = 20.0 * std::log10(static_cast<double>(level)) + 0.5;
    int32_t n = 0;
    if (g > -10.0) {
        n = 15 + static_cast<int32_t>(std::trunc((g + 11.0) / 2.0));
    } else if (g > -20.0) {
        n = 10 + static_cast<int32_t>(std::trunc((g + 20.0) / 2.0));
    } else if (g > kBandFloor) {
        // The bands join without a gap: at -32 the next formula gives 4 + 8 / 4 = 6, the base of
        // this one. A level of 0.5 becomes about -5.5 and lights 15 + 2 = 17 segments in the top
        // band.
        n = 6 + static_cast<int32_t>(std::trunc((g + 32.0) / 3.0));
    } else if (g > -40.0) {
        n = 4 + static_cast<int32_t>(std::trunc((g + 40.0) / 4.0));
    } else if (g > -60.0) {
        n = static_cast<int32_t>(std::trunc((g + 60.0) / 5.0));
    }
    return std::clamp(n, 0, kSegments);
}

void CPeakMeter::draw(CDrawContext* context)
{
    const int32_t n = segmentsFor(value);
    const int32_t width = size.width();
    const int32_t height = size.height();
    COffscreenContext offscreen(width, height, kBlackCColor, context->getCanvas().scale());
    // For height 80, no margin and 17 segments, the unlit part ends at row 13 and the lit part
    // starts at row 12. The lit image is drawn second and covers the shared row.
    const int32_t unlitEnd = height - 4 * n - topMargin + 1;
    const int32_t litStart = topMargin + 4 * (kSegments - n);
    if (unlitImage != nullptr && unlitEnd > 0) {
        unlitImage->draw(&offscreen, CRect(0, 0, width, std::min(unlitEnd, height)), CPoint(0, 0));
    }
    if (litImage != nullptr && litStart < height) {
        litImage->draw(&offscreen, CRect(0, litStart, width, height), CPoint(0, litStart));
    }
    offscreen.copyFrom(context, size);
    setDirty(false);
}
