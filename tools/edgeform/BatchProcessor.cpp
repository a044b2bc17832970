#include "tools/edgeform/BatchProcessor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "tools/edgeform/BatchConsole.h"
#include "tools/edgeform/EffectModuleSet.h"
#include "tools/edgeform/ModuleParameters.h"
#include "tools/edgeform/OutputPathCheck.h"
#include "tools/edgeform/ProgramState.h"
#include "tools/edgeform/SoundFileReader.h"
#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {
namespace {

namespace fs = std::filesystem;

constexpr auto kProgressInterval = std::chrono::milliseconds(200);

/// Refuses the batch's outputs before anything is written: one file twice, an input or
/// the preset replaced, a folder that is a file.
void checkBatchPaths(const BatchJob& batch, const std::vector<std::string>& outputPaths)
{
    std::error_code error;
    if (fs::exists(batch.outputFolder, error) && !fs::is_directory(batch.outputFolder, error))
        throw ToolError("output folder " + batch.outputFolder + " is not a folder");
    std::vector<NamedFile> inputs;
    for (const std::string& path : batch.inputPaths)
        inputs.push_back({"the input file", path});
    if (!batch.settings.presetPath.empty())
        inputs.push_back({"the preset file", batch.settings.presetPath});
    std::vector<NamedFile> outputs;
    for (const std::string& path : outputPaths)
        outputs.push_back({"output", path});
    checkOutputPaths(inputs, outputs);
}

/// Tries the module, the preset and the settings on one instance, so that a mistake in
/// them is one error for the batch instead of one for every file.
void checkSettings(EffectModuleSet& modules, const ProcessJob& settings)
{
    std::unique_ptr<EffectInstance> probe = modules.forChannels(2).createInstance();
    checkParameterTable(*probe);
    if (!settings.presetPath.empty())
        loadPresetFile(*probe, settings.presetPath);
    applySettings(*probe, settings.settings);
    if (settings.dither)
        enableDither(*probe);
}

/// Frames of every input as their headers promise, for the progress display; an input
/// that cannot be read counts nothing (its error comes when it is processed).
int64_t promisedFramesOf(const std::vector<std::string>& inputPaths, double& seconds)
{
    int64_t frames = 0;
    seconds = 0.0;
    for (const std::string& path : inputPaths) {
        try {
            const SoundFileReader reader(path);
            frames += reader.promisedFrames();
            seconds += static_cast<double>(reader.promisedFrames()) / reader.sampleRate();
        } catch (const ToolError&) {
        }
    }
    return frames;
}

/// The state the workers share: the next file to claim, the module and the console.
class BatchRun {
public:
    BatchRun(const BatchJob& batch, const std::vector<std::string>& outputPaths, EffectModuleSet& modules,
             BatchConsole& console)
        : batch(batch), outputPaths(outputPaths), modules(modules), console(console)
    {
    }

    /// Claims and processes files until none is left. [worker thread]
    void work()
    {
        for (;;) {
            std::size_t index = 0;
            std::unique_ptr<FileProcessor> processor;
            {
                // Claiming and creating the instances together keeps the instances in
                // input order, whatever the threads do.
                const std::lock_guard<std::mutex> lock(claimMutex);
                if (nextFile == batch.inputPaths.size())
                    return;
                index = nextFile++;
                try {
                    processor = std::make_unique<FileProcessor>(jobFor(index), modules);
                } catch (const std::exception& error) {
                    fail(index, error.what(), 0);
                    continue;
                }
            }
            runFile(index, *processor);
        }
    }

    /// Waits for every file, drawing the progress meanwhile. [main thread]
    void waitForAll()
    {
        std::unique_lock<std::mutex> lock(doneMutex);
        while (filesFinished < batch.inputPaths.size()) {
            doneChanged.wait_for(lock, kProgressInterval);
            lock.unlock();
            console.showProgress();
            lock.lock();
        }
    }

