#pragma once

#include "tools/edgeform/ToolOptions.h"

namespace edgeform_tool {

/// `edgeform process IN OUT [options]`: processes one file and prints the report on
/// standard output. Throws ToolError on any failure, leaving no output file.
/// `edgeform process IN... --out-dir DIR [options]`: processes every file (processBatch);
/// throws ToolError when the batch is refused as a whole.
/// Answers the exit status: 0 when every file was processed, 1 when one failed.
int runProcessCommand(const ToolOptions& options);

/// `edgeform demo [DIR]`: synthesises the drum loop, writes it to DIR/drums-dry.wav,
/// processes it with a punchy setting (the command line's --set, --preset and --dither
/// on top) into DIR/drums-punchy.wav and draws DIR/drums-punchy.png; creates DIR when
/// needed and prints the report. Throws ToolError on failure.
void runDemoCommand(const ToolOptions& options);

/// `edgeform --list-params`: prints every parameter the module reports, with its
/// range, unit and default as the host sees them. Throws ToolError on failure.
void runListParamsCommand(const ToolOptions& options);

} // namespace edgeform_tool
