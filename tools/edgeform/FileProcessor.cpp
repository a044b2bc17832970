/*
 * Runs one sound file through the plug-in and measures what the plug-in did to it. Construction
 * makes the checks and sets up two instances with the same state, except that the second has its
 * ratio at zero; running feeds both the same blocks and compares their outputs to find the gain
 * change. Output is shifted back by the reported latency, so written frames line up with input
 * frames. Audio and plot are committed only after everything has been written. A run reads the
 * input to its end, so a processor serves for one run.
 */
#include "tools/edgeform/FileProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

#include "effect/EdgeformParameters.h"
#include "tools/edgeform/EffectModule.h"
#include "tools/edgeform/GainChangeAnalyser.h"
#include "tools/edgeform/ModuleParameters.h"
#include "tools/edgeform/OutputPathCheck.h"
#include "tools/edgeform/ParameterValueParser.h"
#include "tools/edgeform/PartialOutputFile.h"
#include "tools/edgeform/PlotData.h"
#include "tools/edgeform/PlotWriter.h"
#include "tools/edgeform/ProgramState.h"
#include "tools/edgeform/ProgressBar.h"
#include "tools/edgeform/SignalStats.h"
#include "tools/edgeform/SoundFileReader.h"
#include "tools/edgeform/SoundFileWriter.h"
#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {
namespace {

// This is both the block size announced to the instances and the length of the channel buffers, so
// no process call may carry more frames.
constexpr int32_t kBlockFrames = 512;
constexpr double kPrimingSeconds = 0.1;
// At 48000 Hz this makes a window of 48 frames; at 44100 Hz the 44.1 is rounded to 44.
constexpr double kGainWindowSeconds = 0.001;

/// Per-channel block buffers for one instance: inputs, outputs and the pointer arrays
/// the process call takes. Two channels always, so a mono module's pointers are valid.
struct ChannelBuffers {
    // The pointers refer to this object's own vectors. Don't copy the object or resize the
    // vectors: a copy's pointers would still lead to the original's buffers.
    ChannelBuffers()
    {
        for (int c = 0; c < 2; ++c) {
            input[c].assign(kBlockFrames, 0.0f);
            output[c].assign(kBlockFrames, 0.0f);
            inputPointers[c] = input[c].data();
            outputPointers[c] = output[c].data();
        }
    }
    std::vector<float> input[2];
    std::vector<float> output[2];
    float* inputPointers[2];
    float* outputPointers[2];
};

/// No output may be an input (audio or preset) and no two outputs may be one file; the
/// check runs before anything is written.
void checkPaths(const ProcessJob& job)
{
    std::vector<NamedFile> inputs = {{"the input file", job.inputPath}};
    // An optional path takes part only when given, as an empty one names no file to compare.
    if (!job.presetPath.empty())
        inputs.push_back({"the preset file", job.presetPath});
    std::vector<NamedFile> outputs = {{"output", job.outputPath}};
    if (!job.plotPath.empty())
        outputs.push_back({"plot", job.plotPath});
    checkOutputPaths(inputs, outputs);
}

void checkChannels(const SoundFileReader& reader, const std::string& path)
{
    if (reader.channels() > 2)
        throw ToolError(path + " has " + std::to_string(reader.channels()) +
                        " channels; only mono and stereo files can be processed");
}

/// Prepares an instance for the file's rate and the tool's block size.
void prepare(EffectInstance& instance, double rate)
{
    instance.setSampleRate(rate);
    instance.setBlockSize(kBlockFrames);
}

/// Runs silence through an instance and drops its output.
void prime(EffectInstance& instance, ChannelBuffers& buffers, int64_t frames)
{
    for (int c = 0; c < 2; ++c)
        std::fill(buffers.input[c].begin(), buffers.input[c].end(), 0.0f);
    // The last block may be short: 4800 frames run as nine blocks of 512 and one of 192.
    for (int64_t done = 0; done < frames; done += kBlockFrames)
        instance.process(buffers.inputPointers, buffers.outputPointers,
                         static_cast<int32_t>(std::min<int64_t>(kBlockFrames, frames - done)));
}

std::string settingsSummary(const std::vector<ReportedParameter>& parameters, bool dither)
{
    std::string text;
    for (const ReportedParameter& parameter : parameters)
        text += (text.empty() ? "" : "   ") + parameter.name + " " + parameter.display;
    return text + (dither ? "   dither on" : "");
}

} // namespace

