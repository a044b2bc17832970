// The batch tool's pure parts: command line, parameter values in their units, the
// gain-change measurement, header frame counts and the demo's drum loop.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "CommonPluginCode/ParameterCurves.h"
#include "effect/EdgeformParameters.h"
#include "tools/edgeform/CommandLine.h"
#include "tools/edgeform/DrumLoop.h"
#include "tools/edgeform/GainChangeAnalyser.h"
#include "tools/edgeform/HeaderFrameCount.h"
#include "tools/edgeform/ParameterValueParser.h"
#include "tools/edgeform/ToolError.h"

namespace {

using namespace edgeform_tool;

TEST(CommandLineTest, ReadsProcessWithOptionsInAnyPosition)
{
    // --set comes once with a separate value and once joined by '='. The settings must return in
    // the order given and as raw text, since splitting and parsing them are separate steps.
    const ToolOptions options =
        parseCommandLine({"--set", "Ratio=+0.6", "process", "in.wav", "--dither", "out.wav", "--set=Rise Time=2 ms",
                          "--report", "json", "--format=float32", "--plot", "p.png", "--quiet", "--module", "m.so"});
    EXPECT_EQ(options.command, Command::Process);
    EXPECT_EQ(options.inputPath, "in.wav");
    EXPECT_EQ(options.outputPath, "out.wav");
    EXPECT_EQ(options.settings, (std::vector<std::string>{"Ratio=+0.6", "Rise Time=2 ms"}));
    EXPECT_TRUE(options.dither);
    EXPECT_TRUE(options.quiet);
    EXPECT_EQ(options.report, ReportStyle::Json);
    EXPECT_EQ(options.format, OutputFormat::Float32);
    EXPECT_EQ(options.plotPath, "p.png");
    EXPECT_EQ(options.modulePath, "m.so");
}

TEST(CommandLineTest, DoubleDashEndsTheOptions)
{
    // After the first -- a leading dash no longer makes an option, while --quiet before it still
    // counts.
    const ToolOptions options = parseCommandLine({"process", "--quiet", "--", "-in.wav", "--dither"});
    EXPECT_EQ(options.inputPath, "-in.wav");
    EXPECT_EQ(options.outputPath, "--dither");
    EXPECT_TRUE(options.quiet);
    EXPECT_FALSE(options.dither);
    EXPECT_EQ(parseCommandLine({"process", "in.wav", "--", "--"}).outputPath, "--");
    // Here --quiet is a third file name, one more than process accepts without an output folder.
    EXPECT_THROW(parseCommandLine({"process", "--", "in.wav", "out.wav", "--quiet"}), UsageError);
}

TEST(CommandLineTest, ReadsManyInputsWithAnOutputFolder)
{
    // The option arrives after a.wav and b.wav, so whether b.wav is an input or the output cannot
    // be settled until the whole line has been read.
    const ToolOptions options =
        parseCommandLine({"process", "a.wav", "--jobs", "3", "b.wav", "--out-dir=out", "c.wav"});
    EXPECT_EQ(options.command, Command::Process);
    EXPECT_EQ(options.inputPaths, (std::vector<std::string>{"a.wav", "b.wav", "c.wav"}));
    EXPECT_EQ(options.outputFolder, "out");
    EXPECT_EQ(options.jobs, 3);
    EXPECT_EQ(parseCommandLine({"process", "a.wav", "--out-dir", "out"}).inputPaths.size(), 1u);
    // 0 stands for a job count that was not given. It cannot be confused with a typed value, since
    // --jobs 0 is refused.
    EXPECT_EQ(parseCommandLine({"process", "a.wav", "--out-dir", "out"}).jobs, 0);
    // Without --out-dir the second file is still the output.
    const ToolOptions single = parseCommandLine({"process", "a.wav", "b.wav"});
    EXPECT_EQ(single.outputPath, "b.wav");
    EXPECT_TRUE(single.inputPaths.empty());
}

TEST(CommandLineTest, DemoFolderDefaultsAndListParamsNeedsNoFiles)
{
    EXPECT_EQ(parseCommandLine({"demo"}).demoFolder, "edgeform-demo");
    EXPECT_EQ(parseCommandLine({"demo", "out"}).demoFolder, "out");
    EXPECT_EQ(parseCommandLine({"--list-params"}).command, Command::ListParams);
}

TEST(CommandLineTest, RefusesMalformedCommandLines)
{
    // A flag such as --dither takes no value, and a plot cannot be combined with an output folder.
    // The job count 4x has text left over and the last one does not fit an integer; both must end
    // in UsageError, not in an exception from the number conversion.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"convert", "a", "b"},
        {"process", "in.wav"},
        {"process", "a", "b", "c"},
        {"process", "a", "b", "--set"},
        {"process", "a", "b", "--format", "mp3"},
        {"process", "a", "b", "--report", "xml"},
        {"process", "a", "b", "--dither=yes"},
        {"process", "a", "b", "--volume", "3"},
        {"demo", "a", "b"},
        {"--list-params", "in.wav"},
        {"process", "--out-dir", "out"},
        {"process", "a", "--out-dir="},
        {"process", "a", "--out-dir", "out", "--plot", "p.png"},
        {"process", "a", "--out-dir", "out", "--jobs", "0"},
        {"process", "a", "--out-dir", "out", "--jobs", "-2"},
        {"process", "a", "--out-dir", "out", "--jobs", "4x"},
        {"process", "a", "--out-dir", "out", "--jobs", "99999999999999999999"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        std::string joined;
        for (const std::string& word : arguments)
            joined += word + " ";
        EXPECT_THROW(parseCommandLine(arguments), UsageError) << joined;
    }
}

const corvel::ParameterDescriptor& descriptor(edgeform::EdgeformParameter index)
{
    return edgeform::kEdgeformParameters[index];
}

TEST(ParameterValueParserTest, ReadsValuesInTheirUnits)
{
    // The expected numbers are the value's place in its range. Ratio runs from -1 to +1, so +0.6
    // gives 1.6 / 2 = 0.8; Threshold from -80 to 0 dB, so -30 gives 50 / 80 = 0.625; Gain from -24
    // to +24 dB, so +6 gives 30 / 48 = 0.625.
    struct Case {
        edgeform::EdgeformParameter parameter;
        const char* text;
        float normalised;
    };
    const Case cases[] = {
        {edgeform::kRatio, "+0.6", 0.8f},
        {edgeform::kRatio, "-1", 0.0f},
        {edgeform::kThreshold, "-30 dB", 0.625f},
        {edgeform::kThreshold, "-30dB", 0.625f},
        {edgeform::kThreshold, "30 db", 0.625f}, // a range topping out at 0 dB reads a cut
        {edgeform::kGain, "+6 dB", 0.625f},
        {edgeform::kGain, "  -24 dB ", 0.0f},
        {edgeform::kOverdrive, "25 %", 0.25f},
        {edgeform::kOverdrive, "25", 0.25f},
        {edgeform::kIn, "In", 1.0f},
        {edgeform::kIn, "out", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(parseParameterValue(descriptor(c.parameter), c.text), c.normalised, 1e-6) << c.text;
}

TEST(ParameterValueParserTest, LogarithmicValuesRoundTripThroughTheCurve)
{
    // The result is turned back into milliseconds with the plug-in's own curve, so the parser must
    // stay the inverse of that curve.
    const corvel::ParameterDescriptor& rise = descriptor(edgeform::kRiseTime);
    const float v = parseParameterValue(rise, "2 ms");
    EXPECT_NEAR(corvel::toRealValue(v, rise.minValue, rise.maxValue, rise.curve, true, 0.5f), 2.0, 1e-4);
}

TEST(ParameterValueParserTest, RefusesTextThatIsNotAValueOfTheParameter)
{
    struct Case {
        edgeform::EdgeformParameter parameter;
        const char* text;
    };
    // Values outside the range are refused, not clamped, and units are not converted, so 2 s is
    // not read as 2000 ms. NaN needs care: comparing it with either limit is false, so a plain
    // below-or-above test would let it through.
    const Case cases[] = {
        {edgeform::kRatio, "abc"},        {edgeform::kRatio, ""},           {edgeform::kRatio, "0.5 dB"},
        {edgeform::kRatio, "1.5"},        {edgeform::kThreshold, "-30 ms"}, {edgeform::kThreshold, "-90 dB"},
        {edgeform::kGain, "+30 dB"},      {edgeform::kGain, "nan"},         {edgeform::kRiseTime, "2 s"},
        {edgeform::kRiseTime, "0.01 ms"}, {edgeform::kIn, "maybe"},         {edgeform::kIn, "1"},
    };
    for (const Case& c : cases)
        EXPECT_THROW(parseParameterValue(descriptor(c.parameter), c.text), ToolError) << c.text;
}

TEST(ParameterValueParserTest, SplitsAssignmentsAndMatchesNamesWithoutCase)
{
    const ParameterAssignment assignment = splitAssignment(" Rise Time = 2 ms ");
    EXPECT_EQ(assignment.name, "Rise Time");
    EXPECT_EQ(assignment.valueText, "2 ms");
    EXPECT_TRUE(sameParameterName("rise time", "Rise Time"));
    EXPECT_FALSE(sameParameterName("RiseTime", "Rise Time"));
    for (const char* bad : {"Ratio", "=0.5", "Ratio="})
        EXPECT_THROW(splitAssignment(bad), ToolError) << bad;
}

/// Feeds frames whose processed level is `gain` times the reference's.
void feed(GainChangeAnalyser& analyser, int frames, double referenceSquares, double gain, std::vector<double>& seen)
{
    double decibels = 0.0;
    int64_t start = 0;
    for (int i = 0; i < frames; ++i) {
        // The analyser takes squared levels, so the gain is squared too: a gain of 2 gives 4 times
        // the energy, and 10 log10(4) = 6.02 dB. addFrame answers true when a frame completes a
        // measured window, so seen gets one entry per such window.
        if (analyser.addFrame(referenceSquares * gain * gain, referenceSquares, decibels, start))
            seen.push_back(decibels);
    }
}

TEST(GainChangeAnalyserTest, MeasuresBoostAndCutPerWindowAndSkipsSilence)
{
    GainChangeAnalyser analyser(48);
    std::vector<double> seen;
    feed(analyser, 48, 0.01, 2.0, seen);    // +6.02 dB
    feed(analyser, 48, 1e-12, 100.0, seen); // below the floor: no measurement
    feed(analyser, 48, 0.01, 0.5, seen);    // -6.02 dB
    feed(analyser, 20, 0.01, 1.0, seen);    // partial window, measured at the end
    double decibels = 0.0;
    int64_t start = 0;
    ASSERT_TRUE(analyser.finish(decibels, start));
    // The start counts the silent frames as well: 3 * 48 = 144.
    EXPECT_EQ(start, 144);
    EXPECT_NEAR(decibels, 0.0, 1e-9);
    // The quiet stretch gives no entry; if it were measured, its gain of 100 would make the
    // largest boost 40 dB.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(analyser.largestBoost(), 6.0206, 1e-3);
    EXPECT_NEAR(analyser.largestCut(), -6.0206, 1e-3);
}

/// Byte strings for container headers: tags, and words in either byte order.
std::string tag(const char* text)
{
    // The length is fixed, so text must have at least four characters; the space in "fmt " counts
    // as one.
    return std::string(text, 4);
}
std::string word(uint32_t value, int bytes, bool bigEndian)
{
    std::string out;
    // Byte i is taken from the top when bigEndian, else from the bottom: 0x0102 in two bytes comes
    // out as 01 02 or as 02 01.
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * (bigEndian ? bytes - 1 - i : i))) & 0xFF);
    return out;
}
std::string le(uint32_t value, int bytes = 4)
{
    return word(value, bytes, false);
}
std::string be(uint32_t value, int bytes = 4)
{
    return word(value, bytes, true);
}

