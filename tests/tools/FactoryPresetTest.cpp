// The factory presets as a user gets them: every file the build wrote goes through the
// batch tool over the demo's drum loop and must do to the attacks what its table row says;
// and the generator refuses a table with a mistake in it.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AudioFiles.h"
#include "ToolRun.h"
#include "support/ScratchFolder.h"
#include "effect/EdgeformParameters.h"
#include "presets/factory/CFactoryPresetTable.h"
#include "tools/edgeform/DrumLoop.h"

namespace {

namespace fs = std::filesystem;
using tool_test::Clip;
using tool_test::runTool;
using tool_test::ToolResult;

/// How far the gain change must lean one way: the largest boost of a preset that makes
/// attacks louder is at least this much, and at least this much above its largest cut
/// (and the other way round for one that makes them softer).
constexpr double kClearLeanDecibels = 2.0;
/// Output peak no preset may reach on the loop (it peaks at -3 dBFS going in).
constexpr double kPeakCeilingDbfs = -1.0;

CFactoryPresetTable readFactoryTable()
{
    CFactoryPresetTable table;
    std::ifstream stream(EDGEFORM_FACTORY_TABLE);
    std::string error;
    EXPECT_TRUE(table.read(stream, EDGEFORM_FACTORY_TABLE, error)) << error;
    return table;
}

fs::path presetFile(const CFactoryPresetTable::Preset& preset)
{
    return fs::path(EDGEFORM_FACTORY_PRESETS) / preset.folder / (preset.name + ".kpt");
}

/// The number after "key": in the tool's JSON report; NaN when the key is missing.
double reportNumber(const std::string& report, const std::string& key)
{
    const std::string marker = "\"" + key + "\": ";
    const std::size_t at = report.find(marker);
    return at == std::string::npos ? std::nan("") : std::strtod(report.c_str() + at + marker.size(), nullptr);
}

/// The text of "key": "..." in the tool's JSON report; empty when the key is missing.
std::string reportText(const std::string& report, const std::string& key)
{
    const std::string marker = "\"" + key + "\": \"";
    const std::size_t at = report.find(marker);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + marker.size();
    return report.substr(start, report.find('"', start) - start);
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// Half a unit in the last decimal place the display text shows: how far the value behind
/// it may lie from the number it shows.
double displayResolution(const std::string& display)
{
    const std::size_t point = display.find('.');
    if (point == std::string::npos)
        return 0.5;
    std::size_t decimals = 0;
    while (point + 1 + decimals < display.size() &&
           std::isdigit(static_cast<unsigned char>(display[point + 1 + decimals])))
        ++decimals;
    return 0.5 * std::pow(10.0, -static_cast<double>(decimals));
}

class FactoryPresetFolder : public ::testing::Test {
protected:
    std::string file(const std::string& name) const { return (folder / name).string(); }

    testing_host::ScratchFolder scratch{"edgeform-factory-test-"};
    const fs::path folder = scratch.path;
};

using FactoryPresetTest = FactoryPresetFolder;

TEST_F(FactoryPresetTest, EachPresetShapesTheDrumLoopAsItsRowSays)
{
    const edgeform_tool::DrumLoop loop = edgeform_tool::synthesiseDrumLoop(48000.0);
    Clip drums;
    drums.channels = {loop.left, loop.right};
    ASSERT_TRUE(tool_test::writeClip(file("drums.wav"), drums, SF_FORMAT_WAV | SF_FORMAT_FLOAT));

    const CFactoryPresetTable table = readFactoryTable();
    ASSERT_FALSE(table.presets().empty());
    for (const CFactoryPresetTable::Preset& preset : table.presets()) {
        SCOPED_TRACE(preset.folder + "/" + preset.name);
        const ToolResult run = runTool(
            {"process", "drums.wav", "out.wav", "--preset", presetFile(preset).string(), "--report", "json", "--quiet"},
            folder.string());
        ASSERT_EQ(run.status, 0) << run.errors;

        // The file holds what the row states, as the module reads it back.
        for (int p = 0; p < edgeform::kEdgeformParameterCount; ++p) {
            const corvel::ParameterDescriptor& descriptor = edgeform::kEdgeformParameters[p];
            const std::string& stated = preset.valueTexts[static_cast<std::size_t>(p)];
            const std::string shown = reportText(run.output, descriptor.name);
            ASSERT_FALSE(shown.empty()) << descriptor.name << " missing from " << run.output;
            if (descriptor.isSwitch) {
                EXPECT_EQ(lowered(shown), lowered(stated)) << descriptor.name;
            } else {
                EXPECT_NEAR(std::strtod(shown.c_str(), nullptr), std::strtod(stated.c_str(), nullptr),
                            displayResolution(shown) + 1e-6)
                    << descriptor.name << " shows " << shown << " for " << stated;
            }
        }

        const double boost = reportNumber(run.output, "largest_boost_db");
        const double cut = -reportNumber(run.output, "largest_cut_db");
        // Both are magnitudes, so this also makes the leading one at least the lean itself.
        const double lean = preset.attacks == CFactoryPresetTable::Attacks::Louder ? boost - cut : cut - boost;
        EXPECT_GE(lean, kClearLeanDecibels) << "largest boost " << boost << " dB, largest cut " << cut << " dB";
        EXPECT_LT(reportNumber(run.output, "output_peak_dbfs"), kPeakCeilingDbfs);
    }
}

TEST(FactoryPresetBuild, HoldsExactlyThePresetsOfTheTable)
{
    const CFactoryPresetTable table = readFactoryTable();
    std::set<fs::path> expected;
    for (const CFactoryPresetTable::Preset& preset : table.presets())
        expected.insert(presetFile(preset));
    std::set<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(EDGEFORM_FACTORY_PRESETS)) {
        if (!entry.is_directory())
            continue;
        for (const fs::directory_entry& inner : fs::directory_iterator(entry.path())) {
            if (inner.path().extension() == ".kpt")
                found.insert(inner.path());
        }
    }
    EXPECT_EQ(found, expected);
}

using FactoryPresetGeneratorTest = FactoryPresetFolder;

const char kHeader[] =
    "Folder\tName\tAttacks\tIn\tGain\tThreshold\tDeadBand\tRatio\tOvershoot\tRise Time\tRecovery\tOverdrive\n";
const char kGoodRow[] = "Drums\tGood Kick\tlouder\tIn\t-6 dB\t-35 dB\t0 dB\t+0.5\t30 ms\t3 ms\t100 ms\t0 %\n";

class GeneratorRun {
public:
    /// Runs the generator on `tableText` (written as table.tsv in `folder`), writing into
    /// folder/out.
    GeneratorRun(const fs::path& folder, const std::string& tableText) : output(folder / "out")
    {
        std::ofstream(folder / "table.tsv") << tableText;
        const fs::path errors = folder / "errors.txt";
        const std::string command = std::string("'") + EDGEFORM_FACTORY_GENERATOR + "' '" +
                                    (folder / "table.tsv").string() + "' '" + output.string() + "' 2> '" +
                                    errors.string() + "'";
        const int result = std::system(command.c_str());
        status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
        std::ifstream stream(errors);
        std::ostringstream text;
        text << stream.rdbuf();
        message = text.str();
    }

