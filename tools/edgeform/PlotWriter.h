#pragma once

#include <string>

#include "tools/edgeform/PartialOutputFile.h"
#include "tools/edgeform/PlotData.h"

namespace edgeform_tool {

/// Draws the plot as a PNG file at `path`: three panels over a common time axis in
/// seconds — the input waveform, the output waveform over a faint outline of the
/// input, and the gain change in dB (boosts above the zero line, cuts below) — with
/// axes, grid lines, labels, the title and the settings. `displayName` names the file
/// in error texts. Throws ToolError when the image cannot be drawn or written.
void writePlot(const PlotData& data, PartialOutputFile& file, const std::string& displayName);

} // namespace edgeform_tool
