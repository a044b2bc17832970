// Per-user folders follow the XDG variables when they hold absolute paths and fall back
// below $HOME otherwise.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ScopedEnvironment.h"
#include "platform/UserFolders.h"
#include "support/ScratchFolder.h"

namespace {

// Checks where the presets folder and the settings file are looked up, and when a presets folder
// is filled from the system's data folders. The two lookup tests share one table: arrange puts a
// row into the environment, and expectedBase turns the row's expectation into the base path for
// the variable under test. Those tests compare path strings, while the seeding test works on real
// files in a scratch folder. The environment object must outlive the calls being checked, since
// its destructor puts the old values back.
struct Case {
    const char* description;
    std::optional<std::string> xdgValue; // nullopt: unset
    std::string home;
    // May hold the marker "<fallback>", because the two lookups fall back to different folders
    // below the home.
    std::string expectedBase;
};

// The separator rows pin down exact joining: "/srv/alice/xdg//" loses both trailing slashes, and a
// home of "/" gives "/.config", not "//.config".
const Case kCases[] = {
    {"absolute", std::string("/srv/alice/xdg"), "/home/alice", "/srv/alice/xdg"},
    {"absolute with trailing separators", std::string("/srv/alice/xdg//"), "/home/alice", "/srv/alice/xdg"},
    {"unset", std::nullopt, "/home/alice", "/home/alice/<fallback>"},
    {"empty", std::string(""), "/home/alice", "/home/alice/<fallback>"},
    {"relative", std::string("alice/xdg"), "/home/alice", "/home/alice/<fallback>"},
    {"unset, home with a trailing separator", std::nullopt, "/home/alice/", "/home/alice/<fallback>"},
    {"unset, home is the root", std::nullopt, "/", "/<fallback>"},
};

// With ".config", "/home/alice/<fallback>" becomes "/home/alice/.config"; a base without the
// marker comes back unchanged and the fallback is ignored.
std::string expectedBase(const Case& c, const std::string& fallback)
{
    const std::string marker = "<fallback>";
    std::string base = c.expectedBase;
    const size_t at = base.find(marker);
    if (at != std::string::npos) {
        base.replace(at, marker.size(), fallback);
    }
    return base;
}

// HOME is set for every row, even where the XDG value should win, so no result depends on the home
// of whoever runs the tests.
void arrange(edgeform_test::ScopedEnvironment& environment, const char* variable, const Case& c)
{
    environment.set("HOME", c.home);
    // Tests whether a value is present, not whether it has text: the "empty" row sets the variable
    // to "", which is a different state from unset.
    if (c.xdgValue) {
        environment.set(variable, *c.xdgValue);
    } else {
        environment.unset(variable);
    }
}

TEST(UserFoldersTest, DefaultPresetsFolderFollowsXdgDataHome)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.description);
        // Made anew for each row, so one row's variables are undone before the next is arranged.
        edgeform_test::ScopedEnvironment environment;
        arrange(environment, "XDG_DATA_HOME", c);

        EXPECT_EQ(platform::defaultPresetsFolder("Edgeform"),
                  expectedBase(c, ".local/share") + "/Tamrel/Corvel Plugins/Presets/Native/Edgeform");
    }
}

TEST(UserFoldersTest, SettingsFileFollowsXdgConfigHome)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.description);
        edgeform_test::ScopedEnvironment environment;
        arrange(environment, "XDG_CONFIG_HOME", c);

        EXPECT_EQ(platform::settingsFilePath("Edgeform"), expectedBase(c, ".config") + "/Kelt Plugins/Edgeform.conf");
    }
}

