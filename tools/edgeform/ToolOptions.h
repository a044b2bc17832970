#pragma once

#include <string>
#include <vector>

namespace edgeform_tool {

/// What the user asked for on the command line.
enum class Command { Help, Version, Process, Demo, ListParams };

/// How the final report is printed on standard output.
enum class ReportStyle { Text, Json };

/// Sample format of the written file.
enum class OutputFormat {
    SameAsInput, ///< the input's container and sample format
    Float32,     ///< 32-bit float samples (in WAV when the input's container has none)
};

/// The parsed command line. Paths are kept as typed; nothing is checked on disk here.
struct ToolOptions {
    Command command = Command::Help;
    std::string inputPath;               ///< process IN OUT: the file to read
    std::string outputPath;              ///< process IN OUT: the file to write
    std::vector<std::string> inputPaths; ///< process IN... --out-dir DIR: the files to read
    std::string outputFolder;            ///< --out-dir: where their outputs go; empty for IN OUT
    int jobs = 0;                        ///< --jobs: worker threads for many files, 0 for one per core
    std::string demoFolder;              ///< demo: where the clips and the plot go
    std::vector<std::string> settings;   ///< every --set "Name=Value", in order
    std::string presetPath;              ///< --preset, empty when absent
    bool dither = false;                 ///< --dither
    OutputFormat format = OutputFormat::SameAsInput;
    ReportStyle report = ReportStyle::Text;
    std::string plotPath;   ///< --plot, empty when absent
    bool quiet = false;     ///< --quiet: no progress bar
    std::string modulePath; ///< --module, empty for the default
};

} // namespace edgeform_tool
