// The Linux settings file: what is written reads back byte for byte, a damaged file
// costs only its damaged values, and saving replaces the file as a whole.

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "ScopedEnvironment.h"
#include "platform/SettingsStorage.h"
#include "platform/UserFolders.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::openSettingsStorage;
using platform::SettingsStorage;

// A file that can't be opened gives an empty string, not an error.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Missing parent folders are created first. The stream is a temporary, so it is flushed and closed
// when the statement ends and the content is there for the next reader.
void writeFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Points XDG_CONFIG_HOME at a scratch folder, so that storages opened by a test work there and not
// on the user's own settings. Members are destroyed in reverse order: the variable gets its old
// value back before the scratch folder object goes.
class SettingsStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        configHome_ = folder_.path / "config";
        environment_.set("XDG_CONFIG_HOME", configHome_.string());
    }

    // Built from configHome_ on each call. A test that moves the folder must change both
    // configHome_ and the variable, or this path and the storage's path part ways.
    fs::path settingsFile() const { return configHome_ / "Kelt Plugins" / "Edgeform.conf"; }

    // Lists the folder of the settings file, so that a leftover temporary shows up as a second
    // name. Throws if that folder doesn't exist.
    std::vector<std::string> filesBesideSettings() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(settingsFile().parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Opens a new storage, so values read from it come from the file and not from the object that
    // wrote them. The check is EXPECT because ASSERT can't be used in a function that returns a
    // value.
    std::unique_ptr<SettingsStorage> loaded(bool expectFound = true) const
    {
        std::unique_ptr<SettingsStorage> storage = openSettingsStorage("Edgeform");
        EXPECT_EQ(storage->load(), expectFound);
        return storage;
    }

    testing_host::ScratchFolder folder_;
    edgeform_test::ScopedEnvironment environment_;
    fs::path configHome_;
};

// All 256 byte values in order, starting with NUL, so the text also shows whether anything on the
// way treats it as a C string.
std::string everyByte()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    return bytes;
}

TEST_F(SettingsStorageTest, EveryKindOfValueReadsBackAsWritten)
{
    using Value = std::variant<int32_t, std::string>;
    // Besides the extremes of int32_t, these cases use the format's own characters in values and
    // names: separator, line break, backslash, a leading '#' and the empty name. The long text
    // ends in a different character, so a lost end would be noticed.
    const std::vector<std::pair<std::string, Value>> values = {
        {"OverMode", int32_t{3}},
        {"No Latency Mode", int32_t{1}},
        {"Lowest", int32_t{INT32_MIN}},
        {"Highest", int32_t{INT32_MAX}},
        {"PresetPath", std::string("/home/alice/Presets/Drums & Bass")},
        {"Line breaks", std::string("first\nsecond\r\nthird\n")},
        {"Equals", std::string("=a=b==")},
        {"Backslashes", std::string("\\n is not a line break \\\\ \\x41 \\")},
        {"UTF-8", std::string("Pr\xC3\xA9sets \xE2\x9C\x93 \xF0\x9F\x8E\xB8")},
        {"Long", std::string(300, 'L') + "!"},
        {"Every byte", everyByte()},
        {"Empty", std::string()},
        {"Name = with\nbreak\\", std::string("odd name")},
        {"#not a comment", int32_t{-7}},
        {"", std::string("empty name")},
    };
    {
        // This storage is gone before the reading part starts, so nothing can be answered from its
        // memory.
        std::unique_ptr<SettingsStorage> storage = openSettingsStorage("Edgeform");
        for (const auto& [name, value] : values) {
            if (std::holds_alternative<int32_t>(value)) {
                storage->writeInt(name, std::get<int32_t>(value));
            } else {
                storage->writeString(name, std::get<std::string>(value));
            }
        }
        ASSERT_TRUE(storage->save());
    }

    const std::unique_ptr<SettingsStorage> storage = loaded();
    for (const auto& [name, value] : values) {
        SCOPED_TRACE(name);
        std::string text;
        // Numbers must be readable as text too, so this is asserted for both kinds.
        ASSERT_TRUE(storage->readString(name, text));
        int32_t number = 0;
        if (std::holds_alternative<int32_t>(value)) {
            ASSERT_TRUE(storage->readInt(name, number));
            EXPECT_EQ(number, std::get<int32_t>(value));
        } else {
            EXPECT_EQ(text, std::get<std::string>(value));
            // None of the texts above is a number, so reading one as an integer must fail.
            EXPECT_FALSE(storage->readInt(name, number));
        }
    }
    const std::string file = readFile(settingsFile());
    EXPECT_EQ(file[0], '#') << "a first comment line";
    // The leading line break in the pattern ties the match to the start of a line. It can be
    // relied on because the first line is a comment.
    EXPECT_NE(file.find("\nNo Latency Mode=1\n"), std::string::npos) << "names with spaces stay readable";
}

