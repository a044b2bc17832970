#pragma once
// The meters' segment rules, written once for the meter images and their scales.

namespace skin {

/// The level g = 20·log10(peak) + 0.5 at which peak-meter segment `segment` lights
/// (1 = bottom .. kPeakSegments = top): 5-dB steps at the bottom, 2 dB and finer near
/// full scale. Outside 1..kPeakSegments the answer is +infinity.
double peakSegmentThreshold(int segment);

/// How many peak-meter segments are lit at a peak of `decibelsFullScale` dBFS (0..20).
int peakSegmentsLit(double decibelsFullScale);

/// First row (meter coordinates) of peak-meter segment `segment`.
int peakSegmentTop(int segment);

/// The row of the dark gap at the bottom of peak-meter segment `segment`: its bottom
/// edge, where a scale mark for the level that first lights it sits.
int peakSegmentBottomGap(int segment);

/// The row (meter coordinates) of the boundary `segments` segments away from the
/// gain-change meter's centre row, upwards (boost) or downwards (cut); 0 gives the
/// centre row. Each segment is kGainChangeSegmentDecibels.
int gainChangeBoundaryRow(int segments, bool upwards);

} // namespace skin
