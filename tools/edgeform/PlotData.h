#pragma once

#include <cstdint>
#include <string>

#include "tools/edgeform/ColumnEnvelope.h"

namespace edgeform_tool {

/// Columns of the plot's data: one per pixel of the drawing area.
constexpr int kPlotColumns = 1090;

/// What the plot shows: input and output waveforms as per-column ranges (all channels
/// together) and the measured gain change in dB, over the file's timeline.
struct PlotData {
    PlotData(int64_t frames, double sampleRate)
        : frames(frames), sampleRate(sampleRate), input(frames, kPlotColumns), output(frames, kPlotColumns),
          gainChange(frames, kPlotColumns)
    {
    }

    std::string title;    ///< shown above the panels
    std::string subtitle; ///< the settings, shown under the title
    int64_t frames;
    double sampleRate; ///< Hz
    ColumnEnvelope input;
    ColumnEnvelope output;
    ColumnEnvelope gainChange;
};

} // namespace edgeform_tool
