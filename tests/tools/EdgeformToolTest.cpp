// The built edgeform executable end to end: it loads the built module like a host, and
// its output files, reports and refusals are checked on small generated files.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "AudioFiles.h"
#include "CommonPluginCode/ParameterCurves.h"
#include "CommonPluginCode/ParameterText.h"
#include "ToolRun.h"
#include "effect/EdgeformParameters.h"

namespace {

namespace fs = std::filesystem;
using tool_test::Clip;
using tool_test::readClip;
using tool_test::runTool;
using tool_test::toneBurst;
using tool_test::ToolResult;
using tool_test::writeClip;

// With Ratio 0 and the saturator off the engine scales by 16 * 10^(-24/20).
constexpr double kUnityScale = 1.0095317511683098;
// Both this coefficient and peakBetween are tied to 48 kHz. The value is 1/96000, about 1.04e-5
// per sample, so dcFree is only a valid reference for clips at that rate.
constexpr double kDcCoefficient = 1.0 / (2.0 * 48000.0);
constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

// Each setting is a pair of arguments, the flag and then NAME=VALUE. With these the expected
// output is simply dcFree(input) * kUnityScale, which makes every sample predictable.
const std::vector<std::string> kPlainSettings = {"--set", "Ratio=0", "--set", "Overdrive=0 %", "--set", "In=In"};

/// What the engine's DC blocker leaves of a channel: y = x - dc, then dc += y / (2 fs).
std::vector<double> dcFree(const std::vector<float>& input)
{
    // The reference is computed in double so that its own rounding stays far below the 2e-6 limit
    // it is compared against.
    std::vector<double> result(input.size());
    double dc = 0.0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        // The output uses the offset from before this sample, and the offset then moves by the
        // output, not the input. For a constant 0.5 the first result is 0.5, dc becomes 0.5/96000
        // = 5.2e-6, and the second result is 0.4999948. Swapping the two steps would shift the
        // whole reference.
        const double y = input[i] - dc;
        dc += y * kDcCoefficient;
        result[i] = y;
    }
    return result;
}

// Only the samples both vectors have are compared, and the result is 0 if either is empty. A
// difference in length does not show in the result, so lengths need a check of their own.
double largestDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::fabs(static_cast<double>(a[i]) - b[i]));
    return largest;
}

// Covers the half-open range of samples from the start time up to, but not including, the end
// time, at 48 kHz: 0.4 to 0.45 s is samples 19200 to 21599. The end is clipped to the vector, and
// a range that starts past it gives 0.
double peakBetween(const std::vector<float>& samples, double fromSeconds, double toSeconds)
{
    const auto from = static_cast<std::size_t>(fromSeconds * 48000.0);
    const auto to = std::min(samples.size(), static_cast<std::size_t>(toSeconds * 48000.0));
    double peak = 0.0;
    for (std::size_t i = from; i < to; ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(samples[i])));
    return peak;
}

