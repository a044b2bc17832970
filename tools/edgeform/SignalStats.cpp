/*
 * Turns the accumulated peak and squares into decibels.
 */
#include "tools/edgeform/SignalStats.h"

#include <cmath>

#include "tools/edgeform/LevelMath.h"

namespace edgeform_tool {

double SignalStats::peakDecibels() const
{
    return amplitudeToDecibels(peak);
}

double SignalStats::rmsDecibels() const
{
    // A mean square is already a power, so no root is taken.
    return count > 0 ? powerToDecibels(sumOfSquares / static_cast<double>(count)) : amplitudeToDecibels(0.0);
}

} // namespace edgeform_tool