TEST_F(SettingsStorageTest, LongTextsAreCutAtTheLimitWithoutSplittingACharacter)
{
    // The limit counts bytes, not characters, which is why a two-byte character can lie across it.
    const size_t limit = platform::kMaxSettingTextBytes;
    struct Case {
        const char* name;
        std::string written;
        std::string kept;
    };
    const std::string accent = "\xC3\xA9";
    // In the third case limit - 1 letters plus two bytes make limit + 1. A plain cut would keep
    // half the character, so all of it goes and limit - 1 bytes remain. In the fourth, limit - 2
    // plus two bytes is exactly the limit, so only the "x" is dropped.
    const Case cases[] = {
        {"exactly at the limit", std::string(limit, 'a'), std::string(limit, 'a')},
        {"one byte over", std::string(limit + 1, 'b'), std::string(limit, 'b')},
        {"a character across the limit", std::string(limit - 1, 'c') + accent, std::string(limit - 1, 'c')},
        {"a character ending at the limit", std::string(limit - 2, 'd') + accent + "x",
         std::string(limit - 2, 'd') + accent},
    };
    {
        std::unique_ptr<SettingsStorage> storage = openSettingsStorage("Edgeform");
        for (const Case& c : cases) {
            storage->writeString(c.name, c.written);
        }
        ASSERT_TRUE(storage->save());
    }
    const std::unique_ptr<SettingsStorage> storage = loaded();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        ASSERT_TRUE(storage->readString(c.name, text));
        EXPECT_EQ(text, c.kept);
    }
}

TEST_F(SettingsStorageTest, WithoutAFileEveryReadIsMissing)
{
    const std::unique_ptr<SettingsStorage> storage = loaded(false);
    // Starting values that differ from zero and empty show that a failed read leaves its output
    // argument untouched.
    int32_t number = 5;
    std::string text = "kept";
    EXPECT_FALSE(storage->readInt("OverMode", number));
    EXPECT_FALSE(storage->readString("PresetPath", text));
    EXPECT_EQ(number, 5);
    EXPECT_EQ(text, "kept");
}

// Each damaged or mistyped value reads as missing; the others are still read.
TEST_F(SettingsStorageTest, BadValuesReadAsMissingAndGoodOnesStillRead)
{
    // The two range cases lie one past INT32_MAX and one below INT32_MIN. Good values stand
    // before, between and after the bad ones, so a reader that gave up at a bad line would miss
    // the later ones. The last line has no line break on purpose.
    writeFile(settingsFile(), "# hand-edited\n"
                              "Good=7\n"
                              "Word=abc\n"
                              "Too big=2147483648\n"
                              "Too small=-2147483649\n"
                              "Leading space= 1\n"
                              "Plus=+5\n"
                              "Trailing=5x\n"
                              "Hex=0x10\n"
                              "Broken escape=a\\qb\n"
                              "Cut escape=a\\x4\n"
                              "No separator\n"
                              "\n"
                              "Windows line=4\r\n"
                              "Over-long=" +
                                  std::string(20000, 'o') +
                                  "\n"
                                  "Good text=still here\n"
                                  "Twice=1\n"
                                  "Twice=2\n"
                                  "Last line without break=9");
    struct Case {
        const char* name;
        bool readsAsNumber;
        int32_t number;
        bool readsAsText;
    };
    // A malformed number is still valid text, so "Plus" and "Hex" fail only as integers. A bad
    // escape or an over-long line loses the value for both kinds of read. Of the two "Twice" lines
    // the later one counts, and the carriage return of "Windows line" is not part of its value.
    const Case cases[] = {
        {"Good", true, 7, true},
        {"Word", false, 0, true},
        {"Too big", false, 0, true},
        {"Too small", false, 0, true},
        {"Leading space", false, 0, true},
        {"Plus", false, 0, true},
        {"Trailing", false, 0, true},
        {"Hex", false, 0, true},
        {"Broken escape", false, 0, false},
        {"Cut escape", false, 0, false},
        {"No separator", false, 0, false},
        {"Windows line", true, 4, true},
        {"Over-long", false, 0, false},
        {"Good text", false, 0, true},
        {"Twice", true, 2, true},
        {"Last line without break", true, 9, true},
        {"# hand-edited", false, 0, false},
    };
    const std::unique_ptr<SettingsStorage> storage = loaded();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t number = -1;
        std::string text;
        EXPECT_EQ(storage->readInt(c.name, number), c.readsAsNumber);
        // A failed read must leave the -1 set above.
        EXPECT_EQ(number, c.readsAsNumber ? c.number : -1);
        EXPECT_EQ(storage->readString(c.name, text), c.readsAsText);
    }
}

