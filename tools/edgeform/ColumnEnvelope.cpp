/*
 * Reduces a signal to a lowest and highest value per plot column, so memory depends on the column
 * count and not on the signal's length. The filled flags tell a column that received 0.0 from one
 * that received nothing.
 */
#include "tools/edgeform/ColumnEnvelope.h"

#include <algorithm>

namespace edgeform_tool {

ColumnEnvelope::ColumnEnvelope(int64_t totalFrames, int columns)
    : totalFrames(std::max<int64_t>(totalFrames, 0)), minimum(static_cast<std::size_t>(std::max(columns, 1)), 0.0),
      maximum(static_cast<std::size_t>(std::max(columns, 1)), 0.0),
      filled(static_cast<std::size_t>(std::max(columns, 1)), 0)
{
}

void ColumnEnvelope::add(int64_t frame, double value)
{
    if (frame < 0 || frame >= totalFrames)
        return;
    // With 10 frames and 4 columns, frame 2 lands in column 0 (8 / 10) and frame 9 in column 3 (36
    // / 10).
    const auto column = static_cast<std::size_t>(frame * static_cast<int64_t>(minimum.size()) / totalFrames);
    if (filled[column] == 0) {
        minimum[column] = value;
        maximum[column] = value;
        filled[column] = 1;
        return;
    }
    minimum[column] = std::min(minimum[column], value);
    maximum[column] = std::max(maximum[column], value);
}

double ColumnEnvelope::overallMinimum() const
{
    double result = 0.0;
    bool any = false;
    for (std::size_t i = 0; i < minimum.size(); ++i) {
        if (filled[i] != 0) {
            // The first filled column replaces the starting 0, which would otherwise win over a
            // signal that stays positive.
            result = any ? std::min(result, minimum[i]) : minimum[i];
            any = true;
        }
    }
    return result;
}

double ColumnEnvelope::overallMaximum() const
{
    double result = 0.0;
    bool any = false;
    for (std::size_t i = 0; i < maximum.size(); ++i) {
        if (filled[i] != 0) {
            result = any ? std::max(result, maximum[i]) : maximum[i];
            any = true;
        }
    }
    return result;
}

} // namespace edgeform_tool
