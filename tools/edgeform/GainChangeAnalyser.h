#pragma once

#include <cstdint>

namespace edgeform_tool {

/// Measures the gain change an effect applied, from its output and a reference output
/// of the same effect with the gain change disabled (Ratio 0), both time-aligned.
///
/// The frames are taken in consecutive windows of a fixed length; each window's gain
/// change is the ratio of the two signals' energies in dB. Windows whose reference is
/// quieter than the floor carry no reliable ratio (noise and dither dominate) and are
/// skipped. Not thread-safe.
class GainChangeAnalyser {
public:
    /// The reference level below which a window is skipped, dBFS RMS.
    static constexpr double kFloorDecibels = -90.0;

    /// `windowFrames` >= 1: frames per measurement window.
    explicit GainChangeAnalyser(int64_t windowFrames);

    /// Takes one frame: the sums of squares over the channels of the processed and of
    /// the reference frame. Answers true when this frame completed a window with a
    /// valid measurement, and then writes its gain change (dB, positive = boost) and
    /// the index of its first frame.
    bool addFrame(double processedSquares, double referenceSquares, double& gainDecibels, int64_t& windowStart);

    /// Measures the last, partly filled window, if it holds frames; same answers as
    /// addFrame. Call once after the last frame.
    bool finish(double& gainDecibels, int64_t& windowStart);

    /// Largest boost seen, dB (0 when the effect never boosted).
    double largestBoost() const { return boost; }
    /// Largest cut seen, dB, as a negative number (0 when it never cut).
    double largestCut() const { return cut; }
    /// True once at least one window gave a measurement.
    bool hasMeasurement() const { return measured; }

private:
    bool closeWindow(double& gainDecibels, int64_t& windowStart);

    int64_t windowFrames;
    int64_t framesInWindow = 0;
    int64_t nextFrame = 0;
    double processedSum = 0.0;
    double referenceSum = 0.0;
    double boost = 0.0;
    double cut = 0.0;
    bool measured = false;
};

} // namespace edgeform_tool
