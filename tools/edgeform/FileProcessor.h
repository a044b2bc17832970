#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/edgeform/EffectInstance.h"
#include "tools/edgeform/EffectModuleSet.h"
#include "tools/edgeform/ProcessReport.h"
#include "tools/edgeform/SoundFileReader.h"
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

/// One input file being run through the plug-in module at the file's own sample rate
/// (the stereo module for two channels, the mono module for one). The output is written
/// the same length as the input and time-aligned with it: the module's reported latency
/// is dropped from the start and flushed out with silence at the end. Before the file
/// the instance runs 0.1 s of silence, so the parameter smoothers have reached the
/// settings when the first sample arrives.
///
/// The gain change is measured against a second instance with the same settings and
/// Ratio 0, which applies no gain change, in 1 ms windows.
///
/// The output (and the plot) are written under temporary names and take their names at
/// the end; on any failure nothing is left behind and ToolError says what was wrong.
/// One thread at a time uses an object; objects on separate threads may share the
/// module set.
class FileProcessor {
public:
    /// Opens the input, checks the job's paths, creates the two instances from
    /// `modules` and gives them the preset, the settings and the dither. Nothing is
    /// written yet. Throws ToolError.
    FileProcessor(const ProcessJob& job, EffectModuleSet& modules);
    ~FileProcessor();
    FileProcessor(const FileProcessor&) = delete;
    FileProcessor& operator=(const FileProcessor&) = delete;

    /// Frames per channel the input's header promises, and its seconds at its rate.
    int64_t promisedFrames() const { return reader->promisedFrames(); }
    double promisedSeconds() const;

    /// Processes the whole file and writes the output (and the plot). `progress`, when
    /// given, is called after each block with the input frames read so far. Call once.
    /// Throws ToolError.
    ProcessReport run(const std::function<void(int64_t)>& progress);

private:
    ProcessJob job;
    std::unique_ptr<SoundFileReader> reader;
    std::unique_ptr<EffectInstance> effect;
    std::unique_ptr<EffectInstance> reference;
    int outputFormat = 0; ///< libsndfile's format code of the output
};

/// Runs one file with its own module set and a progress bar on standard error (unless
/// the job is quiet, the file is short or standard error is no terminal). [main thread]
ProcessReport processFile(const ProcessJob& job);

} // namespace edgeform_tool
