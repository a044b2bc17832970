#pragma once

#include <string>
#include <vector>

#include "tools/edgeform/ProcessReport.h"
#include "tools/edgeform/ToolOptions.h"

namespace edgeform_tool {

/// One file to run through the plug-in.
struct ProcessJob {
    std::string inputPath;
    std::string outputPath;
    std::string modulePath; ///< the module file to load
    OutputFormat format = OutputFormat::SameAsInput;
    std::string presetPath;            ///< empty: no preset
    std::vector<std::string> settings; ///< "Name=Value", applied after the preset
    bool dither = false;
    std::string plotPath; ///< empty: no plot
    bool quiet = false;   ///< no progress bar
};

/// Runs the input file through the plug-in module at the file's own sample rate (the
/// stereo module for two channels, the mono module for one) and writes the output the
/// same length as the input and time-aligned with it: the module's reported latency is
/// dropped from the start and flushed out with silence at the end. Before the file the
/// instance runs 0.1 s of silence, so the parameter smoothers have reached the settings
/// when the first sample arrives.
///
/// The gain change is measured against a second instance with the same settings and
/// Ratio 0, which applies no gain change, in 1 ms windows.
///
/// The output (and the plot) are written under temporary names and renamed at the end;
/// on any failure nothing is left behind and ToolError says what was wrong. [main
/// thread]
ProcessReport processFile(const ProcessJob& job);

} // namespace edgeform_tool
