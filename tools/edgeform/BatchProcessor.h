#pragma once

#include <string>
#include <vector>

#include "tools/edgeform/FileProcessor.h"
#include "tools/edgeform/ToolOptions.h"

namespace edgeform_tool {

/// Many files run through the plug-in module with one setting.
struct BatchJob {
    std::vector<std::string> inputPaths;
    std::string outputFolder; ///< each output is the input's file name in this folder
    ProcessJob settings;      ///< module, format, preset, settings, dither, quiet; no paths, no plot
    int jobs = 0;             ///< files processed at once; 0 for one per core
    ReportStyle report = ReportStyle::Text;
};

/// The output path of each input: its file name in `folder`. Throws ToolError for an
/// input that names no file, and for two inputs with one file name (from different
/// folders, or the same file twice): their outputs would be one file. Pure.
std::vector<std::string> batchOutputPaths(const std::vector<std::string>& inputPaths, const std::string& folder);

/// Processes every input into its output (batchOutputPaths) as FileProcessor does, each
/// through its own pair of instances of the one loaded module, on up to `jobs` worker
/// threads. Before anything is written the whole batch is refused with ToolError when
/// two outputs would be one file or an output would replace an input or the preset (as
/// checkOutputPaths compares them), the folder is a file or cannot be created, or the
/// module, preset or settings cannot be used. Otherwise the folder is created when
/// missing and a file that fails gets one error line naming it on standard error (and,
/// with JSON reports, an object with its error on standard output) while the others go
/// on. Each processed file gets one report line (one JSON object a line) on standard
/// output as it finishes, and the batch one progress display. Instances are created in
/// input order whatever the number of jobs, so each file's dither noise is too.
/// Answers the number of files that failed. [main thread]
std::size_t processBatch(const BatchJob& batch);

} // namespace edgeform_tool
