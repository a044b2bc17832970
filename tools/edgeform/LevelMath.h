#pragma once

#include <cmath>
#include <limits>

namespace edgeform_tool {

/// Decibels of a linear amplitude ratio: 20 * log10(ratio); minus infinity for 0 (and
/// for negative ratios, which have no level). Pure.
inline double amplitudeToDecibels(double ratio)
{
    return ratio > 0.0 ? 20.0 * std::log10(ratio) : -std::numeric_limits<double>::infinity();
}

/// Decibels of a power (energy) ratio: 10 * log10(ratio); minus infinity for 0. Pure.
inline double powerToDecibels(double ratio)
{
    return ratio > 0.0 ? 10.0 * std::log10(ratio) : -std::numeric_limits<double>::infinity();
}

} // namespace edgeform_tool