/// A stereo 16-bit WAV header (block align 4) whose data chunk states `dataBytes`,
/// with `before` placed between the format and the data chunk; no audio follows.
std::string wavHeader(uint32_t dataBytes, const std::string& before = "")
{
    // PCM, 2 channels, 48000 Hz, 48000 * 4 = 192000 bytes a second, 4 bytes a frame, 16 bits: 16
    // bytes in all, the chunk size stated below.
    const std::string format = le(1, 2) + le(2, 2) + le(48000) + le(192000) + le(4, 2) + le(16, 2);
    // The RIFF size is left at 0, so the reader must find its way by the chunk sizes and not by
    // this total.
    return tag("RIFF") + le(0) + tag("WAVE") + tag("fmt ") + le(16) + format + before + tag("data") + le(dataBytes);
}

TEST(HeaderFrameCountTest, ReadsThePromiseOfWavAndAiffHeaders)
{
    // Channels, frame count, bits per sample and a ten-byte sample rate left at zero: 2 + 4 + 2 +
    // 10 = 18 bytes. AIFF states its frames directly, so the answer needs no sound chunk.
    const std::string aiffCommon = be(2, 2) + be(96000) + be(16, 2) + std::string(10, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        int64_t frames;
    };
    // WAV frames are data bytes over the block align: 192000 / 4 = 48000. The LIST chunk has 3
    // bytes and a padding byte that its size leaves out; a reader skipping just 3 would miss the
    // data chunk. -1 means no usable count. The cut header ends 10 bytes into the 16 of the
    // format.
    const Case cases[] = {
        {"wav", wavHeader(192000), 48000},
        {"wav, odd chunk padded before the data", wavHeader(4000, tag("LIST") + le(3) + "abc" + '\0'), 1000},
        {"aiff", tag("FORM") + be(0) + tag("AIFF") + tag("COMM") + be(18) + aiffCommon, 96000},
        {"aiff-c after another chunk",
         tag("FORM") + be(0) + tag("AIFC") + tag("FVER") + be(4) + be(0) + tag("COMM") + be(18) + aiffCommon, 96000},
        {"streamed wav, unknown length", wavHeader(0xFFFFFFFFu), -1},
        {"wav with an empty data chunk", wavHeader(0), -1},
        {"wav cut inside the format chunk", wavHeader(192000).substr(0, 30), -1},
        {"wav without a format chunk", tag("RIFF") + le(0) + tag("WAVE") + tag("data") + le(400), -1},
        {"neither container", "fLaC" + std::string(40, '\0'), -1},
        {"empty", "", -1},
    };
    for (const Case& c : cases) {
        std::istringstream stream(c.bytes);
        EXPECT_EQ(framesPromisedByHeader(stream), c.frames) << c.name;
    }
}

