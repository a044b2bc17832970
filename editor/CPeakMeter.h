#pragma once
// A segmented peak meter.

#include <cstdint>

#include "sdk/gui/CControl.h"

/// A peak meter of 20 segments of 4 pixels, lit from the bottom. A new reading above the
/// shown level shows at once; otherwise the level falls by kFall per refresh. The scale
/// has 2-dB segments from -20 dB to 0 dB, 3-dB segments down to kBandFloor, then 4-dB
/// segments to -40 dB and 5-dB segments to -60 dB. No mouse input. [main thread]
class CPeakMeter : public CControl {
public:
    /// Per-refresh fall: at one refresh every 40 ms the level drops 11.8 dB a second,
    /// 20 dB in 1.7 s, the return time of a standard programme peak meter.
    static constexpr double kFall = 0.9467;
    /// Lower end of the 3-dB band, in dB: the band meets the 4-dB band without a step.
    static constexpr int8_t kBandFloor = -32;
    static constexpr int32_t kSegments = 20;

    CPeakMeter(const CRect& size, CBitmap* litImage, CBitmap* unlitImage, int32_t topMargin);
    ~CPeakMeter() override;

    /// Combines a reading (linear peak) with what is shown.
    void setValue(float reading) override;
    void draw(CDrawContext* context) override;

    /// Lit segments for a linear level, 0 to 20.
    static int32_t segmentsFor(float level);

protected:
    CBitmap* litImage;
    CBitmap* unlitImage;
    int32_t topMargin;
};
