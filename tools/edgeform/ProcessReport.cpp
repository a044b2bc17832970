#include "tools/edgeform/ProcessReport.h"

#include <cmath>
#include <cstdio>

namespace edgeform_tool {
namespace {

std::string formatted(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

std::string levelText(double decibels)
{
    return std::isfinite(decibels) ? formatted("%6.1f dBFS", decibels) : std::string("  -inf dBFS");
}

std::string jsonNumber(double value)
{
    return std::isfinite(value) ? formatted("%.3f", value) : std::string("null");
}

std::string jsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\n': quoted += "\\n"; break;
        case '\t': quoted += "\\t"; break;
        case '\r': quoted += "\\r"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                quoted += escape;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

} // namespace

std::string shortInputWarning(const ProcessReport& report)
{
    if (report.promisedFrames <= report.frames)
        return {};
    const std::string held = std::to_string(report.frames);
    return "warning: " + report.inputPath + " holds fewer frames than its header promises (" +
           std::to_string(report.promisedFrames) + "); processed the " + held + " frames read";
}

std::string formatTextReport(const ProcessReport& report)
{
    const double seconds = report.sampleRate > 0.0 ? static_cast<double>(report.frames) / report.sampleRate : 0.0;
    std::string text;
    text += "input:        " + report.inputPath + "\n";
    text += "output:       " + report.outputPath + "\n";
    text += "audio:        " + std::to_string(report.channels) + (report.channels == 1 ? " channel, " : " channels, ") +
            formatted("%.0f Hz, ", report.sampleRate) + formatted("%.3f s", seconds) +
            (report.monoModule ? " (mono module)" : " (stereo module)") + "\n";
    text += "settings:    ";
    for (const ReportedParameter& parameter : report.parameters)
        text += " " + parameter.name + "=" + parameter.display;
    text += report.dither ? ", dither on\n" : ", dither off\n";
    text += "input level:  peak " + levelText(report.inputPeak) + ", RMS " + levelText(report.inputRms) + "\n";
    text += "output level: peak " + levelText(report.outputPeak) + ", RMS " + levelText(report.outputRms) + "\n";
    text += "gain change:  largest boost " + formatted("%+.2f dB", report.largestBoost) + ", largest cut " +
            formatted("%.2f dB", report.largestCut) + "\n";
    text += "latency:      " + std::to_string(report.latencySamples) + " samples compensated" +
            (report.sampleRate > 0.0 ? formatted(" (%.2f ms)", 1000.0 * report.latencySamples / report.sampleRate)
                                     : std::string()) +
            "\n";
    text += "speed:        " + formatted("%.1f x real time", report.realTimeFactor) + " (inside the plug-in)\n";
    if (!report.plotPath.empty())
        text += "plot:         " + report.plotPath + "\n";
    return text;
}

std::string formatJsonReport(const ProcessReport& report)
{
    std::string json = "{\n";
    json += "  \"input\": " + jsonString(report.inputPath) + ",\n";
    json += "  \"output\": " + jsonString(report.outputPath) + ",\n";
    json += "  \"plot\": " + (report.plotPath.empty() ? std::string("null") : jsonString(report.plotPath)) + ",\n";
    json += "  \"sample_rate\": " + formatted("%.0f", report.sampleRate) + ",\n";
    json += "  \"channels\": " + std::to_string(report.channels) + ",\n";
    json += "  \"frames\": " + std::to_string(report.frames) + ",\n";
    json += std::string("  \"module\": ") + (report.monoModule ? "\"mono\"" : "\"stereo\"") + ",\n";
    json += std::string("  \"dither\": ") + (report.dither ? "true" : "false") + ",\n";
    json += "  \"parameters\": {";
    for (std::size_t i = 0; i < report.parameters.size(); ++i) {
        json += (i == 0 ? "\n    " : ",\n    ") + jsonString(report.parameters[i].name) + ": " +
                jsonString(report.parameters[i].display);
    }
    json += report.parameters.empty() ? "},\n" : "\n  },\n";
    json += "  \"input_peak_dbfs\": " + jsonNumber(report.inputPeak) + ",\n";
    json += "  \"input_rms_dbfs\": " + jsonNumber(report.inputRms) + ",\n";
    json += "  \"output_peak_dbfs\": " + jsonNumber(report.outputPeak) + ",\n";
    json += "  \"output_rms_dbfs\": " + jsonNumber(report.outputRms) + ",\n";
    json += "  \"largest_boost_db\": " + jsonNumber(report.largestBoost) + ",\n";
    json += "  \"largest_cut_db\": " + jsonNumber(report.largestCut) + ",\n";
    json += "  \"latency_samples\": " + std::to_string(report.latencySamples) + ",\n";
    json += "  \"real_time_factor\": " + jsonNumber(report.realTimeFactor) + "\n";
    json += "}\n";
    return json;
}

} // namespace edgeform_tool