FileProcessor::FileProcessor(const ProcessJob& job, EffectModuleSet& modules)
    : job(job), reader(std::make_unique<SoundFileReader>(job.inputPath))
{
    // The checks that need only the file and the job come before the module is loaded, so a bad
    // request fails early. More than two channels would also overrun the channel buffers.
    checkChannels(*reader, job.inputPath);
    checkPaths(job);
    const double rate = reader->sampleRate();
    // Refused before anything is written: an output format this file cannot have.
    outputFormat = outputFormatFor(reader->format(), job.format, job.outputPath);
    checkOutputFormat(outputFormat, reader->channels(), static_cast<int>(reader->sampleRate()), job.outputPath);

    EffectModule& module = modules.forChannels(reader->channels());
    effect = module.createInstance();
    checkParameterTable(*effect);
    prepare(*effect, rate);
    if (!job.presetPath.empty())
        loadPresetFile(*effect, job.presetPath);
    // Settings come after the preset so that they can change single values of it, and dither comes
    // last.
    applySettings(*effect, job.settings);
    if (job.dither)
        enableDither(*effect);

    // The reference: the same state without gain change, for measuring what it did.
    reference = module.createInstance();
    prepare(*reference, rate);
    // The state is copied only once the preset, settings and dither are in place, so the reference
    // gets all of them. An empty chunk counts as refused.
    if (!reference->loadProgramChunk(effect->programChunk()))
        throw ToolError("the plug-in module refused its own program state");
    // The instance takes normalised values, so the plain value 0 is converted through the
    // parameter's descriptor first.
    reference->setParameter(edgeform::kRatio, parseParameterValue(parameterDescriptor(edgeform::kRatio), "0"));
}

FileProcessor::~FileProcessor() = default;

double FileProcessor::promisedSeconds() const
{
    return static_cast<double>(reader->promisedFrames()) / reader->sampleRate();
}

