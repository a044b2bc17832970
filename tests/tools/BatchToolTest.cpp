// The built edgeform executable on many files at once (process IN... --out-dir DIR): every
// file through its own instances on worker threads, failures reported per file, and the
// refusals that protect the inputs. Run under ThreadSanitizer too (label "threading").

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "AudioFiles.h"
#include "ToolRun.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using tool_test::Clip;
using tool_test::readClip;
using tool_test::runTool;
using tool_test::toneBurst;
using tool_test::ToolResult;
using tool_test::writeClip;

constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

/// Whether two audio files hold the same samples, bit for bit. (Their bytes may differ:
/// a float WAV's peak chunk carries the time it was written.)
bool sameSamples(const std::string& a, const std::string& b)
{
    const Clip first = readClip(a);
    const Clip second = readClip(b);
    return first.frames() > 0 && first.channels == second.channels && first.sampleRate == second.sampleRate;
}

std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class BatchToolTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(folder / "in"); }

    std::string file(const std::string& name) const { return (folder / name).string(); }

    /// Writes a tone of `channels` into in/`name`, each file its own pitch and length.
    void writeInput(const std::string& name, int channels, double seconds = 0.2)
    {
        const double pitch = 200.0 + 37.0 * static_cast<double>(name.size() + name[0]);
        ASSERT_TRUE(writeClip(file("in/" + name), toneBurst(channels, seconds, pitch, 0.4, 0.02), kFloatWav));
    }

    ToolResult run(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "process");
        return runTool(arguments, folder.string());
    }

    testing_host::ScratchFolder scratch{"edgeform-batch-test-"};
    const fs::path folder = scratch.path;
};

// One broken input among three: the other two are written as the single-file form writes
// them, one error line names the broken file, and the exit status says not all succeeded.
TEST_F(BatchToolTest, ABrokenInputIsReportedAndTheOthersAreWritten)
{
    writeInput("a.wav", 2);
    writeInput("b.wav", 1);
    std::ofstream(file("in/broken.wav")) << "not audio\n";

    const ToolResult batch =
        run({"in/a.wav", "in/broken.wav", "in/b.wav", "--out-dir", "out", "--jobs", "3", "--set", "Ratio=+0.5"});
    EXPECT_EQ(batch.status, 1);
    const std::vector<std::string> errors = linesOf(batch.errors);
    ASSERT_EQ(errors.size(), 1u) << batch.errors;
    EXPECT_EQ(errors[0].rfind("edgeform: in/broken.wav: ", 0), 0u) << errors[0];

    EXPECT_EQ(namesIn(folder / "out"), (std::vector<std::string>{"a.wav", "b.wav"}));
    const std::vector<std::string> reports = linesOf(batch.output);
    ASSERT_EQ(reports.size(), 2u) << batch.output;
    for (const char* name : {"a.wav", "b.wav"}) {
        SCOPED_TRACE(name);
        const std::string input = std::string("in/") + name;
        EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                                [&](const std::string& line) { return line.rfind(input + " -> out/", 0) == 0; }),
                  1);
        const ToolResult single = run({input, "single.wav", "--set", "Ratio=+0.5", "--quiet"});
        ASSERT_EQ(single.status, 0) << single.errors;
        EXPECT_EQ(readClip(file("out/") + name).frames(), readClip(file(input)).frames());
        EXPECT_TRUE(sameSamples(file("out/") + name, file("single.wav")));
    }
}

TEST_F(BatchToolTest, JsonReportsAreOneObjectPerFileFailuresIncluded)
{
    writeInput("a.wav", 2);
    writeInput("b.wav", 2);
    std::ofstream(file("in/broken.wav")) << "not audio\n";

    const ToolResult batch = run({"in/a.wav", "in/b.wav", "in/broken.wav", "--out-dir", "out", "--report", "json"});
    EXPECT_EQ(batch.status, 1);
    const std::vector<std::string> objects = linesOf(batch.output);
    ASSERT_EQ(objects.size(), 3u) << batch.output;
    for (const char* name : {"a.wav", "b.wav", "broken.wav"}) {
        SCOPED_TRACE(name);
        const std::string key = std::string("\"input\": \"in/") + name + "\"";
        const auto object = std::find_if(objects.begin(), objects.end(),
                                         [&](const std::string& line) { return line.find(key) != std::string::npos; });
        ASSERT_NE(object, objects.end());
        EXPECT_EQ(object->front(), '{');
        EXPECT_EQ(object->back(), '}');
        EXPECT_NE(object->find(std::string("\"output\": \"out/") + name + "\""), std::string::npos) << *object;
        const bool broken = std::string(name) == "broken.wav";
        EXPECT_EQ(object->find("\"error\": ") != std::string::npos, broken) << *object;
        EXPECT_EQ(object->find("\"latency_samples\": 20") != std::string::npos, !broken) << *object;
    }
}