/// What a file's first bytes say it holds: "WAV", "AIFF", "FLAC", "Ogg Vorbis",
/// "Ogg Opus", "MP3" (MPEG Layer III frames, after an ID3 tag if there is one), or "".
/// `mp3BitRateIndex` gets the first MP3 frame's bit-rate index (14: 320 kbit/s).
std::string containerOf(const std::string& path, int* mp3BitRateIndex = nullptr)
{
    // A file that cannot be opened is no special case: nothing is read, gcount is 0, head shrinks
    // to nothing and the size test below returns "".
    std::ifstream in(path, std::ios::binary);
    std::string head(4096, '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    // compare throws if the offset lies beyond the string, so this helper may only be called after
    // the size test below. The furthest use is "OpusHead" at 28, which ends at byte 36, well
    // inside the 64 bytes required.
    const auto at = [&](std::size_t offset, const char* text) {
        return head.compare(offset, std::strlen(text), text) == 0;
    };
    if (head.size() < 64)
        return "";
    if (at(0, "RIFF") && at(8, "WAVE"))
        return "WAV";
    if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC")))
        return "AIFF";
    if (at(0, "fLaC"))
        return "FLAC";
    // The first Ogg page of one stream holds the codec's header packet at byte 28.
    if (at(0, "OggS"))
        return at(28, "\x01vorbis") ? "Ogg Vorbis" : at(28, "OpusHead") ? "Ogg Opus" : "";
    std::size_t frame = 0;
    if (at(0, "ID3")) {
        // Ten bytes of tag header, then a size of 4 x 7 bits.
        frame = 10;
        // Each size byte carries seven bits, highest first, so the shifts are 21, 14, 7 and 0.
        // Size bytes 00 00 02 01 give 2 * 128 + 1 = 257, and the first frame is then expected at
        // 10 + 257 = 267.
        for (std::size_t i = 6; i < 10; ++i)
            frame += static_cast<std::size_t>(static_cast<unsigned char>(head[i]) & 0x7F) << (7 * (9 - i));
    }
    // Only the first 4096 bytes were read, so a file whose tag reaches past them is reported as
    // unknown rather than as MP3.
    if (frame + 4 > head.size())
        return "";
    // Indexes from the start of the frame, not of the file. The cast matters where char is signed:
    // 0xFF would otherwise come out as -1 and never equal the sync byte.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[frame + i]); };
    // Frame sync (11 bits), then the layer bits 01 for Layer III.
    if (byte(0) != 0xFF || (byte(1) & 0xE0) != 0xE0 || (byte(1) & 0x06) != 0x02)
        return "";
    // The index is written only once the file has proved to be MP3; on every other path the
    // caller's variable keeps its old value. It is the upper half of the third frame byte, so 0xE4
    // gives 14.
    if (mp3BitRateIndex != nullptr)
        *mp3BitRateIndex = byte(2) >> 4;
    return "MP3";
}

// Gives each test a fresh temporary folder that also serves as the tool's working folder. Tests
// can therefore pass bare names such as "in.wav" to the tool and look at the same files through
// file(). Nothing carries over from one test to the next, but several runs inside one test do
// share the folder.
class EdgeformToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and
        // folder can only be set after the call. If the call fails, the assertion ends SetUp and
        // gtest skips the test body.
        char pattern[] = "/tmp/edgeform-tool-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not turn a passed test into a failed one.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // The name may lead into a subfolder, as in "kept/old.wav" or "demo/drums-dry.wav".
    std::string file(const std::string& name) const { return (folder / name).string(); }

    /// Writes `clip` as name and processes it into "out.wav" (float) with `options`.
    ToolResult process(const Clip& clip, const std::vector<std::string>& options, const std::string& name = "in.wav")
    {
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so do
        // not compile in a function that returns a ToolResult.
        EXPECT_TRUE(writeClip(file(name), clip, kFloatWav));
        // Float output keeps the small differences the tests measure; one 16-bit step is about
        // 3e-5, far above the 2e-6 limit of the plain test. Every call writes the same "out.wav",
        // so a test that makes several runs must read each result before starting the next.
        std::vector<std::string> arguments = {"process", name, "out.wav", "--format", "float32", "--quiet"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return runTool(arguments, folder.string());
    }

    /// Files in the test folder other than the ones named.
    std::vector<std::string> strayFiles(const std::vector<std::string>& expected) const
    {
        std::vector<std::string> stray;
        // Looks at the top level only: a subfolder counts as one name and its contents are not
        // examined. Links are listed by their own names. An expected file that is absent is not
        // reported either, so its presence has to be tested separately.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end())
                stray.push_back(name);
        }
        return stray;
    }

    fs::path folder;
};

// Compares sample by sample, so the latency has to be removed exactly: at 997 Hz and a level of
// 0.3, an output late by a single sample would be off by up to about 0.039, against a limit of
// 2e-6. The loop runs the stereo and the mono case.
TEST_F(EdgeformToolTest, PlainSettingIsTheDcFreeInputScaledSameLengthAndAligned)
{
    for (const int channels : {2, 1}) {
        SCOPED_TRACE(channels == 2 ? "stereo" : "mono");
        const Clip input = toneBurst(channels, 0.25, 997.0, 0.3, 0.05);
        const ToolResult run = process(input, kPlainSettings);
        ASSERT_EQ(run.status, 0) << run.errors;
        // The module line is expected although process passes --quiet, so that option must not
        // suppress the report on standard output.
        EXPECT_NE(run.output.find(channels == 2 ? "(stereo module)" : "(mono module)"), std::string::npos);

        const Clip output = readClip(file("out.wav"));
        // These are assertions because the loops below index the output with the input's channel
        // and frame numbers.
        ASSERT_EQ(output.channels.size(), input.channels.size());
        ASSERT_EQ(output.frames(), input.frames());
        for (std::size_t c = 0; c < input.channels.size(); ++c) {
            const std::vector<double> expected = dcFree(input.channels[c]);
            // Only the worst error of a channel is checked, so a wrong gain gives one failure
            // message instead of one for every sample.
            double error = 0.0;
            for (std::size_t i = 0; i < expected.size(); ++i)
                error = std::max(error, std::fabs(output.channels[c][i] - expected[i] * kUnityScale));
            EXPECT_LT(error, 2e-6) << "channel " << c;
        }
    }
}

