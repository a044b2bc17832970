// The editor's options on the stub settings storage: what is read keeps what is missing,
// what was not changed is never written (a host's scan must write nothing), and what one
// instance writes the next one reads.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/stub/StubSettings.h"
#include "presets/CSettingsStore.h"
#include "presets/EditorSettings.h"

namespace {

using Stored = std::vector<std::pair<std::string, std::string>>;

// Seeding, stores and checks must share this name, as the stub keeps its values by name.
constexpr const char* kName = "Edgeform";

// The stub is reached through free functions, so its values and counts outlive a test; resetting
// at both ends keeps one test's settings from reaching another.
class CSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { platform::stubResetSettings(); }
    void TearDown() override { platform::stubResetSettings(); }
};

// Compares the same five fields that changed() sets. A field left out here can be lost in a round
// trip without a test noticing.
bool same(const EditorSettings& a, const EditorSettings& b)
{
    return a.overMode == b.overMode && a.noLatencyMode == b.noLatencyMode && a.presetPath == b.presetPath &&
           a.showPresetsPath == b.showPresetsPath && a.backwardCompatibilityMode == b.backwardCompatibilityMode;
}

// The path holds a line break and an equals sign on purpose: both must survive storing and reading
// back, whatever separates the entries in storage.
EditorSettings changed()
{
    EditorSettings settings;
    settings.overMode = 3;
    settings.noLatencyMode = 1;
    settings.presetPath = "/home/alice/Presets/Drums\nand = Bass";
    settings.showPresetsPath = 0;
    settings.backwardCompatibilityMode = 1;
    return settings;
}

TEST_F(CSettingsStoreTest, FirstUseKeepsTheRecordAndWritesNothing)
{
    EditorSettings settings;
    settings.presetPath = "/default/presets";
    const EditorSettings before = settings;
    {
        CSettingsStore store(kName);
        store.read(settings);
        EXPECT_TRUE(same(settings, before));
        // True means that nothing failed, not that something was stored: the record equals what
        // read() left, so there is nothing to write.
        EXPECT_TRUE(store.write(settings));
    }
    {
        // An instance created and destroyed without reading, as while a host scans.
        CSettingsStore store(kName);
        EXPECT_TRUE(store.write(EditorSettings{}));
    }
    // The count belongs to the stub and not to a store, so this one check covers both instances
    // above.
    EXPECT_EQ(platform::stubSettingsWrites(), 0);
}

TEST_F(CSettingsStoreTest, ReadsInItsOrderAndWritesInItsOrder)
{
    // Only one key is stored, so the reads recorded below show that missing keys are asked for as
    // well. Seeding this way does not add to the write count checked later.
    platform::stubStoreSettings(kName, {{"OverMode", "1"}});
    EditorSettings settings;
    CSettingsStore store(kName);
    store.read(settings);
    // PresetPath is read fifth but written third, so the two orders are checked apart and one list
    // cannot serve for both. Zoom is looked up last and is not among the five pairs written below.
    EXPECT_EQ(platform::stubSettingsReads(),
              (std::vector<std::string>{"OverMode", "No Latency Mode", "Show Presets Path",
                                        "Backward Compatibility Mode", "PresetPath", "Zoom"}));

    ASSERT_TRUE(store.write(changed()));

    // One write() counts once, although it stores five values.
    EXPECT_EQ(platform::stubSettingsWrites(), 1);
    EXPECT_EQ(platform::stubStoredSettings(kName), (Stored{{"OverMode", "3"},
                                                           {"No Latency Mode", "1"},
                                                           {"PresetPath", changed().presetPath},
                                                           {"Show Presets Path", "0"},
                                                           {"Backward Compatibility Mode", "1"}}));
}

TEST_F(CSettingsStoreTest, AChangedRecordIsWrittenOnceAndReadBackByTheNextInstance)
{
    {
        CSettingsStore store(kName);
        EditorSettings settings;
        store.read(settings);
        settings = changed();
        EXPECT_TRUE(store.write(settings));
        // After a successful write the store has to compare with the record it just wrote and no
        // longer with the one it read, or this second call would store the same values again.
        EXPECT_TRUE(store.write(settings)) << "already stored: nothing to write";
    }
    EXPECT_EQ(platform::stubSettingsWrites(), 1);

    // A separate instance has no memory of the write, so what it returns must have come from
    // storage.
    CSettingsStore next(kName);
    EditorSettings settings;
    next.read(settings);
    EXPECT_TRUE(same(settings, changed()));
    EXPECT_TRUE(next.write(settings));
    EXPECT_EQ(platform::stubSettingsWrites(), 1) << "read and unchanged: nothing written";
}

