/*
 * Accumulates the energies of two aligned signals frame by frame and turns each window into one
 * gain change in dB. addFrame and finish both end in closeWindow, which clears the sums before it
 * decides whether the window counts, so a skipped window adds nothing to the next one.
 */
#include "tools/edgeform/GainChangeAnalyser.h"

#include <algorithm>
#include <cmath>

#include "tools/edgeform/LevelMath.h"

namespace edgeform_tool {

GainChangeAnalyser::GainChangeAnalyser(int64_t windowFrames) : windowFrames(std::max<int64_t>(windowFrames, 1)) {}

bool GainChangeAnalyser::addFrame(double processedSquares, double referenceSquares, double& gainDecibels,
                                  int64_t& windowStart)
{
    processedSum += processedSquares;
    referenceSum += referenceSquares;
    ++framesInWindow;
    ++nextFrame;
    return framesInWindow == windowFrames && closeWindow(gainDecibels, windowStart);
}

bool GainChangeAnalyser::finish(double& gainDecibels, int64_t& windowStart)
{
    return framesInWindow > 0 && closeWindow(gainDecibels, windowStart);
}

bool GainChangeAnalyser::closeWindow(double& gainDecibels, int64_t& windowStart)
{
    const int64_t frames = framesInWindow;
    const double referenceMean = referenceSum / static_cast<double>(frames);
    const double ratio = referenceSum > 0.0 ? processedSum / referenceSum : 0.0;
    processedSum = 0.0;
    referenceSum = 0.0;
    framesInWindow = 0;
    // Sums of squares over channels: the floor compares the mean power per frame.
    if (powerToDecibels(referenceMean) < kFloorDecibels || !(ratio > 0.0) || !std::isfinite(ratio))
        return false;
    gainDecibels = powerToDecibels(ratio);
    // nextFrame already counts the frame just added: with 48-frame windows the second one closes
    // at nextFrame 96 and starts at 96 - 48 = 48.
    windowStart = nextFrame - frames;
    boost = std::max(boost, gainDecibels);
    cut = std::min(cut, gainDecibels);
    measured = true;
    return true;
}

} // namespace edgeform_tool
