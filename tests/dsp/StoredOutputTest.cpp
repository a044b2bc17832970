// The engine against outputs it gave before: the demo's drum loop through the effect's
// defaults, a punchy setting at every rate family, dither, mono, adding and the input
// guards, and through every factory preset, compared with results rendered by an earlier
// build and stored in tests/fixtures/engine-output. Each sample must stay within 1e-6 of
// what was stored, on every vector path: a faster block loop may round differently, but
// it may not change the sound.
//
// With EDGEFORM_WRITE_ENGINE_OUTPUT set to a folder, the test writes the results of this
// build there instead (after a deliberate change of the sound).

#include "tools/edgeform/DrumLoop.h"

#include "dsp/TransientEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace dsp::test {
namespace {

constexpr double kTolerance = 1e-6;
/// Seconds of the loop each case processes: the first bar, kick, snare and hi-hats.
constexpr double kSeconds = 2.0;
/// The stored frames: every frame of the first onset's window, then every kStride-th frame
/// per rate factor (a prime, so the stored frames fall on every position of the block
/// loop's chunks). A divergence of the detector lasts for hundreds of frames and one of
/// the output stage or the dither shows in every frame, so both reach stored frames.
constexpr std::size_t kDenseFrames = 1024;
constexpr std::size_t kStride = 61;
/// Block lengths the host hands, in turn: the usual sizes, a single frame and odd ones.
constexpr std::int32_t kBlockLengths[] = {512, 64, 333, 1, 100, 7};

struct Setting {
    bool in = true;
    double gainDb = 0.0;
    double thresholdDb = -80.0;
    double deadBandDb = 0.0;
    double ratio = 0.0;
    double overshootMs = 4.47213595;
    double riseMs = 0.1;
    double recoveryMs = 77.4596669;
    double overdrivePercent = 0.0;
};

/// The benchmarks' punchy setting.
constexpr Setting kActive{true, 0.0, -50.0, 1.0, 0.8, 10.0, 0.5, 60.0, 30.0};

struct StoredCase {
    const char* name;
    Setting setting;
    double sampleRate = 48000.0;
    bool stereo = true;
    bool replacing = true;
    bool dither = false;
    bool spikes = false; // non-finite and huge samples in the input
};

// Then the factory presets, with the values their rows in presets/factory/FactoryPresets.tsv state.
const StoredCase kCases[] = {
    {"Defaults", Setting{}},
    {"Active44k", kActive, 44100.0},
    {"Active48k", kActive},
    {"Active96k", kActive, 96000.0},
    {"Active192k", kActive, 192000.0},
    {"ActiveMono", kActive, 48000.0, false},
    {"ActiveAdding", kActive, 48000.0, true, false},
    {"ActiveDither", kActive, 48000.0, true, true, true},
    {"ActiveSpikes", kActive, 48000.0, true, true, false, true},
    {"Out", Setting{false, 3.0, -30.0, 0.0, 0.8, 10.0, 0.5, 60.0, 0.0}},
    {"PunchyKick", Setting{true, -7.5, -35.0, 0.5, 0.48, 30.0, 3.0, 100.0, 0.0}},
    {"SnareSnap", Setting{true, -10.5, -40.0, 0.0, 0.33, 12.0, 0.5, 60.0, 0.0}},
    {"TightToms", Setting{true, -6.5, -40.0, 0.0, 0.30, 40.0, 2.0, 120.0, 0.0}},
    {"TameOverheads", Setting{true, 1.5, -40.0, 0.0, -0.25, 15.0, 0.3, 80.0, 0.0}},
    {"PickAttack", Setting{true, -6.5, -40.0, 0.0, 0.24, 10.0, 1.0, 80.0, 0.0}},
    {"SmoothFingers", Setting{true, 1.0, -45.0, 0.0, -0.24, 15.0, 2.0, 100.0, 0.0}},
    {"FunkPluck", Setting{true, -8.5, -40.0, 0.0, 0.29, 8.0, 0.5, 50.0, 0.0}},
    {"AcousticStrumSoftener", Setting{true, 1.5, -40.0, 0.0, -0.21, 20.0, 1.0, 90.0, 0.0}},
    {"ConsonantClarity", Setting{true, -4.0, -45.0, 1.0, 0.12, 10.0, 0.5, 60.0, 0.0}},
    {"TamePlosives", Setting{true, 3.5, -35.0, 0.0, -0.43, 40.0, 3.0, 120.0, 0.0}},
    {"GluePunch", Setting{true, -1.5, -30.0, 1.5, 0.25, 30.0, 5.0, 150.0, 0.0}},
    {"SoftenTransients", Setting{true, 1.0, -35.0, 0.0, -0.17, 20.0, 1.0, 120.0, 0.0}},
};

/// Frames of a case's output that the fixture holds, in order.
std::vector<std::size_t> storedFrames(std::size_t frames, int rateFactor)
{
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < frames; ++i) {
        if (i < kDenseFrames || i % (kStride * static_cast<std::size_t>(rateFactor)) == 0) {
            chosen.push_back(i);
        }
    }
    return chosen;
}

