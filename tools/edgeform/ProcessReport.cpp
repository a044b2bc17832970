/*
 * Turns a ProcessReport into text: a block or a single line for a person, or a JSON object spread
 * over lines or kept on one. Both JSON reports pass through jsonMembers(), which encodes the
 * values, and jsonObject(), which joins them, so a member added there shows in both; failures use
 * only the joining step. Levels that are not finite become -inf in text and null in JSON.
 */
#include "tools/edgeform/ProcessReport.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace edgeform_tool {
namespace {

// `format` must hold exactly one conversion for a double. Results over 63 characters are cut, so
// names and paths are joined as strings instead.
std::string formatted(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

std::string levelText(double decibels)
{
    // Width 6 matches the six characters of "  -inf", so levels line up: -12.3 becomes " -12.3
    // dBFS".
    return std::isfinite(decibels) ? formatted("%6.1f dBFS", decibels) : std::string("  -inf dBFS");
}

std::string jsonNumber(double value)
{
    // JSON has no way to write infinity or NaN as a number.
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
    // Stays 0 for an unset sample rate, which would otherwise divide by zero.
    const double seconds = report.sampleRate > 0.0 ? static_cast<double>(report.frames) / report.sampleRate : 0.0;
    std::string text;
    text += "input:        " + report.inputPath + "\n";
    text += "output:       " + report.outputPath + "\n";
    text += "audio:        " + std::to_string(report.channels) + (report.channels == 1 ? " channel, " : " channels, ") +
            formatted("%.0f Hz, ", report.sampleRate) + formatted("%.3f s", seconds) +
            (report.monoModule ? " (mono module)" : " (stereo module)") + "\n";
    // One space short of the other labels, because each parameter brings its own leading space.
    text += "settings:    ";
    for (const ReportedParameter& parameter : report.parameters)
        text += " " + parameter.name + "=" + parameter.display;
    text += report.dither ? ", dither on\n" : ", dither off\n";
    text += "input level:  peak " + levelText(report.inputPeak) + ", RMS " + levelText(report.inputRms) + "\n";
    text += "output level: peak " + levelText(report.outputPeak) + ", RMS " + levelText(report.outputRms) + "\n";
    text += "gain change:  largest boost " + formatted("%+.2f dB", report.largestBoost) + ", largest cut " +
            formatted("%.2f dB", report.largestCut) + "\n";
    // 64 samples at 48000 Hz read as 1.33 ms; without a sample rate the milliseconds are left out.
    text += "latency:      " + std::to_string(report.latencySamples) + " samples compensated" +
            (report.sampleRate > 0.0 ? formatted(" (%.2f ms)", 1000.0 * report.latencySamples / report.sampleRate)
                                     : std::string()) +
            "\n";
    text += "speed:        " + formatted("%.1f x real time", report.realTimeFactor) + " (inside the plug-in)\n";
    if (!report.plotPath.empty())
        text += "plot:         " + report.plotPath + "\n";
    return text;
}

namespace {

/// The report's JSON members in order, values already encoded; the parameters are one
/// member whose value is an object.
std::vector<std::pair<std::string, std::string>> jsonMembers(const ProcessReport& report, const char* indent)
{
    std::string parameters = "{";
    for (std::size_t i = 0; i < report.parameters.size(); ++i) {
        // The four-space margin sits one level deeper than the two-space `indent` that
        // formatJsonReport() passes; with an empty indent one space stands in for the line break.
        parameters += (i == 0 ? "" : ",") + std::string(indent[0] != 0 ? "\n    " : " ") +
                      jsonString(report.parameters[i].name) + ": " + jsonString(report.parameters[i].display);
    }
    // No parameters still give a valid object, {}.
    parameters += report.parameters.empty() ? "}" : std::string(indent[0] != 0 ? "\n  }" : " }");
    // Only encoded text may go in here, since jsonObject() escapes the names but copies the values
    // as they are.
    return {
        {"input", jsonString(report.inputPath)},
        {"output", jsonString(report.outputPath)},
        {"plot", report.plotPath.empty() ? std::string("null") : jsonString(report.plotPath)},
        {"sample_rate", formatted("%.0f", report.sampleRate)},
        {"channels", std::to_string(report.channels)},
        {"frames", std::to_string(report.frames)},
        {"module", report.monoModule ? "\"mono\"" : "\"stereo\""},
        {"dither", report.dither ? "true" : "false"},
        {"parameters", parameters},
        {"input_peak_dbfs", jsonNumber(report.inputPeak)},
        {"input_rms_dbfs", jsonNumber(report.inputRms)},
        {"output_peak_dbfs", jsonNumber(report.outputPeak)},
        {"output_rms_dbfs", jsonNumber(report.outputRms)},
        {"largest_boost_db", jsonNumber(report.largestBoost)},
        {"largest_cut_db", jsonNumber(report.largestCut)},
        {"latency_samples", std::to_string(report.latencySamples)},
        {"real_time_factor", jsonNumber(report.realTimeFactor)},
    };
}

/// An object of `members`: one member a line after `indent`, or all on one line.
std::string jsonObject(const std::vector<std::pair<std::string, std::string>>& members, const char* indent)
{
    // The indent alone selects the layout: when it is empty, two members give {"a": 1, "b": 2}.
    const bool lines = indent[0] != 0;
    std::string json = lines ? "{\n" : "{";
    for (std::size_t i = 0; i < members.size(); ++i) {
        json += (i == 0  ? ""
                 : lines ? ",\n"
                         : ", ") +
                std::string(indent) + jsonString(members[i].first) + ": " + members[i].second;
    }
    return json + (lines ? "\n}\n" : "}\n");
}

} // namespace

std::string formatJsonReport(const ProcessReport& report)
{
    // jsonMembers() and jsonObject() must get the same indent, or the nested object and the outer
    // one would be laid out differently.
    return jsonObject(jsonMembers(report, "  "), "  ");
}

std::string formatJsonLine(const ProcessReport& report)
{
    // No line breaks come from the layout, and jsonString() escapes those inside paths, so each
    // report stays on one line.
    return jsonObject(jsonMembers(report, ""), "");
}

std::string formatJsonFailure(const std::string& inputPath, const std::string& outputPath, const std::string& error)
{
    // "error" does not occur among the report members, so its presence tells a failed file from a
    // processed one.
    return jsonObject(
        {{"input", jsonString(inputPath)}, {"output", jsonString(outputPath)}, {"error", jsonString(error)}}, "");
}

std::string formatTextLine(const ProcessReport& report)
{
    const double seconds = report.sampleRate > 0.0 ? static_cast<double>(report.frames) / report.sampleRate : 0.0;
    // Like levelText() but without padding, which would leave gaps in the middle of the line.
    const auto level = [](double decibels) {
        return std::isfinite(decibels) ? formatted("%.1f", decibels) : std::string("-inf");
    };
    return report.inputPath + " -> " + report.outputPath + ": " + std::to_string(report.channels) + " ch, " +
           formatted("%.0f Hz, ", report.sampleRate) + formatted("%.3f s", seconds) + ", peak " +
           level(report.inputPeak) + " -> " + level(report.outputPeak) + " dBFS, RMS " + level(report.inputRms) +
           " -> " + level(report.outputRms) + " dBFS, gain change " + formatted("%+.2f", report.largestBoost) + " / " +
           formatted("%.2f dB", report.largestCut) + ", " + formatted("%.1f x real time", report.realTimeFactor) + "\n";
}

} // namespace edgeform_tool
