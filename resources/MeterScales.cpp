/*
 * Turns levels into segment counts and segments into pixel rows, using one threshold table and the
 * layout constants, with no stored state.
 */
#include "resources/MeterScales.h"

#include "resources/SkinLayout.h"

#include <limits>

namespace skin {

double peakSegmentThreshold(int segment)
{
    // Must stay in ascending order, because peakSegmentsLit stops at the first threshold not
    // reached.
    static constexpr double kThresholds[kPeakSegments] = {-55, -50, -45, -40, -36, -32, -29, -26, -23, -20,
                                                          -18, -16, -14, -12, -10, -9,  -7,  -5,  -3,  -1};
    if (segment < 1 || segment > kPeakSegments) {
        return std::numeric_limits<double>::infinity();
    }
    return kThresholds[segment - 1];
}

int peakSegmentsLit(double decibelsFullScale)
{
    // The meter rounds to the nearest decibel by adding half of one before comparing.
    const double g = decibelsFullScale + 0.5;
    int lit = 0;
    // At -20.5 dBFS g is -20, so ten segments light; NaN or minus infinity lights none.
    while (lit < kPeakSegments && g >= peakSegmentThreshold(lit + 1)) {
        ++lit;
    }
    return lit;
}

int peakSegmentTop(int segment)
{
    // Rows count downwards but segments upwards, so the top segment starts exactly at
    // kPeakTopMargin.
    return kPeakTopMargin + kPeakSegmentRows * (kPeakSegments - segment);
}

int peakSegmentBottomGap(int segment)
{
    return peakSegmentTop(segment) + kPeakSegmentRows - 1;
}

int gainChangeBoundaryRow(int segments, bool upwards)
{
    const int offset = segments * kGainChangeSegmentRows;
    return upwards ? kGainChangeCentreRow - offset : kGainChangeCentreRow + offset;
}

} // namespace skin
