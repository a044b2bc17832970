#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace edgeform_tool {

/// One parameter as the module shows it after the run: name and display text with its
/// unit label ("-30.0 dB").
struct ReportedParameter {
    std::string name;
    std::string display;
};

/// What one processing run measured. Levels are dBFS and may be minus infinity
/// (silence); gain changes are dB.
struct ProcessReport {
    std::string inputPath;
    std::string outputPath;
    std::string plotPath;    ///< empty when no plot was drawn
    double sampleRate = 0.0; ///< Hz
    int channels = 0;
    int64_t frames = 0;         ///< per channel, input and output alike
    int64_t promisedFrames = 0; ///< per channel, as the input's header promised; >= frames
    bool monoModule = false;    ///< ran through the one-channel module
    bool dither = false;        ///< the module's dither was on
    double inputPeak = 0.0;
    double inputRms = 0.0;
    double outputPeak = 0.0;
    double outputRms = 0.0;
    double largestBoost = 0.0;   ///< >= 0
    double largestCut = 0.0;     ///< <= 0
    int32_t latencySamples = 0;  ///< the module's reported latency, removed from the output
    double realTimeFactor = 0.0; ///< seconds of audio per second spent inside the plug-in
    std::vector<ReportedParameter> parameters;
};

/// The warning for an input that held fewer frames than its header promised, naming
/// both counts ("warning: ..." without the program name); empty when it held them all.
/// Pure.
std::string shortInputWarning(const ProcessReport& report);

/// The report as lines of text for a person. Pure.
std::string formatTextReport(const ProcessReport& report);

/// The same report as one JSON object (with a trailing newline); minus-infinite levels
/// are null. Pure.
std::string formatJsonReport(const ProcessReport& report);

/// One file of a batch: the report as one line of text, or the same members as
/// formatJsonReport as a JSON object on one line (each with a trailing newline). Pure.
std::string formatTextLine(const ProcessReport& report);
std::string formatJsonLine(const ProcessReport& report);

/// One file of a batch that failed, as a JSON object on one line: its input, the output
/// it would have written and the error text. Pure.
std::string formatJsonFailure(const std::string& inputPath, const std::string& outputPath, const std::string& error);

} // namespace edgeform_tool
