// The Linux and the Windows builds (32-bit and x64) agree: the same audio from the same
// input (within 1e-6 of the Linux build's, and each build's own results byte for byte),
// and state bytes that any build writes load in the others and are written back
// identically.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "CrossBuildBarSave.h"
#include "CrossBuildReference.h"
#include "CommonPluginCode/SilentEffectHost.h"
#include "effect/CEdgeformEffect.h"
#include "effect/EdgeformParameters.h"
#include "platform/stub/StubMessageBox.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using cross_build::Bytes;

// Renders a reference block and saves and loads a reference plug-in state, then compares the
// results with files kept in one folder per build. One test holds the block to the Linux samples
// within a tolerance; the parameterized tests compare bytes and run once for every build named at
// the end. In those, `writer` takes the reference state and what it saves must equal the files,
// while `reader` and a fresh effect start from the files and must give back the same settings,
// names and bytes.
const fs::path kResults = EDGEFORM_CROSS_BUILD_FIXTURES;

// Collected in index order, so the result compares directly with cross_build::programSetting.
std::vector<float> values(CEdgeformEffect& effect)
{
    std::vector<float> result;
    for (int32_t i = 0; i < edgeform::kEdgeformParameterCount; ++i)
        result.push_back(effect.getParameter(i));
    return result;
}

std::string programName(CEdgeformEffect& effect)
{
    // A std::string must not be built from a null pointer, so a null name becomes an empty one and
    // simply fails the comparison.
    const char* name = effect.programName();
    return name != nullptr ? name : "";
}

TEST(CrossBuild, ProcessedBlockMatchesTheLinuxBuild)
{
    const std::vector<float> reference =
        cross_build::samplesFromBytes(cross_build::readBytes(kResults / "linux" / cross_build::kBlockFile));
    // Two samples a frame, left then right. The sizes are asserted because the loop below indexes
    // both vectors with one counter.
    ASSERT_EQ(reference.size(), 2u * cross_build::kFrames);
    const std::vector<float> rendered = cross_build::renderReferenceBlock();
    ASSERT_EQ(rendered.size(), reference.size());
    // Index of the largest deviation so far, so a mismatch is reported once, at its worst place,
    // and not once per sample.
    size_t worst = 0;
    for (size_t i = 0; i < rendered.size(); ++i) {
        // A NaN would slip past the search below, since any comparison with it is false and
        // `worst` would not move.
        ASSERT_TRUE(std::isfinite(rendered[i])) << "sample " << i;
        if (std::fabs(rendered[i] - reference[i]) > std::fabs(rendered[worst] - reference[worst]))
            worst = i;
    }
    // Index 7, for example, is reported as frame 3, right.
    EXPECT_NEAR(rendered[worst], reference[worst], 1e-6)
        << "frame " << worst / 2 << (worst % 2 == 0 ? " left" : " right");
    // The block must exercise the engine: the attack is boosted beyond the input peak.
    float peak = 0.0f;
    for (const float sample : reference)
        peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.5f);
}

class CrossBuildState : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        platform::stubReset();
        // The parameter doubles as the folder name below kResults.
        results = kResults / GetParam();
        for (CEdgeformEffect* effect : {&writer, &reader})
            effect->open();
    }
    void TearDown() override { platform::stubReset(); }

    // Declared before the effects that are built on it: members are destroyed in reverse order, so
    // the host outlives both.
    corvel::SilentEffectHost host;
    CEdgeformEffect writer{host};
    CEdgeformEffect reader{host};
    fs::path results;
};

TEST_P(CrossBuildState, ThisBuildWritesTheSameBytes)
{
    cross_build::applyReferenceState(writer);
    // Both chunks are compared before the preset is saved, because saving renames the current
    // program after the file.
    EXPECT_EQ(cross_build::programChunk(writer), cross_build::readBytes(results / cross_build::kProgramFile));
    EXPECT_EQ(cross_build::bankChunk(writer), cross_build::readBytes(results / cross_build::kBankFile));
    testing_host::ScratchFolder scratch("edgeform-cross-");
    const fs::path preset = scratch.path / cross_build::kPresetFile;
    char error[64] = {};
    ASSERT_TRUE(writer.savePresetFile(preset.string().c_str(), error)) << error;
    EXPECT_EQ(cross_build::readBytes(preset), cross_build::readBytes(results / cross_build::kPresetFile));
}