TEST(DrumLoopTest, IsRepeatableAndEveryKickAndSnareIsAnAttack)
{
    const double rate = 48000.0;
    const DrumLoop loop = synthesiseDrumLoop(rate);
    // Two calls must match sample for sample, so any noise in the drums has to start from the same
    // state in each.
    const DrumLoop again = synthesiseDrumLoop(rate);
    EXPECT_EQ(loop.left, again.left);
    EXPECT_EQ(loop.right, again.right);

    const double beat = 60.0 / kDrumLoopTempo;
    EXPECT_EQ(loop.left.size(), static_cast<std::size_t>(std::llround((4 * kDrumLoopBars + 1) * beat * rate)));
    float peak = 0.0f;
    for (std::size_t i = 0; i < loop.left.size(); ++i)
        peak = std::max({peak, std::fabs(loop.left[i]), std::fabs(loop.right[i])});
    EXPECT_NEAR(peak, 0.7071f, 1e-3f);

    // Level in the 5 ms after a hit against the 5 ms before it.
    const auto window = static_cast<int64_t>(0.005 * rate);
    // The start is clamped to 0, so the stretch before a hit at frame 0 is empty and its peak is
    // 0. The end is not clamped: a hit must lie at least 240 frames before the end of the loop.
    const auto peakIn = [&](int64_t from, int64_t to) {
        float p = 0.0f;
        for (int64_t i = std::max<int64_t>(from, 0); i < to; ++i)
            p = std::max(p, std::fabs(loop.left[static_cast<std::size_t>(i)]));
        return p;
    };
    int attacks = 0;
    for (const DrumHit& hit : loop.hits) {
        if (hit.voice == DrumVoice::HiHat)
            continue;
        ++attacks;
        EXPECT_GT(peakIn(hit.frame, hit.frame + window), 2.0f * peakIn(hit.frame - window, hit.frame))
            << "hit at frame " << hit.frame;
    }
    // The count also keeps the test from passing when the loop lists no hits.
    EXPECT_EQ(attacks, 4 * kDrumLoopBars);
}

} // namespace