TEST_F(SettingsStorageTest, AFileOfRandomBytesNeverCrashesTheReader)
{
    // The fixed seed gives the same files on every run with the same standard library, so a
    // failing round can be repeated.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 20; ++round) {
        std::string content;
        const size_t size = 1 + static_cast<size_t>(random() % 50000);
        for (size_t i = 0; i < size; ++i) {
            // Values 0 to 15 become line breaks, 16 to 31 separators and 32 to 39 backslashes.
            // About one byte in 16 therefore ends a line, which keeps most lines short.
            const int b = byte(random);
            // Plenty of line breaks, separators and escapes, so that lines get parsed.
            content += b < 16 ? '\n' : b < 32 ? '=' : b < 40 ? '\\' : static_cast<char>(b);
        }
        // The leading line break ends whatever random line came before, so this entry stands on a
        // line of its own. Reading it back shows that the reader got through to the end.
        content += "\nOverMode=2\n";
        writeFile(settingsFile(), content);

        const std::unique_ptr<SettingsStorage> storage = loaded();
        int32_t overMode = 0;
        ASSERT_TRUE(storage->readInt("OverMode", overMode));
        EXPECT_EQ(overMode, 2);
    }
}

TEST_F(SettingsStorageTest, SomethingOtherThanAFileIsNotRead)
{
    fs::create_directories(settingsFile().parent_path());
    ASSERT_EQ(mkfifo(settingsFile().c_str(), 0600), 0);
    // A FIFO without a writer would block a plain open for ever.
    loaded(false);
    // The name must be free again before a folder can take it.
    fs::remove(settingsFile());

    fs::create_directory(settingsFile());
    loaded(false);
    fs::remove(settingsFile());

    // 2 << 20 is 2,097,152 bytes of filler. load() must return false although the last line is
    // well formed, unlike the 20,000-byte line above, which costs only itself.
    writeFile(settingsFile(), std::string(2 << 20, 'x') + "\nOverMode=1\n");
    loaded(false);
}

TEST_F(SettingsStorageTest, SavingReplacesTheStoredValuesAsAWhole)
{
    {
        std::unique_ptr<SettingsStorage> storage = openSettingsStorage("Edgeform");
        storage->writeInt("OverMode", 1);
        storage->writeString("PresetPath", "/old");
        ASSERT_TRUE(storage->save());
    }
    {
        // Loads the old values first, to show that save() writes only what was given to this
        // object and doesn't merge in what it loaded.
        std::unique_ptr<SettingsStorage> storage = loaded();
        storage->writeInt("OverMode", 2);
        storage->writeInt("OverMode", 3); // a name given twice: last value, first place
        storage->writeInt("No Latency Mode", 1);
        ASSERT_TRUE(storage->save());
    }
    const std::unique_ptr<SettingsStorage> storage = loaded();
    int32_t number = 0;
    std::string text;
    EXPECT_TRUE(storage->readInt("OverMode", number));
    EXPECT_EQ(number, 3);
    EXPECT_FALSE(storage->readString("PresetPath", text)) << "only loaded, never given: not kept";
    const std::string file = readFile(settingsFile());
    // Skips the first comment line and compares all the rest, so order counts as well: OverMode
    // keeps the place of its first write with the value of its second.
    EXPECT_EQ(file.substr(file.find('\n') + 1), "OverMode=3\nNo Latency Mode=1\n");
    EXPECT_EQ(filesBesideSettings(), std::vector<std::string>{"Edgeform.conf"});
}

TEST_F(SettingsStorageTest, SavingCreatesMissingFolders)
{
    // Neither "new" nor "config home" exists yet, so save() has to create several levels.
    configHome_ = folder_.path / "new" / "config home";
    environment_.set("XDG_CONFIG_HOME", configHome_.string());
    std::unique_ptr<SettingsStorage> storage = openSettingsStorage("Edgeform");
    storage->writeInt("OverMode", 2);

    ASSERT_TRUE(storage->save());

    int32_t number = 0;
    // The temporary storage lives until the end of the statement, long enough for the read.
    EXPECT_TRUE(loaded()->readInt("OverMode", number));
    EXPECT_EQ(number, 2);
}