// The results of every build were written by it (edgeform_cross_build_writer): this build
// renders the same bytes as each, whatever its vector path.
TEST_P(CrossBuildState, ThisBuildRendersTheSameSamples)
{
    const Bytes expected = cross_build::readBytes(results / cross_build::kBlockFile);
    ASSERT_EQ(expected.size(), 2u * cross_build::kFrames * sizeof(float));
    // Compared as bytes, so even 0.0 against -0.0 would count as a difference.
    EXPECT_EQ(cross_build::samplesToBytes(cross_build::renderReferenceBlock()), expected);
}

TEST_P(CrossBuildState, APresetSavedThroughThePresetBarHasTheSameBytes)
{
    cross_build::applyReferenceState(writer);
    testing_host::ScratchFolder scratch("edgeform-cross-bar-");
    const fs::path preset = scratch.path / cross_build::kBarPresetFile;
    std::string failure;
    ASSERT_TRUE(cross_build::savePresetThroughBar(writer, scratch.path, preset, failure)) << failure;
    const Bytes expected = cross_build::readBytes(results / cross_build::kBarPresetFile);
    // Without this, two empty results would compare equal and prove nothing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(cross_build::readBytes(preset), expected);
}

TEST_P(CrossBuildState, BankLoadsIntoTheSameProgramsAndIsWrittenBackIdentically)
{
    Bytes bank = cross_build::readBytes(results / cross_build::kBankFile);
    ASSERT_FALSE(bank.empty());
    ASSERT_EQ(reader.setChunk(bank.data(), static_cast<int32_t>(bank.size()), false), 1);
    for (int32_t program = 0; program < 16; ++program) {
        // Settings and name are read from the selected program, so each one is selected before it
        // is checked.
        reader.setProgram(program);
        EXPECT_EQ(values(reader), cross_build::programSetting(program)) << program;
        EXPECT_EQ(programName(reader), "Cross " + std::to_string(program));
    }
    // The loop leaves program 15 selected; the reference's own program is selected again before
    // the bank is written back.
    reader.setProgram(cross_build::kCurrentProgram);
    EXPECT_TRUE(reader.getDitherMenuState());
    EXPECT_EQ(cross_build::bankChunk(reader), cross_build::readBytes(results / cross_build::kBankFile));
}

TEST_P(CrossBuildState, ProgramChunkAndPresetFileLoadAndAreWrittenBackIdentically)
{
    Bytes program = cross_build::readBytes(results / cross_build::kProgramFile);
    ASSERT_FALSE(program.empty());
    reader.setProgram(cross_build::kCurrentProgram);
    ASSERT_EQ(reader.setChunk(program.data(), static_cast<int32_t>(program.size()), true), 1);
    EXPECT_EQ(values(reader), cross_build::programSetting(cross_build::kCurrentProgram));
    EXPECT_EQ(programName(reader), "Cross 3");
    EXPECT_EQ(cross_build::programChunk(reader), program);

    // A new effect, so nothing the chunk put into `reader` can pass for something the preset file
    // loaded.
    CEdgeformEffect fresh(host);
    fresh.open();
    char error[64] = {};
    ASSERT_TRUE(fresh.loadPresetFile((results / cross_build::kPresetFile).string().c_str(), error)) << error;
    EXPECT_EQ(values(fresh), cross_build::programSetting(cross_build::kCurrentProgram));
    // Not "Cross 3" as in the chunk: the program took the file's name when the preset was saved.
    EXPECT_EQ(programName(fresh), "Cross");
    EXPECT_TRUE(fresh.getDitherMenuState());
    testing_host::ScratchFolder scratch("edgeform-cross-");
    const fs::path copy = scratch.path / cross_build::kPresetFile;
    ASSERT_TRUE(fresh.savePresetFile(copy.string().c_str(), error)) << error;
    EXPECT_EQ(cross_build::readBytes(copy), cross_build::readBytes(results / cross_build::kPresetFile));
    EXPECT_TRUE(platform::stubShownMessages().empty());
}

// A further build needs its name here and a results folder of the same name.
INSTANTIATE_TEST_SUITE_P(WrittenBy, CrossBuildState, ::testing::Values("linux", "win32", "win64"));

} // namespace