    std::size_t failures() const { return failed.load(); }

private:
    ProcessJob jobFor(std::size_t index) const
    {
        ProcessJob job = batch.settings;
        job.inputPath = batch.inputPaths[index];
        job.outputPath = outputPaths[index];
        job.plotPath.clear();
        job.quiet = true;
        return job;
    }

    void runFile(std::size_t index, FileProcessor& processor)
    {
        int64_t counted = 0;
        const int64_t promised = processor.promisedFrames();
        try {
            const ProcessReport report = processor.run([&](int64_t framesRead) {
                console.advance(framesRead - counted);
                counted = framesRead;
            });
            const std::string warning = shortInputWarning(report);
            if (!warning.empty())
                console.printError(warning);
            console.printReport(batch.report == ReportStyle::Json ? formatJsonLine(report) : formatTextLine(report));
            finish(promised - counted);
        } catch (const std::exception& error) {
            fail(index, error.what(), promised - counted);
        }
    }

    void fail(std::size_t index, const std::string& message, int64_t framesLeft)
    {
        failed.fetch_add(1);
        console.printError(batch.inputPaths[index] + ": " + message);
        if (batch.report == ReportStyle::Json)
            console.printReport(formatJsonFailure(batch.inputPaths[index], outputPaths[index], message));
        finish(framesLeft);
    }

    /// Counts a file finished, with the frames its header promised and it did not hold.
    void finish(int64_t framesLeft)
    {
        console.advance(std::max<int64_t>(framesLeft, 0));
        console.finishFile();
        const std::lock_guard<std::mutex> lock(doneMutex);
        ++filesFinished;
        doneChanged.notify_all();
    }

    const BatchJob& batch;
    const std::vector<std::string>& outputPaths;
    EffectModuleSet& modules;
    BatchConsole& console;
    std::mutex claimMutex;
    std::size_t nextFile = 0;
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    std::size_t filesFinished = 0;
    std::atomic<std::size_t> failed{0};
};

} // namespace

std::vector<std::string> batchOutputPaths(const std::vector<std::string>& inputPaths, const std::string& folder)
{
    std::vector<std::string> outputs;
    std::unordered_map<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < inputPaths.size(); ++i) {
        const fs::path name = fs::path(inputPaths[i]).filename();
        if (name.empty() || name == "." || name == "..")
            throw ToolError("input " + inputPaths[i] + " names a folder, not a file");
        const auto [first, added] = byName.emplace(name.string(), i);
        if (!added)
            throw ToolError("inputs " + inputPaths[first->second] + " and " + inputPaths[i] +
                            " have the same file name; both outputs would be " + (fs::path(folder) / name).string());
        outputs.push_back((fs::path(folder) / name).string());
    }
    return outputs;
}

std::size_t processBatch(const BatchJob& batch)
{
    const std::vector<std::string> outputPaths = batchOutputPaths(batch.inputPaths, batch.outputFolder);
    checkBatchPaths(batch, outputPaths);
    EffectModuleSet modules(batch.settings.modulePath);
    checkSettings(modules, batch.settings);

    std::error_code error;
    fs::create_directories(batch.outputFolder, error);
    if (error)
        throw ToolError("cannot create output folder " + batch.outputFolder + ": " + error.message());

    double seconds = 0.0;
    const int64_t frames = batch.settings.quiet ? 0 : promisedFramesOf(batch.inputPaths, seconds);
    BatchConsole console(batchProgressFor(seconds, batch.settings.quiet), frames, batch.inputPaths.size());
    BatchRun run(batch, outputPaths, modules, console);

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted = batch.jobs > 0 ? static_cast<std::size_t>(batch.jobs) : cores;
    const std::size_t threadCount = std::min(wanted, batch.inputPaths.size());
    std::vector<std::thread> workers;
    try {
        for (std::size_t i = 0; i < threadCount; ++i)
            workers.emplace_back([&run] { run.work(); });
    } catch (const std::system_error&) {
        // The system gave fewer threads than asked for; those there are do the work.
        if (workers.empty())
            run.work();
    }
    run.waitForAll();
    for (std::thread& worker : workers)
        worker.join();
    console.showProgress();
    return run.failures();
}

} // namespace edgeform_tool