// Measures the gain as output peak over input peak in two windows, one at the start of the tone
// and one well into it. A plain gain moves both alike, while Ratio should change the attack and
// leave the sustain at kUnityScale.
TEST_F(EdgeformToolTest, ParametersByNameChangeTheResult)
{
    // A tone that starts after silence: the attack is the first few milliseconds.
    const Clip input = toneBurst(2, 0.4, 500.0, 0.2, 0.1);
    // The window begins where the tone does. At 500 Hz a cycle lasts 2 ms, so even these 5 ms hold
    // two whole cycles and a true peak.
    const double attack = peakBetween(input.channels[0], 0.1, 0.105);
    const double sustain = peakBetween(input.channels[0], 0.4, 0.45);
    struct Case {
        std::vector<std::string> settings;
        double attackGain;  ///< expected output / input peak in the attack, 0 = compare only
        double sustainGain; ///< expected output / input peak in the sustain
        int attackOrder;    ///< +1: attack boosted against the sustain, -1: cut, 0: neither
    };
    // About 1.995, so the first case expects 1.0095 * 1.995 = 2.014 in both windows. From a tone
    // level of 0.2 that stays near 0.4.
    const double sixDb = std::pow(10.0, 6.0 / 20.0);
    // Bypassing with In=Out must give the same gain as Ratio 0, even with Ratio at +1. The names
    // "gain" and "RATIO" also check that case does not matter, and "Threshold=60" that a value may
    // come without its unit.
    const Case cases[] = {
        {{"--set", "Ratio=0", "--set", "gain=+6 dB"}, kUnityScale * sixDb, kUnityScale * sixDb, 0},
        {{"--set", "Ratio=+1", "--set", "In=Out"}, kUnityScale, kUnityScale, 0},
        {{"--set", "Ratio=+1", "--set", "Threshold=-60 dB"}, 0.0, kUnityScale, +1},
        {{"--set", "RATIO=-1", "--set", "Threshold=60"}, 0.0, kUnityScale, -1},
    };
    for (const Case& c : cases) {
        // Elements 1 and 3 are the two NAME=VALUE strings, so every case has to hold exactly this
        // layout of two --set pairs.
        SCOPED_TRACE(c.settings[1] + " " + c.settings[3]);
        const ToolResult run = process(input, c.settings);
        ASSERT_EQ(run.status, 0) << run.errors;
        const Clip output = readClip(file("out.wav"));
        ASSERT_EQ(output.frames(), input.frames());
        const double attackRatio = peakBetween(output.channels[0], 0.1, 0.105) / attack;
        const double sustainRatio = peakBetween(output.channels[0], 0.4, 0.45) / sustain;
        // The tolerance is relative, 1 % of the expected gain or a little under 0.1 dB.
        EXPECT_NEAR(sustainRatio, c.sustainGain, 0.01 * c.sustainGain);
        if (c.attackGain > 0.0) {
            EXPECT_NEAR(attackRatio, c.attackGain, 0.01 * c.attackGain);
        }
        // With Ratio at either end the exact attack gain is not predicted, only its direction with
        // a clear margin: a factor of 1.5 is about +3.5 dB, and 0.7 about -3.1 dB.
        if (c.attackOrder > 0) {
            EXPECT_GT(attackRatio, 1.5 * sustainRatio);
        }
        if (c.attackOrder < 0) {
            EXPECT_LT(attackRatio, 0.7 * sustainRatio);
        }
    }
}