/// The case's output at its stored frames, left and right (or mono) interleaved.
std::vector<float> render(const StoredCase& c, TransientEngine::VectorPath path)
{
    const edgeform_tool::DrumLoop loop = edgeform_tool::synthesiseDrumLoop(c.sampleRate);
    const std::size_t frames = std::min(loop.left.size(), static_cast<std::size_t>(c.sampleRate * kSeconds));
    std::vector<float> left(loop.left.begin(), loop.left.begin() + static_cast<std::ptrdiff_t>(frames));
    std::vector<float> right(loop.right.begin(), loop.right.begin() + static_cast<std::ptrdiff_t>(frames));
    if (c.spikes) {
        left[3000] = std::numeric_limits<float>::quiet_NaN();
        right[3001] = std::numeric_limits<float>::infinity();
        left[40000] = 1e30f;
        right[60000] = -2500.0f;
    }

    TransientEngine engine;
    EXPECT_TRUE(engine.setVectorPath(path));
    engine.setSampleRate(c.sampleRate);
    engine.setDitherSeed(DitherNoise::kDefaultSeed);
    engine.setDitherEnabled(c.dither);
    // The effect's order: In, then the values, Overdrive last.
    const Setting& s = c.setting;
    engine.setIn(s.in);
    engine.setGain(s.gainDb);
    engine.setThreshold(s.thresholdDb);
    engine.setDeadBand(s.deadBandDb);
    engine.setRatio(s.ratio);
    engine.setOvershoot(s.overshootMs);
    engine.setRiseTime(s.riseMs);
    engine.setRecovery(s.recoveryMs);
    engine.setOverdriveScale(0.01);
    engine.setOverdrive(s.overdrivePercent);

    // Adding: the outputs start with a quiet signal of their own.
    std::vector<float> outLeft(frames);
    std::vector<float> outRight(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        outLeft[i] = c.replacing ? 0.0f : 0.01f * static_cast<float>(i % 50) - 0.25f;
        outRight[i] = c.replacing ? 0.0f : 0.2f - 0.008f * static_cast<float>(i % 50);
    }
    std::size_t position = 0;
    for (std::size_t block = 0; position < frames; ++block) {
        const std::size_t wanted = static_cast<std::size_t>(kBlockLengths[block % std::size(kBlockLengths)]);
        const auto n = static_cast<std::int32_t>(std::min(wanted, frames - position));
        if (c.stereo) {
            engine.processStereo(&left[position], &right[position], &outLeft[position], &outRight[position], n,
                                 c.replacing, false);
        } else {
            engine.processMono(&left[position], &outLeft[position], n, c.replacing, false);
        }
        position += static_cast<std::size_t>(n);
    }

    std::vector<float> stored;
    for (std::size_t i : storedFrames(frames, engine.getLatency() / 20)) {
        stored.push_back(outLeft[i]);
        if (c.stereo) {
            stored.push_back(outRight[i]);
        }
    }
    return stored;
}

std::string fixturePath(const std::string& folder, const StoredCase& c)
{
    return folder + "/" + c.name + ".f32";
}

std::vector<float> readFloats(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> values(bytes.size() / sizeof(float));
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(values.size() * sizeof(float)),
              reinterpret_cast<char*>(values.data()));
    return values;
}

struct PathCase {
    StoredCase stored;
    TransientEngine::VectorPath path;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.stored.name << " on " << TransientEngine::nameOf(c.path);
}

class StoredOutput : public ::testing::TestWithParam<PathCase> {};

TEST_P(StoredOutput, StaysWithinTheToleranceOfTheStoredResults)
{
    const PathCase& param = GetParam();
    if (!TransientEngine::isVectorPathAvailable(param.path)) {
        GTEST_SKIP() << TransientEngine::nameOf(param.path) << " does not run here";
    }
    const std::vector<float> output = render(param.stored, param.path);
    if (const char* folder = std::getenv("EDGEFORM_WRITE_ENGINE_OUTPUT")) {
        if (param.path == TransientEngine::kBasePath) {
            std::ofstream out(fixturePath(folder, param.stored), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(output.data()),
                      static_cast<std::streamsize>(output.size() * sizeof(float)));
            ASSERT_TRUE(out.good());
        }
        return;
    }
    const std::vector<float> expected = readFloats(fixturePath(EDGEFORM_ENGINE_OUTPUT_DIR, param.stored));
    ASSERT_EQ(output.size(), expected.size()) << "stored result missing or of another length";
    double worst = 0.0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < output.size(); ++i) {
        const double difference = std::fabs(static_cast<double>(output[i]) - static_cast<double>(expected[i]));
        // NaN never passes: the output is always finite.
        if (!(difference <= worst)) {
            worst = difference;
            worstAt = i;
        }
    }
    EXPECT_LE(worst, kTolerance) << "at stored value " << worstAt << ": " << output[worstAt] << " against "
                                 << expected[worstAt];
}

std::vector<PathCase> pathCases()
{
    std::vector<PathCase> cases;
    for (TransientEngine::VectorPath path : {TransientEngine::VectorPath::Sse2, TransientEngine::VectorPath::Avx2,
                                              TransientEngine::VectorPath::Neon}) {
        for (const StoredCase& c : kCases) {
            cases.push_back({c, path});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(DrumLoop, StoredOutput, ::testing::ValuesIn(pathCases()),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                             return std::string(info.param.stored.name) + TransientEngine::nameOf(info.param.path);
                         });

} // namespace
} // namespace dsp::test