TEST_F(CSettingsStoreTest, StoredValuesAreTakenAsTheSwitchesAndModesAllow)
{
    struct Case {
        const char* description;
        Stored stored;
        EditorSettings expected;
    };
    // The values to be kept or replaced. The switches are set both ways, so a bad value that
    // turned into 0 or into 1 would show in one of them.
    EditorSettings current;
    current.overMode = 2;
    current.noLatencyMode = 1;
    current.presetPath = "/current";
    current.showPresetsPath = 1;
    current.backwardCompatibilityMode = 0;
    // Gives a copy of current with a few fields altered, so each case names only what its stored
    // values should change.
    const auto with = [&current](auto change) {
        EditorSettings settings = current;
        change(settings);
        return settings;
    };
    // A number must be plain decimal and fill the whole text: "two", an empty text, "0x1" and
    // "1.0" all leave the current value, while -4 and 7 both switch on.
    const Case cases[] = {
        {"switches become 1 when not zero",
         {{"No Latency Mode", "0"}, {"Show Presets Path", "-4"}, {"Backward Compatibility Mode", "7"}},
         with([](EditorSettings& s) {
             s.noLatencyMode = 0;
             s.showPresetsPath = 1;
             s.backwardCompatibilityMode = 1;
         })},
        {"OverMode 3 is kept", {{"OverMode", "3"}}, with([](EditorSettings& s) { s.overMode = 3; })},
        {"bad values keep the current ones",
         {{"OverMode", "two"},
          {"No Latency Mode", ""},
          {"Show Presets Path", "0x1"},
          {"Backward Compatibility Mode", "1.0"}},
         current},
        {"nothing stored keeps everything", {}, current},
        {"a path is any text", {{"PresetPath", "3"}}, with([](EditorSettings& s) { s.presetPath = "3"; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // The cases run inside one test, where SetUp() is not repeated; without this reset the
        // values of one case would still be stored in the next.
        platform::stubResetSettings();
        platform::stubStoreSettings(kName, c.stored);
        EditorSettings settings = current;
        CSettingsStore store(kName);

        store.read(settings);

        EXPECT_TRUE(same(settings, c.expected));
        // Holds even where reading changed the value: a stored -4 is read as 1 and stays -4 in
        // storage, because write() compares with the record as read and not with the stored text.
        EXPECT_TRUE(store.write(settings));
        EXPECT_EQ(platform::stubSettingsWrites(), 0) << "what was read is not written back";
    }
}

TEST_F(CSettingsStoreTest, SwitchesAreWrittenAsZeroOrOne)
{
    CSettingsStore store(kName);
    EditorSettings settings;
    store.read(settings);
    // Neither 0 nor 1, and one of them negative: any value other than zero has to reach storage as
    // 1.
    settings.noLatencyMode = 5;
    settings.showPresetsPath = -1;

    ASSERT_TRUE(store.write(settings));

    const Stored stored = platform::stubStoredSettings(kName);
    // Must come before the indexing below, which relies on the write order: entry 1 is No Latency
    // Mode and entry 3 is Show Presets Path.
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[1], (std::pair<std::string, std::string>{"No Latency Mode", "1"}));
    EXPECT_EQ(stored[3], (std::pair<std::string, std::string>{"Show Presets Path", "1"}));
}

TEST_F(CSettingsStoreTest, AFailedWriteAnswersFalseAndIsTriedAgain)
{
    CSettingsStore store(kName);
    EditorSettings settings;
    store.read(settings);
    platform::stubSetSettingsSaveFails(true);
    EXPECT_FALSE(store.write(changed()));

    platform::stubSetSettingsSaveFails(false);
    // A failed attempt must not be remembered as stored. Otherwise the same record would look
    // unchanged here and never be saved.
    EXPECT_TRUE(store.write(changed()));
    // The failed attempt is not counted, so only the second one shows.
    EXPECT_EQ(platform::stubSettingsWrites(), 1);
}

// A product's store can rename the default hold mode and observe reads and writes.
class RecordingStore : public CSettingsStore {
public:
    RecordingStore() : CSettingsStore(kName) {}
    void afterRead(const EditorSettings& settings) override { reads.push_back(settings.overMode); }
    void afterWrite(const EditorSettings& settings) override { writes.push_back(settings.overMode); }
    const char* defaultHoldModeName() const override { return "Hold Until Clicked"; }

    // One entry for each hook call, so the lists show both how often a hook ran and with which
    // mode.
    std::vector<int32_t> reads;
    std::vector<int32_t> writes;
};

TEST_F(CSettingsStoreTest, HooksSeeTheRecordAfterEachReadAndActualWrite)
{
    platform::stubStoreSettings(kName, {{"OverMode", "2"}});
    RecordingStore store;
    EditorSettings settings;
    store.read(settings);
    // Unchanged since the read, so this answers true without storing and afterWrite() must not
    // run.
    EXPECT_TRUE(store.write(settings));
    settings.overMode = 1;
    EXPECT_TRUE(store.write(settings));

    EXPECT_EQ(store.reads, std::vector<int32_t>{2});
    EXPECT_EQ(store.writes, std::vector<int32_t>{1}) << "only the write that stored something";
}

TEST_F(CSettingsStoreTest, HoldModesHaveTheirMenuNames)
{
    const CSettingsStore store(kName);
    const RecordingStore renamed;
    // Modes outside 0 to 3 give an empty text and not a null pointer; EXPECT_STREQ tells the two
    // apart.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "Hold Indefinitely"}, {1, "Hold 2 Seconds"}, {2, "Hold 5 Seconds"}, {3, "Disable Over"}, {4, ""}, {-1, ""},
    };
    for (const auto& [mode, name] : cases) {
        SCOPED_TRACE(mode);
        EXPECT_STREQ(store.holdModeName(mode), name);
    }
    EXPECT_STREQ(store.defaultHoldModeName(), "Hold Indefinitely");
    // Mode 0 takes its name from the virtual defaultHoldModeName(), so the override shows here
    // too, while mode 1 keeps its fixed name.
    EXPECT_STREQ(renamed.holdModeName(0), "Hold Until Clicked");
    EXPECT_STREQ(renamed.holdModeName(1), "Hold 2 Seconds");
}

} // namespace
