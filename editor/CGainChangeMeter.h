#pragma once
// The centre meter of the gain change: boost upward, cut downward.

#include <cstdint>

#include "editor/CPeakMeter.h"

/// A bipolar meter of 12 segments of 5 pixels above and below the centre row 60. Each
/// segment is 2 dB of gain change, so the meter spans ±24 dB. It follows the larger
/// deflection and returns toward the centre by three quarters per refresh. [main thread]
class CGainChangeMeter : public CPeakMeter {
public:
    /// Segments per unit of the read-out, doubled: one unit is 1 / 0.0051905126489 dB,
    /// and a segment is 2 dB.
    static constexpr double kScale = 1.0 / 0.0051905126489;
    static constexpr int32_t kHalfSegments = 12;
    static constexpr int32_t kCentreRow = 60;

    CGainChangeMeter(const CRect& size, CBitmap* litImage, CBitmap* unlitImage);

    /// Combines a gain-change reading (level units, limited to -1..1) with what is shown.
    void setValue(float reading) override;
    void draw(CDrawContext* context) override;

    /// Lit segments for a shown value: positive up, negative down, -12 to 12.
    static int32_t segmentsFor(float shown);
};