// Decodes the preset independently of the tool, types the values back in as --set options and
// expects both runs to agree. A plain run is the third party: without it, a preset that was
// silently ignored could not be told from one that was applied.
TEST_F(EdgeformToolTest, PresetFileActsLikeTheSameSetValues)
{
    // The test opens this path itself and also hands it to a tool that runs in another folder, so
    // the fixture path has to be absolute.
    const std::string preset = EDGEFORM_FIXTURES "/Tight Snare.kpt";
    std::ifstream stream(preset, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // Guards the reads below. The values start at byte 288 and take four bytes each, so 324 bytes
    // leave room for nine; a tenth parameter would read past the end.
    ASSERT_EQ(bytes.size(), 324u);
    // A zero in this byte goes with dither on. That is why the typed settings start with --dither
    // and why the report of the preset run must say "dither on".
    ASSERT_EQ(bytes[14], 0) << "the fixture has dither on";

    // The same setting typed as real values: each stored value through its curve.
    std::vector<std::string> settings = {"--dither"};
    for (int i = 0; i < edgeform::kEdgeformParameterCount; ++i) {
        const corvel::ParameterDescriptor& d = edgeform::kEdgeformParameters[i];
        // The stored bytes are put together highest first, whatever the byte order of the host,
        // and memcpy then reads the bits as a float. Bytes 3F 00 00 00 become 0x3F000000, which is
        // 0.5.
        uint32_t word = 0;
        for (int b = 0; b < 4; ++b)
            word = (word << 8) | bytes[288 + 4 * i + b];
        float normalised = 0.0f;
        std::memcpy(&normalised, &word, sizeof(normalised));
        // Nine significant digits are enough to bring a float back unchanged, so typing the value
        // adds no rounding of its own. The longest such text is well under 32 characters.
        char value[32];
        if (d.isSwitch)
            std::snprintf(value, sizeof(value), "%s", normalised > 0.5f ? "In" : "Out");
        else
            std::snprintf(value, sizeof(value), "%.9g",
                          corvel::toRealValue(normalised, d.minValue, d.maxValue, d.curve, true, 0.5f));
        settings.push_back("--set");
        settings.push_back(std::string(d.name) + "=" + value);
    }

    const Clip input = toneBurst(2, 0.3, 220.0, 0.4, 0.05);
    // All three runs write "out.wav", hence the read after each one.
    ASSERT_EQ(process(input, {}).status, 0);
    const Clip plain = readClip(file("out.wav"));
    const ToolResult fromPreset = process(input, {"--preset", preset});
    ASSERT_EQ(fromPreset.status, 0) << fromPreset.errors;
    const Clip presetOutput = readClip(file("out.wav"));
    const ToolResult fromSettings = process(input, settings);
    ASSERT_EQ(fromSettings.status, 0) << fromSettings.errors;
    const Clip settingsOutput = readClip(file("out.wav"));

    EXPECT_NE(fromPreset.output.find("dither on"), std::string::npos);
    ASSERT_EQ(presetOutput.frames(), input.frames());
    for (std::size_t c = 0; c < 2; ++c) {
        // The two limits work together: the preset must move the result by more than 1e-2 from the
        // plain run, yet stay within 1e-5 of the typed settings.
        EXPECT_GT(largestDifference(presetOutput.channels[c], plain.channels[c]), 1e-2);
        EXPECT_LT(largestDifference(presetOutput.channels[c], settingsOutput.channels[c]), 1e-5);
    }
}

TEST_F(EdgeformToolTest, DitherSwitchesOnTheLowestBitNoise)
{
    Clip silence;
    // 4800 frames are 0.1 s at 48 kHz, the whole of the window measured below. With silence as
    // input, whatever comes out was added by the processing.
    silence.channels.assign(2, std::vector<float>(4800, 0.0f));
    for (const bool dither : {false, true}) {
        std::vector<std::string> options = kPlainSettings;
        if (dither)
            options.push_back("--dither");
        ASSERT_EQ(process(silence, options).status, 0);
        const Clip output = readClip(file("out.wav"));
        const double peak = peakBetween(output.channels[0], 0.0, 0.1);
        // The run without dither is the control. Its peak must stay under the same 1e-9 that the
        // dithered run has to exceed.
        if (dither) {
            EXPECT_GT(peak, 1e-9);
            EXPECT_LT(peak, 1.2e-7 * 1.01);
        } else {
            EXPECT_LT(peak, 1e-9);
        }
    }
}

TEST_F(EdgeformToolTest, WritesTheInputsFormatAtTheSameLength)
{
    struct Case {
        const char* name;
        int format;
    };
    const Case cases[] = {
        {"in16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"in24.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    };
    const Clip input = toneBurst(2, 0.2, 440.0, 0.3, 0.01);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeClip(file(c.name), input, c.format));
        // The length is taken from the written file as it decodes, not from the clip, so the
        // comparison also holds for a lossy format.
        const std::size_t frames = readClip(file(c.name)).frames();
        // The output name has no extension, which leaves the input's format as the one to use. The
        // file is replaced on each pass, each time in another format.
        const ToolResult run = runTool({"process", c.name, "out", "--quiet"}, folder.string());
        ASSERT_EQ(run.status, 0) << run.errors;
        const Clip output = readClip(file("out"));
        EXPECT_EQ(output.format, c.format);
        EXPECT_EQ(output.frames(), frames);
    }
}

