/*
 * Turns parsed command-line options into work for the processing code and prints what comes back.
 * The process and demo commands both build a job from the options through one shared helper, then
 * fill in the paths themselves, so options common to both take effect alike. Reports go to
 * standard output and warnings to standard error. Failures travel as exceptions through these
 * functions; only a batch run turns failed files into an exit status of 1.
 */
#include "tools/edgeform/Commands.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "CommonPluginCode/ParameterText.h"
#include "tools/edgeform/BatchProcessor.h"
#include "tools/edgeform/DrumLoop.h"
#include "tools/edgeform/EffectModule.h"
#include "tools/edgeform/FileProcessor.h"
#include "tools/edgeform/ModuleLocation.h"
#include "tools/edgeform/ModuleParameters.h"
#include "tools/edgeform/ParameterValueParser.h"
#include "tools/edgeform/PartialOutputFile.h"
#include "tools/edgeform/SoundFileWriter.h"
#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {
namespace {

constexpr double kDemoSampleRate = 48000.0;

/// The demo's setting: attacks about 10 dB above the sustain, with the output gain
/// lowered so that the boosted attacks stay below full scale.
const std::vector<std::string> kPunchySettings = {"Ratio=+0.5",      "Threshold=-40 dB", "Rise Time=2 ms",
                                                  "Overshoot=20 ms", "Recovery=80 ms",   "Gain=-8 dB"};

std::string modulePathOf(const ToolOptions& options)
{
    return options.modulePath.empty() ? defaultModulePath() : options.modulePath;
}

void printReport(const ProcessReport& report, ReportStyle style)
{
    // The warning goes to standard error so that redirected output holds nothing but the report,
    // which matters when a JSON report is read by another program.
    const std::string warning = shortInputWarning(report);
    if (!warning.empty())
        std::fprintf(stderr, "edgeform: %s\n", warning.c_str());
    const std::string text = style == ReportStyle::Json ? formatJsonReport(report) : formatTextReport(report);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

ProcessJob jobFrom(const ToolOptions& options)
{
    // The input and output paths stay empty here, because a batch, a single file and the demo each
    // choose them differently; a caller that runs the job directly must set both.
    ProcessJob job;
    job.modulePath = modulePathOf(options);
    job.format = options.format;
    job.presetPath = options.presetPath;
    job.settings = options.settings;
    job.dither = options.dither;
    job.plotPath = options.plotPath;
    job.quiet = options.quiet;
    return job;
}

void writeDryClip(const DrumLoop& loop, const std::string& path)
{
    PartialOutputFile file(path);
    SoundFileWriter writer(file.descriptor(), path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, static_cast<int>(loop.sampleRate));
    // Frame i takes slots 2i and 2i + 1, so frame 3 puts left in slot 6 and right in slot 7. The
    // write call counts frames, not samples, hence the length of one channel.
    std::vector<float> interleaved(loop.left.size() * 2);
    for (std::size_t i = 0; i < loop.left.size(); ++i) {
        interleaved[2 * i] = loop.left[i];
        interleaved[2 * i + 1] = loop.right[i];
    }
    writer.write(interleaved.data(), static_cast<int64_t>(loop.left.size()));
    // The writer is closed before the commit, so that an error in writing or closing throws while
    // the file is still uncommitted.
    writer.close();
    file.commit();
}

} // namespace

int runProcessCommand(const ToolOptions& options)
{
    // A non-empty output folder is what selects batch mode; the single input and output paths are
    // then not used.
    if (!options.outputFolder.empty()) {
        BatchJob batch;
        batch.inputPaths = options.inputPaths;
        batch.outputFolder = options.outputFolder;
        batch.settings = jobFrom(options);
        batch.jobs = options.jobs;
        batch.report = options.report;
        return processBatch(batch) == 0 ? 0 : 1;
    }
    ProcessJob job = jobFrom(options);
    job.inputPath = options.inputPath;
    job.outputPath = options.outputPath;
    printReport(processFile(job), options.report);
    return 0;
}

void runDemoCommand(const ToolOptions& options)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder(options.demoFolder);
    // A plain file in the folder's place gets its own message. Errors from these two queries are
    // not reported here, since creating the folder sets the error code afresh.
    if (fs::exists(folder, error) && !fs::is_directory(folder, error))
        throw ToolError("demo folder " + options.demoFolder + " is a file");
    fs::create_directories(folder, error);
    if (error)
        throw ToolError("cannot create demo folder " + options.demoFolder + ": " + error.message());

    const std::string dryPath = (folder / "drums-dry.wav").string();
    writeDryClip(synthesiseDrumLoop(kDemoSampleRate), dryPath);

    ProcessJob job = jobFrom(options);
    job.inputPath = dryPath;
    job.outputPath = (folder / "drums-punchy.wav").string();
    job.plotPath = options.plotPath.empty() ? (folder / "drums-punchy.png").string() : options.plotPath;
    job.settings = kPunchySettings;
    // The user's settings follow the built-in ones, so that a parameter named in both ends with
    // the user's value when they are applied in order.
    job.settings.insert(job.settings.end(), options.settings.begin(), options.settings.end());
    printReport(processFile(job), options.report);
}

void runListParamsCommand(const ToolOptions& options)
{
    // The module is declared before the instance so that it is destroyed after it: the instance's
    // destructor locks a mutex that lives in the module.
    EffectModule module(modulePathOf(options), 2);
    std::unique_ptr<EffectInstance> effect = module.createInstance();
    checkParameterTable(*effect);
    std::printf("%-3s %-11s %-24s %-6s %s\n", "#", "name", "range", "unit", "default");
    for (int i = 0; i < effect->parameterCount(); ++i) {
        const corvel::ParameterDescriptor& descriptor = parameterDescriptor(i);
        const std::string unit = corvel::parameterLabel(descriptor.displayType);
        // Nothing has been set on this new instance, so its current display is the default. A
        // parameter without a unit shows a dash, which keeps the columns readable.
        std::printf("%-3d %-11s %-24s %-6s %s\n", i, effect->parameterName(i).c_str(),
                    describeRange(descriptor).c_str(), unit.empty() ? "-" : unit.c_str(),
                    effect->parameterDisplay(i).c_str());
    }
}

} // namespace edgeform_tool