// The two lookups are independent: one variable never moves the other folder.
TEST(UserFoldersTest, EachFolderReadsOnlyItsOwnVariable)
{
    edgeform_test::ScopedEnvironment environment;
    environment.set("HOME", "/home/bob");
    environment.set("XDG_DATA_HOME", "/data");
    environment.unset("XDG_CONFIG_HOME");

    // A settings lookup that read the data variable by mistake would land below /data here.
    EXPECT_EQ(platform::settingsFilePath("Edgeform Mono"), "/home/bob/.config/Kelt Plugins/Edgeform Mono.conf");
    EXPECT_EQ(platform::defaultPresetsFolder("Edgeform"), "/data/Tamrel/Corvel Plugins/Presets/Native/Edgeform");
}

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string contents(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text is written out before
    // anything reads the file.
    std::ofstream(file) << text;
}

// A system install's factory presets reach a user who has none, and never a user who has
// some: a folder with anything in it stays as it is.
TEST(UserFoldersTest, SeedsAMissingOrEmptyPresetsFolderFromTheSystemsOnly)
{
    testing_host::ScratchFolder scratch("edgeform-seed-");
    const fs::path below = "Tamrel/Corvel Plugins/Presets/Native/Edgeform";
    // The second data folder holds the presets; the first and a relative entry do not.
    const fs::path system = scratch.path / "usr-share";
    writeFile(system / below / "Drums" / "Punchy Kick.kpt", "factory kick");
    writeFile(system / below / "Bass" / "Round.kpt", "factory bass");
    edgeform_test::ScopedEnvironment environment;
    // The folder "empty" is never created, so the search has to get past a relative entry and a
    // missing folder before it reaches the presets.
    environment.set("XDG_DATA_DIRS", "relative/share:" + (scratch.path / "empty").string() + ":" + system.string());

    struct SeedCase {
        const char* description;
        bool makeFolder;
        const char* userFile; // nullptr: none
        bool seeds;
    };
    // The last row's file has the same relative path as a factory preset, so overwriting it would
    // show in its contents.
    const SeedCase cases[] = {
        {"missing", false, nullptr, true},
        {"empty", true, nullptr, true},
        {"holding a user's file", true, "Mine.kpt", false},
        {"holding a user's edit of a factory preset", true, "Drums/Punchy Kick.kpt", false},
    };
    int index = 0;
    for (const SeedCase& c : cases) {
        SCOPED_TRACE(c.description);
        // Each case gets its own home (home0, home1 and so on), so files seeded in one cannot make
        // the next folder non-empty.
        const fs::path user = scratch.path / ("home" + std::to_string(index++)) / below;
        if (c.makeFolder) {
            fs::create_directories(user);
        }
        if (c.userFile != nullptr) {
            writeFile(user / c.userFile, "the user's");
        }

        EXPECT_EQ(platform::seedPresetsFolder("Edgeform", user.string()), c.seeds);
        if (c.seeds) {
            EXPECT_EQ(contents(user / "Drums" / "Punchy Kick.kpt"), "factory kick");
            EXPECT_EQ(contents(user / "Bass" / "Round.kpt"), "factory bass");
        } else {
            EXPECT_EQ(contents(user / c.userFile), "the user's");
            // Bass exists only in the system's presets, so its absence rules out a partial copy;
            // Drums could not show that, as the last case creates it itself.
            EXPECT_FALSE(fs::exists(user / "Bass"));
        }
        // Nothing left beside the folder, and the system's files as they were.
        EXPECT_EQ(std::distance(fs::directory_iterator(user.parent_path()), fs::directory_iterator()), 1);
        EXPECT_EQ(contents(system / below / "Drums" / "Punchy Kick.kpt"), "factory kick");
    }

    // Without a system install nothing is made.
    environment.set("XDG_DATA_DIRS", (scratch.path / "empty").string());
    // No earlier case used this home, so the folder could exist afterwards only if the call had
    // made it.
    const fs::path user = scratch.path / "home-none" / below;
    EXPECT_FALSE(platform::seedPresetsFolder("Edgeform", user.string()));
    EXPECT_FALSE(fs::exists(user));
}

} // namespace