TEST_F(SettingsStorageTest, AFailedSaveLeavesTheOldFileAndNoTemporary)
{
    // This file lies under the original config folder and must come through both failed saves
    // below unchanged.
    writeFile(settingsFile(), "OverMode=1\n");
    {
        // A folder where the file should be: the rename fails after the temporary is written.
        configHome_ = folder_.path / "other";
        environment_.set("XDG_CONFIG_HOME", configHome_.string());
        fs::create_directories(settingsFile());
        // The folder is given content so that it isn't an empty one. A rename can't put a regular
        // file in the place of a folder.
        writeFile(settingsFile() / "occupied", "x");
        std::unique_ptr<SettingsStorage> storage = openSettingsStorage("Edgeform");
        storage->writeInt("OverMode", 2);
        EXPECT_FALSE(storage->save());
        // The one name expected here is the blocking folder itself. Anything more would be a
        // temporary left by the failed save.
        EXPECT_EQ(filesBesideSettings(), std::vector<std::string>{"Edgeform.conf"});
    }
    {
        // A file where a folder should be: nothing can be created.
        environment_.set("XDG_CONFIG_HOME", (folder_.path / "config" / "Kelt Plugins" / "Edgeform.conf").string());
        // The variable now names a regular file, so each path below it runs through something that
        // isn't a folder.
        std::unique_ptr<SettingsStorage> storage = openSettingsStorage("Edgeform");
        storage->writeInt("OverMode", 3);
        EXPECT_FALSE(storage->save());
    }
    // The path is spelled out because configHome_ still points to "other".
    EXPECT_EQ(readFile(folder_.path / "config" / "Kelt Plugins" / "Edgeform.conf"), "OverMode=1\n");
}

// Several instances closing at once each save their whole set of values; whichever
// rename lands last wins, and every reader meanwhile sees one writer's whole set.
TEST_F(SettingsStorageTest, WritersRacingLeaveOneWholeFile)
{
    constexpr int kWriters = 4;
    constexpr int kSaves = 40;
    // Both length and letter depend on the writer: writer 0 gives 300 times 'a', writer 2 gives
    // 302 times 'c'. A mix of two writers' texts, or a shortened one, therefore equals none of
    // them.
    const auto valuesOf = [](int writer) { return std::string(300 + writer, static_cast<char>('a' + writer)); };
    {
        // A whole file must exist before the reader starts, or its first load() would fail and be
        // counted as a torn read.
        std::unique_ptr<SettingsStorage> first = openSettingsStorage("Edgeform");
        first->writeInt("Writer", 0);
        first->writeString("Text", valuesOf(0));
        // "Writer" and "Check" hold the same number and are given before and after the text, so a
        // file put together from two writers can show up as a mismatch.
        first->writeInt("Check", 0);
        ASSERT_TRUE(first->save());
    }
    // Shared between threads, hence atomic. The threads only count failures, and the main thread
    // checks the totals after joining them.
    std::atomic<bool> writing{true};
    std::atomic<int> failedSaves{0};
    std::atomic<int> tornReads{0};
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        // The writer's number is captured by value because the loop goes on changing it. The rest
        // is captured by reference, which holds because all threads are joined before the test
        // returns.
        writers.emplace_back([&, writer] {
            for (int i = 0; i < kSaves; ++i) {
                // A new storage for each save acts like a separate instance. No thread may change
                // the environment meanwhile, since setenv isn't thread-safe.
                std::unique_ptr<SettingsStorage> storage = openSettingsStorage("Edgeform");
                storage->writeInt("Writer", writer);
                storage->writeString("Text", valuesOf(writer));
                storage->writeInt("Check", writer);
                if (!storage->save()) {
                    ++failedSaves;
                }
            }
        });
    }
    std::thread reader([&] {
        while (writing.load()) {
            std::unique_ptr<SettingsStorage> storage = openSettingsStorage("Edgeform");
            int32_t writer = -1;
            int32_t check = -2;
            std::string text;
            // The checks run from left to right, so valuesOf() is called only with a number that
            // was read and matched.
            if (!storage->load() || !storage->readInt("Writer", writer) || !storage->readInt("Check", check) ||
                !storage->readString("Text", text) || writer != check || text != valuesOf(writer)) {
                ++tornReads;
            }
        }
    });
    // Writers are joined before the flag is cleared, so the reader keeps loading until the last
    // save is done. Clearing it first would leave later saves unobserved.
    for (std::thread& thread : writers) {
        thread.join();
    }
    writing.store(false);
    reader.join();

    EXPECT_EQ(failedSaves.load(), 0);
    EXPECT_EQ(tornReads.load(), 0);
    const std::unique_ptr<SettingsStorage> storage = loaded();
    int32_t writer = -1;
    std::string text;
    ASSERT_TRUE(storage->readInt("Writer", writer));
    ASSERT_TRUE(storage->readString("Text", text));
    // Which writer comes last is up to the scheduler, so the text is checked against the number
    // found in the file and not against a fixed winner.
    EXPECT_EQ(text, valuesOf(writer));
    EXPECT_EQ(filesBesideSettings(), std::vector<std::string>{"Edgeform.conf"}) << "no temporary left behind";
}

} // namespace