    /// Every .kpt file below the output folder.
    std::set<fs::path> presetFiles() const
    {
        std::set<fs::path> files;
        std::error_code ignored;
        for (fs::recursive_directory_iterator it(output, ignored), end; it != end; it.increment(ignored)) {
            if (it->path().extension() == ".kpt")
                files.insert(it->path());
        }
        return files;
    }

    fs::path output;
    int status = -1;
    std::string message;
};

TEST_F(FactoryPresetGeneratorTest, RefusesATableWithAMistakeAndWritesNothing)
{
    struct Case {
        const char* what;
        std::string table;
        const char* message; ///< part of the one line of error
        int line;            ///< the line the error names
    };
    const std::string header = kHeader;
    const std::string good = kGoodRow;
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const Case cases[] = {
        {"unknown parameter", replaced(header, "Overshoot", "Overshot") + good, "unknown column \"Overshot\"", 1},
        {"parameter missing", replaced(header, "\tOverdrive", "") + replaced(good, "\t0 %", ""),
         "no column for the parameter \"Overdrive\"", 1},
        {"parameter twice", replaced(header, "Gain", "Ratio") + good, "column \"Ratio\" appears twice", 1},
        {"value above the range", header + replaced(good, "+0.5", "+1.5"), "Ratio \"+1.5\" is outside", 2},
        {"magnitude for a cut", header + replaced(good, "-35 dB", "35 dB"), "Threshold \"35 dB\" is outside", 2},
        {"another unit", header + replaced(good, "30 ms", "30 dB"), "has the unit \"dB\"", 2},
        {"not a number", header + replaced(good, "-6 dB", "loud"), "Gain \"loud\" is not a number", 2},
        {"switch word", header + replaced(good, "\tIn\t", "\tOn\t"), "expected In or Out", 2},
        {"name of 24 bytes", header + replaced(good, "Good Kick", "Twenty-Four Bytes Long!!"),
         "is 24 bytes; a program name holds at most 23", 2},
        {"same file twice", header + good + replaced(good, "Good Kick", "good kick"), "is already on line 2", 3},
        {"name with a path", header + replaced(good, "Good Kick", "../Kick"), "holds a character", 2},
        {"intent word", header + replaced(good, "louder", "punchier"), "expected louder or softer", 2},
        {"cell missing", header + replaced(good, "\t3 ms", ""), "11 cells where the header has 12", 2},
        {"no presets", header, "the table holds no presets", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GeneratorRun run(folder, c.table);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.message.find("table.tsv:" + std::to_string(c.line) + ": "), std::string::npos) << run.message;
        EXPECT_NE(run.message.find(c.message), std::string::npos) << run.message;
        EXPECT_EQ(std::count(run.message.begin(), run.message.end(), '\n'), 1) << run.message;
        EXPECT_TRUE(run.presetFiles().empty());
    }
}

TEST_F(FactoryPresetGeneratorTest, WritesTheTableAndDropsPresetsItNoLongerNames)
{
    const fs::path output = folder / "out";
    fs::create_directories(output / "Drums");
    fs::create_directories(output / "Old");
    std::ofstream(output / "Drums" / "Renamed Kick.kpt") << "stale";
    std::ofstream(output / "Old" / "Dropped.kpt") << "stale";
    std::ofstream(output / "Drums" / "notes.txt") << "not a preset";

    // Comments, blank lines, runs of tabs, letter case in words and units, and a CR LF end.
    const GeneratorRun run(folder, std::string("# a comment line\n\n") + kHeader + kGoodRow +
                                       "Bass\t\t\tSoft Fingers\t\tsofter\tin\t+1 DB\t-45 dB\t0 dB\t-0.3\t15 MS\t"
                                       "2 ms\t100 ms\t0 %\r\n");
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(run.presetFiles(),
              (std::set<fs::path>{output / "Drums" / "Good Kick.kpt", output / "Bass" / "Soft Fingers.kpt"}));
    EXPECT_FALSE(fs::exists(output / "Old")) << "a folder left empty stays behind";
    EXPECT_TRUE(fs::exists(output / "Drums" / "notes.txt")) << "only preset files are the generator's to remove";
}

} // namespace