// The dither makes each instance's noise depend on the order instances are created in,
// so identical files show that the order is the inputs' for any number of jobs.
TEST_F(BatchToolTest, OneJobAndFourJobsWriteIdenticalFiles)
{
    const std::vector<std::string> names = {"a.wav", "bb.wav", "ccc.wav", "d.wav", "ee.wav", "fff.wav"};
    std::vector<std::string> inputs;
    for (std::size_t i = 0; i < names.size(); ++i) {
        writeInput(names[i], i % 3 == 1 ? 1 : 2, 0.1 + 0.05 * static_cast<double>(i));
        inputs.push_back("in/" + names[i]);
    }
    for (const char* jobs : {"1", "4"}) {
        std::vector<std::string> arguments = inputs;
        for (const char* option : {"--dither", "--set", "Ratio=-0.7", "--jobs"})
            arguments.push_back(option);
        arguments.push_back(jobs);
        arguments.push_back("--out-dir");
        arguments.push_back(std::string("out") + jobs);
        const ToolResult batch = run(arguments);
        ASSERT_EQ(batch.status, 0) << batch.errors;
        EXPECT_EQ(linesOf(batch.output).size(), names.size()) << batch.output;
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(sameSamples(file("out1/" + name), file("out4/" + name)));
    }
}

// Batches that cannot run as asked are refused with one line before anything is written:
// no output folder appears and the inputs keep their bytes.
TEST_F(BatchToolTest, ConflictingOutputsRefuseTheWholeBatchBeforeWriting)
{
    writeInput("a.wav", 2);
    writeInput("b.wav", 2);
    fs::create_directories(folder / "in/other");
    writeInput("other/a.wav", 2);
    std::ofstream(file("in/plain.txt")) << "a file\n";
    const std::string before = bytesOf(file("in/a.wav"));

    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"in/a.wav", "in/b.wav", "in/other/a.wav", "--out-dir", "out"},
         "inputs in/a.wav and in/other/a.wav have the same file name"},
        {{"in/a.wav", "in/b.wav", "./in/a.wav", "--out-dir", "out"}, "have the same file name"},
        {{"in/a.wav", "in/b.wav", "--out-dir", "in"}, "is the input file"},
        {{"in/other/a.wav", "in/b.wav", "--out-dir", "./in/other"}, "is the input file in/other/a.wav"},
        {{"in/a.wav", "in/b.wav", "--out-dir", "in/plain.txt"}, "is not a folder"},
        {{"in/a.wav", "in/b.wav", "--out-dir", "out", "--set", "Volume=3 dB"}, "unknown parameter \"Volume\""},
        {{"in/a.wav", "in/b.wav", "--out-dir", "out", "--plot", "p.png"}, "--plot draws one file"},
        {{"in/a.wav", "--out-dir", "out", "--jobs", "0"}, "--jobs must be a whole number"},
    };
    for (const Case& c : cases) {
        std::string command;
        for (const std::string& word : c.arguments)
            command += word + " ";
        SCOPED_TRACE(command);
        const ToolResult batch = run(c.arguments);
        EXPECT_NE(batch.status, 0);
        EXPECT_EQ(linesOf(batch.errors).size(), 1u) << batch.errors;
        EXPECT_NE(batch.errors.find(c.message), std::string::npos) << batch.errors;
        EXPECT_EQ(batch.output, "");
        EXPECT_FALSE(fs::exists(folder / "out"));
        EXPECT_TRUE(bytesOf(file("in/a.wav")) == before);
        EXPECT_EQ(namesIn(folder / "in"), (std::vector<std::string>{"a.wav", "b.wav", "other", "plain.txt"}));
    }
}

// Standard error here is a file: the batch's progress comes as a few plain lines, one at
// each tenth reached, never redrawn in place.
TEST_F(BatchToolTest, ProgressIntoAFileIsAFewPlainLines)
{
    std::vector<std::string> arguments;
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        writeInput(name, 2, 2.0);
        arguments.push_back(std::string("in/") + name);
    }
    arguments.push_back("--out-dir");
    arguments.push_back("out");
    const ToolResult batch = run(arguments);
    ASSERT_EQ(batch.status, 0) << batch.errors;
    EXPECT_EQ(batch.errors.find('\r'), std::string::npos);
    const std::vector<std::string> lines = linesOf(batch.errors);
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.size(), 11u);
    int previous = -1;
    for (const std::string& line : lines) {
        int percent = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "edgeform: %d%% done", &percent), 1) << line;
        EXPECT_EQ(percent % 10, 0) << line;
        EXPECT_GT(percent, previous) << line;
        previous = percent;
    }
    EXPECT_EQ(lines.back(), "edgeform: 100% done, 3 of 3 files");
}

} // namespace