ProcessReport FileProcessor::run(const std::function<void(int64_t)>& progress)
{
    const int channels = reader->channels();
    const double rate = reader->sampleRate();
    // Latency is valid only after resuming, so both instances are resumed before it is read. A
    // negative report counts as zero.
    effect->resume();
    reference->resume();
    const int32_t latency = std::max<int32_t>(effect->latency(), 0);
    // The two outputs are compared frame by frame at the same index, which means nothing unless
    // both are delayed equally.
    if (reference->latency() != effect->latency())
        throw ToolError("two instances of the plug-in module report different latencies");

    PartialOutputFile output(job.outputPath);
    SoundFileWriter writer(output.descriptor(), job.outputPath, outputFormat, channels, static_cast<int>(rate));

    ChannelBuffers main;
    ChannelBuffers dry;
    const auto primingFrames = static_cast<int64_t>(std::llround(kPrimingSeconds * rate));
    // Both instances get the same silence, so they start the file in matching states. These frames
    // are not counted as fed, so what is still delayed inside the module falls before frame 0 and
    // is dropped below.
    prime(*effect, main, primingFrames);
    prime(*reference, dry, primingFrames);

    ProcessReport report;
    report.inputPath = job.inputPath;
    report.outputPath = job.outputPath;
    report.sampleRate = rate;
    report.channels = channels;
    report.monoModule = channels == 1;
    report.latencySamples = latency;

    PlotData plot(reader->frames(), rate);
    SignalStats inputStats;
    SignalStats outputStats;
    GainChangeAnalyser gainChange(std::max<int64_t>(1, std::llround(kGainWindowSeconds * rate)));
    // This must equal the analyser's window, because each value it gives is spread over this many
    // plot frames: at 48000 Hz a window starting at 96 fills frames 96 to 143.
    const int64_t gainWindow = std::max<int64_t>(1, std::llround(kGainWindowSeconds * rate));
    const auto addGainWindow = [&](double decibels, int64_t start) {
        for (int64_t f = start; f < start + gainWindow; ++f)
            plot.gainChange.add(f, decibels);
    };

    std::vector<float> interleavedIn(static_cast<std::size_t>(kBlockFrames * channels));
    std::vector<float> interleavedOut(static_cast<std::size_t>(kBlockFrames * channels));
    std::chrono::steady_clock::duration pluginTime{};

    int64_t framesRead = 0;    // input frames taken from the file
    int64_t framesFed = 0;     // frames handed to the module, file and flush
    int64_t framesWritten = 0; // output frames written, after the latency
    bool inputEnded = false;
    // Runs until the file has ended and the latency has been flushed. With 1000 frames and a
    // latency of 100, blocks of 512 and 488 write 412 and 488 frames, then 100 frames of silence
    // bring out the last 100, giving 1000 in all.
    while (!inputEnded || framesFed < framesRead + latency) {
        int64_t count = 0;
        if (!inputEnded) {
            count = reader->read(interleavedIn.data(), kBlockFrames);
            if (count == 0)
                inputEnded = true;
        }
        if (count > 0) {
            for (int64_t i = 0; i < count; ++i) {
                for (int c = 0; c < channels; ++c) {
                    const float sample = interleavedIn[static_cast<std::size_t>(i * channels + c)];
                    main.input[c][static_cast<std::size_t>(i)] = sample;
                    inputStats.add(sample);
                    plot.input.add(framesRead + i, sample);
                }
            }
            framesRead += count;
        } else {
            // With no latency, the read that finds the end of the file leaves nothing to flush.
            if (framesFed >= framesRead + latency)
                break;
            // The tail: silence pushes the last latency samples out of the module.
            count = std::min<int64_t>(kBlockFrames, framesRead + latency - framesFed);
            for (int c = 0; c < channels; ++c)
                std::fill(main.input[c].begin(), main.input[c].begin() + count, 0.0f);
        }
        // The reference gets its own copy, taken before the effect runs, because the process call
        // receives writable input pointers.
        for (int c = 0; c < channels; ++c)
            std::copy(main.input[c].begin(), main.input[c].begin() + count, dry.input[c].begin());

        // Only the effect is timed; the reference serves the measurement and would distort the
        // speed figure.
        const auto started = std::chrono::steady_clock::now();
        effect->process(main.inputPointers, main.outputPointers, static_cast<int32_t>(count));
        pluginTime += std::chrono::steady_clock::now() - started;
        reference->process(dry.inputPointers, dry.outputPointers, static_cast<int32_t>(count));

        // Output frame k of the module belongs to input frame k - latency.
        int64_t written = 0;
        for (int64_t i = 0; i < count; ++i) {
            // With a latency of 100, the first 100 output frames have negative targets and are
            // skipped, and output frame 100 becomes frame 0 of the file.
            const int64_t target = framesFed + i - latency;
            if (target < 0 || target >= framesRead)
                continue;
            // The squares are summed over the channels, so a stereo frame yields one gain figure,
            // not one for each side.
            double processedSquares = 0.0;
            double referenceSquares = 0.0;
            for (int c = 0; c < channels; ++c) {
                const float sample = main.output[c][static_cast<std::size_t>(i)];
                const float referenceSample = dry.output[c][static_cast<std::size_t>(i)];
                interleavedOut[static_cast<std::size_t>(written * channels + c)] = sample;
                outputStats.add(sample);
                plot.output.add(target, sample);
                processedSquares += static_cast<double>(sample) * sample;
                referenceSquares += static_cast<double>(referenceSample) * referenceSample;
            }
            double decibels = 0.0;
            int64_t windowStart = 0;
            if (gainChange.addFrame(processedSquares, referenceSquares, decibels, windowStart))
                addGainWindow(decibels, windowStart);
            ++written;
        }
        // The count can be zero: with a latency above 512 frames, the first block holds only
        // delayed priming output.
        writer.write(interleavedOut.data(), written);
        framesWritten += written;
        framesFed += count;
        if (progress)
            progress(framesRead);
    }
    // The frames left after the last full window may still yield a value, so the analyser is asked
    // once more before its extremes are read.
    double decibels = 0.0;
    int64_t windowStart = 0;
    if (gainChange.finish(decibels, windowStart))
        addGainWindow(decibels, windowStart);
    writer.close();

    report.frames = framesWritten;
    // The promised count is never reported below what was read: a file that promises 1000 frames
    // and gives 900 reports 1000, and one that gives 1100 reports 1100.
    report.promisedFrames = std::max(reader->promisedFrames(), framesRead);
    report.inputPeak = inputStats.peakDecibels();
    report.inputRms = inputStats.rmsDecibels();
    report.outputPeak = outputStats.peakDecibels();
    report.outputRms = outputStats.rmsDecibels();
    report.largestBoost = gainChange.largestBoost();
    report.largestCut = gainChange.largestCut();
    const double seconds = std::chrono::duration<double>(pluginTime).count();
    // Seconds of audio per second of plug-in time: 10 s of audio processed in 0.05 s gives 200. It
    // is 0 when the clock measured no time.
    report.realTimeFactor = seconds > 0.0 ? (static_cast<double>(framesRead) / rate) / seconds : 0.0;
    // Values are read back from the effect, so the report and the plot's subtitle show what the
    // module held and not what was asked for.
    report.parameters = reportParameters(*effect);
    report.dither = ditherEnabled(*effect);

    // The plot is written in full before either file is committed, so a failure in drawing it
    // throws while the audio is still uncommitted.
    std::unique_ptr<PartialOutputFile> plotFile;
    if (!job.plotPath.empty()) {
        plotFile = std::make_unique<PartialOutputFile>(job.plotPath);
        plot.title = std::filesystem::path(job.inputPath).filename().string() + "  \u2192  " +
                     std::filesystem::path(job.outputPath).filename().string();
        plot.subtitle = settingsSummary(report.parameters, report.dither);
        writePlot(plot, *plotFile, job.plotPath);
        report.plotPath = job.plotPath;
    }
    output.commit();
    if (plotFile)
        plotFile->commit();
    return report;
}

ProcessReport processFile(const ProcessJob& job)
{
    // The set is declared before the processor so that it outlives it, since the processor's
    // instances use a mutex inside the loaded module.
    EffectModuleSet modules(job.modulePath);
    FileProcessor processor(job, modules);
    ProgressBar bar(wantsProgressBar(processor.promisedSeconds(), job.quiet), processor.promisedFrames());
    return processor.run([&bar](int64_t framesRead) { bar.update(framesRead); });
}

} // namespace edgeform_tool