TEST_F(EdgeformToolTest, OutputFormatFollowsTheOutputsExtension)
{
    ASSERT_TRUE(writeClip(file("float.wav"), toneBurst(2, 0.2, 440.0, 0.3, 0.01), kFloatWav));
    ASSERT_TRUE(writeClip(file("pcm16.wav"), toneBurst(2, 0.2, 440.0, 0.3, 0.01), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    struct Case {
        const char* input;
        const char* output;
        std::vector<std::string> options;
        int format;
    };
    // The extension picks the container in either case of letters, and the input's sample format
    // is kept where that container can hold it. FLAC holds no float, so a float input becomes 24
    // bits. An explicit --format wins over the input's, and an unknown extension such as ".data"
    // keeps the input's container.
    const Case cases[] = {
        {"float.wav", "out.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"pcm16.wav", "out.FLAC", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"pcm16.wav", "out.aif", {}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"float.wav", "out.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {"float.wav", "out.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"pcm16.wav", "out.aiff", {"--format", "float32"}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {"pcm16.wav", "out.data", {}, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " to " + c.output);
        std::vector<std::string> arguments = {"process", c.input, c.output, "--quiet"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolResult run = runTool(arguments, folder.string());
        ASSERT_EQ(run.status, 0) << run.errors;
        const Clip output = readClip(file(c.output));
        // The masks leave out the byte-order flags, which a reader may set and which are not part
        // of the expected values.
        EXPECT_EQ(output.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), c.format);
        // Removing each result keeps a later case from reading an old file. The check after the
        // loop that "out.flac" does not exist depends on it as well.
        fs::remove(file(c.output));
    }
    // An explicit request for float in FLAC is an error, unlike the first case above, where the
    // tool may choose 24 bits itself.
    const ToolResult refused = runTool({"process", "pcm16.wav", "out.flac", "--format", "float32"}, folder.string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.errors.find("float"), std::string::npos) << refused.errors;
    EXPECT_FALSE(fs::exists(file("out.flac")));
}

TEST_F(EdgeformToolTest, EachKnownExtensionGetsItsOwnContainerAlsoFromAnMp3Input)
{
    const Clip clip = toneBurst(2, 0.3, 440.0, 0.3, 0.01);
    ASSERT_TRUE(writeClip(file("in.wav"), clip, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_TRUE(writeClip(file("in.mp3"), clip, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III));
    // Makes sure that the input really is MP3 by its bytes; otherwise the second half of the cases
    // would test something else.
    ASSERT_EQ(containerOf(file("in.mp3")), "MP3");
    // An MP3 input's samples are the codec's: float where the container holds it.
    struct Case {
        const char* output;
        const char* container;
        int fromWav;
        int fromMp3;
    };
    // Float is expected from the MP3 input for WAV and AIFF, and 24 bits for FLAC, which cannot
    // hold float. The compressed containers have one format whatever the input is.
    const Case cases[] = {
        {"out.wav", "WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"out.aif", "AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {"out.aiff", "AIFF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {"out.flac", "FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"out.ogg", "Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"out.opus", "Ogg Opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, SF_FORMAT_OGG | SF_FORMAT_OPUS},
        {"out.mp3", "MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    for (const char* input : {"in.wav", "in.mp3"}) {
        const bool fromMp3 = std::string(input) == "in.mp3";
        const std::size_t frames = readClip(file(input)).frames();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(input) + " to " + c.output);
            const ToolResult run = runTool({"process", input, c.output, "--quiet"}, folder.string());
            ASSERT_EQ(run.status, 0) << run.errors;
            // Reset for each case because containerOf leaves it alone unless the file is MP3.
            int bitRateIndex = 0;
            // The container is judged from the raw bytes, independently of the library that reads
            // the clip two lines further on.
            EXPECT_EQ(containerOf(file(c.output), &bitRateIndex), c.container);
            const Clip output = readClip(file(c.output));
            EXPECT_EQ(output.format & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), fromMp3 ? c.fromMp3 : c.fromWav);
            EXPECT_EQ(output.frames(), frames);
            if (std::string(c.container) == "MP3") {
                EXPECT_EQ(bitRateIndex, 14) << "320 kbit/s";
            }
            fs::remove(file(c.output));
        }
    }
}

TEST_F(EdgeformToolTest, OpusAtARateItDoesNotTakeIsRefusedNamingTheRates)
{
    Clip clip = toneBurst(2, 0.2, 440.0, 0.3, 0.01);
    // Only the rate is changed, not the samples, which is enough because the refusal depends on
    // the rate alone.
    clip.sampleRate = 44100;
    ASSERT_TRUE(writeClip(file("in.wav"), clip, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const ToolResult run = runTool({"process", "in.wav", "out.opus", "--quiet"}, folder.string());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_NE(run.errors.find("8, 12, 16, 24 and 48 kHz"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("44.1 kHz"), std::string::npos) << run.errors;
    // Nothing but the input may remain, which rules out a partial output as well as a temporary
    // file.
    EXPECT_EQ(strayFiles({"in.wav"}), std::vector<std::string>{}) << "nothing written";
}

TEST_F(EdgeformToolTest, ReportsAsJsonAndDrawsThePlot)
{
    // A tone level of 0.5 is 20 * log10(0.5) = -6.02 dB, which the report rounds to the -6.0
    // expected below. No --set is given, so the Ratio entry shows the default.
    const ToolResult run = process(toneBurst(2, 0.2, 440.0, 0.5, 0.05), {"--report", "json", "--plot", "plot.png"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output.front(), '{');
    // Measured figures such as the boost and the speed are checked by key only, since their values
    // depend on the signal or the machine.
    for (const char* key : {"\"latency_samples\": 20", "\"input_peak_dbfs\": -6.0", "\"largest_boost_db\": ",
                            "\"largest_cut_db\": ", "\"real_time_factor\": ", "\"Ratio\": \"0.00\""})
        EXPECT_NE(run.output.find(key), std::string::npos) << key << " in " << run.output;
    std::ifstream png(file("plot.png"), std::ios::binary);
    char signature[8] = {};
    png.read(signature, sizeof(signature));
    // Both strings are built with an explicit length of 8, so a missing file compares as eight
    // zero bytes and fails.
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(EdgeformToolTest, BadInputGivesOneLineErrorAndLeavesNoOutput)
{
    ASSERT_TRUE(writeClip(file("in.wav"), toneBurst(2, 0.1, 440.0, 0.3), kFloatWav));
    ASSERT_TRUE(writeClip(file("three.wav"), toneBurst(3, 0.1, 440.0, 0.3), kFloatWav));
    // These streams are temporaries, closed at the end of their statements, so the text is on disk
    // before the tool runs.
    std::ofstream(file("text.wav")) << "not audio\n";
    std::ofstream(file("bad.kpt")) << "not a preset at all, just text that is long enough to pass for one";
    std::ofstream(file("text.so")) << "not a module\n";
    fs::copy_file(EDGEFORM_FIXTURES "/Tight Snare.kpt", file("newer.kpt"));
    // Opening for both reading and writing keeps the rest of the preset; only byte 7 changes. The
    // stream has to be closed before the tool reads the file, or the change could still sit in its
    // buffer.
    std::fstream newer(file("newer.kpt"), std::ios::in | std::ios::out | std::ios::binary);
    newer.seekp(7);
    newer.put(2);
    newer.close();
    fs::copy_file(EDGEFORM_FIXTURES "/Tight Snare.kpt", file("short.kpt"));
    // 200 bytes keep the start of the preset but end before the values at 288. The case therefore
    // gets past the identifier and version checks and must be refused by the module itself.
    fs::resize_file(file("short.kpt"), 200);

    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // Each case has one thing wrong, and the message is the part of the error that names it. The
    // expected text is a substring, so the wording around it may change.
    const Case cases[] = {
        {{"process", "missing.wav", "out.wav"}, "missing.wav does not exist"},
        {{"process", "text.wav", "out.wav"}, "cannot read text.wav"},
        {{"process", "three.wav", "out.wav"}, "has 3 channels"},
        {{"process", "in.wav", "out.wav", "--set", "Volume=3 dB"}, "unknown parameter \"Volume\""},
        {{"process", "in.wav", "out.wav", "--set", "Ratio=lots"}, "is not a number"},
        {{"process", "in.wav", "out.wav", "--set", "Threshold=-30 ms"}, "its unit is dB"},
        {{"process", "in.wav", "out.wav", "--set", "Gain=+40 dB"}, "is outside"},
        {{"process", "in.wav", "out.wav", "--set", "Ratio"}, "expected NAME=VALUE"},
        {{"process", "in.wav", "out.wav", "--preset", "missing.kpt"}, "missing.kpt does not exist"},
        {{"process", "in.wav", "out.wav", "--preset", "bad.kpt"}, "wrong identifier"},
        {{"process", "in.wav", "out.wav", "--preset", "newer.kpt"}, "newer version"},
        {{"process", "in.wav", "out.wav", "--preset", "short.kpt"}, "the module refused it"},
        {{"process", "in.wav", "out.wav", "--module", "missing.so"}, "missing.so does not exist"},
        {{"process", "in.wav", "out.wav", "--module", "text.so"}, "cannot load plug-in module"},
        {{"process", "in.wav", "out.wav", "--module", EDGEFORM_NULL_MODULE}, "returned no effect"},
        {{"process", "in.wav", "out.wav", "--module", EDGEFORM_ENTRYLESS_MODULE}, "has no VSTPluginMain"},
        {{"process", "in.wav", "nowhere/out.wav"}, "does not exist"},
        {{"process", "in.wav", "out.wav", "--plot", "nowhere/plot.png"}, "does not exist"},
        {{"process", "in.wav", "in.wav"}, "is the input file"},
        {{"process", "in.wav", "out.wav", "--loud"}, "unknown option --loud"},
    };
    // Every file created above has to be listed here, or strayFiles would report it in each case.
    const std::vector<std::string> inputs = {"in.wav",  "three.wav", "text.wav", "bad.kpt",
                                             "text.so", "newer.kpt", "short.kpt"};
    for (const Case& c : cases) {
        std::string command;
        for (const std::string& word : c.arguments)
            command += word + " ";
        SCOPED_TRACE(command);
        const ToolResult run = runTool(c.arguments, folder.string());
        EXPECT_NE(run.status, 0);
        // rfind with start position 0 can only match at the very beginning, so this tests the
        // prefix without searching the whole text.
        EXPECT_EQ(run.errors.rfind("edgeform: ", 0), 0u) << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        // The streamed part is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(strayFiles(inputs).empty()) << strayFiles(inputs).front();
        // The case that names the input as its own output must leave it readable.
        EXPECT_TRUE(readClip(file("in.wav")).frames() > 0);
    }
}

// A WAV file cut short after its header was written: the header promises a second, the
// file holds a quarter of it. The frames there are processed and a warning says so.
TEST_F(EdgeformToolTest, InputShorterThanItsHeaderIsProcessedWithAWarning)
{
    constexpr std::size_t kPromised = 48000;
    constexpr std::size_t kHeld = 12000;
    constexpr std::size_t kFrameBytes = 4; // stereo, 16 bits
    const Clip input = toneBurst(2, 1.0, 440.0, 0.3);
    ASSERT_TRUE(writeClip(file("cut.wav"), input, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // Whatever is not sample data counts as header: the file size less 48000 * 4 = 192000 bytes.
    // Keeping that plus 12000 * 4 = 48000 bytes cuts the samples but leaves the length in the
    // header as it was.
    const std::size_t header = fs::file_size(file("cut.wav")) - kPromised * kFrameBytes;
    fs::resize_file(file("cut.wav"), header + kHeld * kFrameBytes);

    const ToolResult run = runTool({"process", "cut.wav", "out.wav", "--quiet"}, folder.string());
    ASSERT_EQ(run.status, 0) << run.errors;
    // A warning is one line on the error stream and does not change the exit status, which is
    // still 0 above.
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_EQ(run.errors.rfind("edgeform: warning: cut.wav ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find("(" + std::to_string(kPromised) + ")"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("processed the " + std::to_string(kHeld) + " frames read"), std::string::npos)
        << run.errors;
    const Clip output = readClip(file("out.wav"));
    EXPECT_EQ(output.frames(), kHeld);

    // A whole file gives no warning.
    ASSERT_TRUE(writeClip(file("whole.wav"), input, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    const ToolResult whole = runTool({"process", "whole.wav", "out.wav", "--quiet"}, folder.string());
    ASSERT_EQ(whole.status, 0) << whole.errors;
    EXPECT_EQ(whole.errors, "");
}

// Reduces a file to a hash and its length for comparison before and after a run. std::hash need
// not give the same values in another execution of the program, so the results must not be stored.
// A missing file reads as empty and ends in "/0", so a deleted file shows up too.
std::string checksumOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::to_string(std::hash<std::string>()(bytes)) + "/" + std::to_string(bytes.size());
}

// Every pair of the paths a run names (input, preset, output, plot) spelt as one file in
// every way a user may spell it: the run is refused before anything is written, so the
// input, the preset and the earlier output keep their bytes.
TEST_F(EdgeformToolTest, PathsNamingOneFileAreRefusedAndChangeNothing)
{
    ASSERT_TRUE(writeClip(file("in.wav"), toneBurst(2, 0.1, 440.0, 0.3), kFloatWav));
    fs::copy_file(EDGEFORM_FIXTURES "/Tight Snare.kpt", file("preset.kpt"));
    // An earlier output has to exist, both to show that a refused run does not touch it and to
    // give the output and plot pairs a file to link to.
    ASSERT_TRUE(writeClip(file("out.wav"), toneBurst(2, 0.05, 220.0, 0.1), kFloatWav));
    const std::vector<std::string> kept = {"in.wav", "preset.kpt", "out.wav"};
    std::vector<std::string> before;
    for (const std::string& name : kept)
        before.push_back(checksumOf(file(name)));

    // The roles index defaults and paths, so their order has to match those arrays.
    enum Role { kInput, kPreset, kOutput, kPlot };
    const char* const defaults[] = {"in.wav", "preset.kpt", "out.wav", "plot.png"};
    struct Pair {
        Role first;  // the role whose file the second one names again
        Role second; // an output
    };
    // The second role is always one that gets written. Input and preset are not paired with each
    // other, since both are only read.
    const Pair pairs[] = {{kInput, kOutput}, {kPreset, kOutput}, {kInput, kPlot},
                          {kPreset, kPlot},  {kOutput, kPlot}};
    enum Spelling { kSame, kDotSlash, kSymbolicLink, kHardLink };
    const char* const spellings[] = {"same spelling", "./ spelling", "symbolic link", "hard link"};
    for (const Pair pair : pairs) {
        for (const Spelling spelling : {kSame, kDotSlash, kSymbolicLink, kHardLink}) {
            std::string paths[] = {defaults[0], defaults[1], defaults[2], defaults[3]};
            const std::string original = paths[pair.first];
            // A reference, so that assigning to it changes the path handed to the tool below;
            // paths itself is rebuilt for every combination.
            std::string& again = paths[pair.second];
            switch (spelling) {
            case kSame: again = original; break;
            case kDotSlash: again = "./" + original; break;
            case kSymbolicLink:
                again = "link-" + original;
                // A relative link target is resolved from the folder of the link, so the bare name
                // is right here. The hard link below needs full paths, because they are resolved
                // from the test's own working folder.
                fs::create_symlink(original, file(again));
                break;
            case kHardLink:
                again = "hard-" + original;
                fs::create_hard_link(file(original), file(again));
                break;
            }
            SCOPED_TRACE(std::string(defaults[pair.second]) + " as " + defaults[pair.first] + ", " +
                         spellings[spelling]);
            const ToolResult run = runTool({"process", paths[kInput], paths[kOutput], "--preset", paths[kPreset],
                                            "--plot", paths[kPlot], "--quiet"},
                                           folder.string());
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
            for (std::size_t i = 0; i < kept.size(); ++i)
                EXPECT_EQ(checksumOf(file(kept[i])), before[i]) << kept[i];
            EXPECT_FALSE(fs::exists(file("plot.png")));
            // A refused run must not have replaced the link by a regular file. The link is then
            // removed because its name returns: "link-in.wav" serves both the output and the plot
            // case, and creating it twice would throw.
            if (spelling == kSymbolicLink || spelling == kHardLink) {
                EXPECT_EQ(fs::is_symlink(fs::symlink_status(file(again))), spelling == kSymbolicLink);
                fs::remove(file(again));
            }
        }
    }
    // The same files under distinct names are processed.
    const ToolResult run =
        runTool({"process", "in.wav", "new.wav", "--preset", "preset.kpt", "--plot", "plot.png", "--quiet"},
                folder.string());
    // The control: the same kinds of paths under distinct names must pass, so the refusals above
    // come from the clash and not from the options.
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(checksumOf(file("in.wav")), before[0]);
}

// A FIFO stands for every file that is not a regular one (a device is refused the same
// way, but a test must not risk a real device).
TEST_F(EdgeformToolTest, OutputsThatAreNotRegularFilesAreRefused)
{
    ASSERT_TRUE(writeClip(file("in.wav"), toneBurst(2, 0.1, 440.0, 0.3), kFloatWav));
    // Opening a FIFO for writing blocks until a reader appears, so the tool has to refuse it
    // before opening it; otherwise this test would hang.
    ASSERT_EQ(mkfifo(file("fifo").c_str(), 0600), 0);
    fs::create_symlink("fifo", file("link-to-fifo"));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"process", "in.wav", "fifo"},
          std::vector<std::string>{"process", "in.wav", "link-to-fifo"},
          std::vector<std::string>{"process", "in.wav", "out.wav", "--plot", "fifo"}}) {
        // Element 4 exists only in the plot case, which has five arguments; the other two have
        // three.
        SCOPED_TRACE(arguments[2] + (arguments.size() > 3 ? " " + arguments[4] : ""));
        const ToolResult run = runTool(arguments, folder.string());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find("is not a regular file"), std::string::npos) << run.errors;
        EXPECT_TRUE(fs::is_fifo(file("fifo")));
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file("link-to-fifo"))));
        // In the plot case the audio path is fine, yet it must not be written either: all outputs
        // are checked before the first is produced.
        EXPECT_FALSE(fs::exists(file("out.wav")));
    }
}

TEST_F(EdgeformToolTest, OutputThroughASymbolicLinkWritesTheFileItPointsTo)
{
    ASSERT_TRUE(writeClip(file("in.wav"), toneBurst(2, 0.1, 440.0, 0.3), kFloatWav));
    fs::create_directories(folder / "kept");
    ASSERT_TRUE(writeClip(file("kept/old.wav"), toneBurst(2, 0.05, 220.0, 0.1), kFloatWav));
    fs::create_symlink("kept/old.wav", file("link.wav"));
    // The target does not exist yet, so the tool has to create the file the link points to rather
    // than fail or replace the link.
    fs::create_symlink("kept/new.wav", file("dangling.wav"));
    for (const char* link : {"link.wav", "dangling.wav"}) {
        SCOPED_TRACE(link);
        const ToolResult run = runTool({"process", "in.wav", link, "--quiet"}, folder.string());
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file(link))));
        EXPECT_EQ(readClip(file(link)).frames(), readClip(file("in.wav")).frames());
    }
    // The old file was made from a 0.05 s clip and the input from a 0.1 s one, so equal lengths
    // show that the target was really rewritten.
    EXPECT_EQ(readClip(file("kept/old.wav")).frames(), readClip(file("in.wav")).frames());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file("kept/new.wav"))));
    EXPECT_TRUE(strayFiles({"in.wav", "kept", "link.wav", "dangling.wav"}).empty());
}

TEST_F(EdgeformToolTest, OutputNamesKeepTheFileSystemsWholeLength)
{
    ASSERT_TRUE(writeClip(file("in.wav"), toneBurst(2, 0.1, 440.0, 0.3), kFloatWav));
    // 255 bytes is the longest file name common Linux file systems take. A temporary name made by
    // adding a suffix to the output's name would go over it, so both creating and replacing have
    // to work without one.
    for (const std::size_t length : {241u, 255u}) {
        // The four characters of ".wav" are part of the length: 251 letters and the extension make
        // 255.
        const std::string name = std::string(length - 4, 'n') + ".wav";
        SCOPED_TRACE(length);
        for (int run = 0; run < 2; ++run) { // creating, then replacing
            const ToolResult result = runTool({"process", "in.wav", name, "--quiet"}, folder.string());
            ASSERT_EQ(result.status, 0) << result.errors;
            EXPECT_EQ(readClip(file(name)).frames(), readClip(file("in.wav")).frames());
        }
        EXPECT_TRUE(strayFiles({"in.wav", name}).empty()) << strayFiles({"in.wav", name}).front();
        fs::remove(file(name));
    }
}

TEST_F(EdgeformToolTest, DemoWritesTheDryClipTheProcessedClipAndThePlot)
{
    const ToolResult run = runTool({"demo", "demo", "--quiet"}, folder.string());
    ASSERT_EQ(run.status, 0) << run.errors;
    // The tool creates the "demo" folder itself; the test only names it.
    const Clip dry = readClip(file("demo/drums-dry.wav"));
    const Clip punchy = readClip(file("demo/drums-punchy.wav"));
    ASSERT_EQ(dry.channels.size(), 2u);
    EXPECT_EQ(punchy.frames(), dry.frames());
    EXPECT_TRUE(fs::file_size(file("demo/drums-punchy.png")) > 0);
    // The punchy setting lifts the attacks and keeps them below full scale.
    EXPECT_NE(run.output.find("largest boost +"), std::string::npos);
    // Ten seconds is just an upper bound, as peakBetween clips the range to the clip's length.
    EXPECT_LT(peakBetween(punchy.channels[0], 0.0, 10.0), 0.99);
}

} // namespace

// Stands outside the unnamed namespace but still finds the fixture, whose name is visible
// throughout this source file.
TEST_F(EdgeformToolTest, VersionIsTheProjectsVersion)
{
    const ToolResult run = runTool({"--version"}, folder.string());
    ASSERT_EQ(run.status, 0) << run.errors;
    // The whole output is compared, so any extra line or a missing newline fails the test.
    EXPECT_EQ(run.output, std::string("edgeform ") + EDGEFORM_PROJECT_VERSION + "\n");
}
