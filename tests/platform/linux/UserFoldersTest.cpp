// Per-user folders follow the XDG variables when they hold absolute paths and fall back
// below $HOME otherwise.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "ScopedEnvironment.h"
#include "platform/UserFolders.h"

namespace {

struct Case {
    const char* description;
    std::optional<std::string> xdgValue; // nullopt: unset
    std::string home;
    // A "<fallback>" in it stands for the folder below home, which differs between the two
    // lookups, so one table can serve both tests.
    std::string expectedBase;
};

// Only a non-empty absolute value counts. Trailing separators are dropped from the value and from
// home, so "/home/alice/" gives no double slash, and a root home gives "/<fallback>".
const Case kCases[] = {
    {"absolute", std::string("/srv/alice/xdg"), "/home/alice", "/srv/alice/xdg"},
    {"absolute with trailing separators", std::string("/srv/alice/xdg//"), "/home/alice", "/srv/alice/xdg"},
    {"unset", std::nullopt, "/home/alice", "/home/alice/<fallback>"},
    {"empty", std::string(""), "/home/alice", "/home/alice/<fallback>"},
    {"relative", std::string("alice/xdg"), "/home/alice", "/home/alice/<fallback>"},
    {"unset, home with a trailing separator", std::nullopt, "/home/alice/", "/home/alice/<fallback>"},
    {"unset, home is the root", std::nullopt, "/", "/<fallback>"},
};

// Puts the caller's fallback where the marker is: ".config" turns "/home/alice/<fallback>" into
// "/home/alice/.config". A base without the marker, as for an absolute XDG value, comes back
// unchanged.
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

// A missing xdgValue must remove the variable and not just skip it, or a value inherited from the
// process running the tests would decide the case. An empty text is a case of its own and is
// really set.
void arrange(edgeform_test::ScopedEnvironment& environment, const char* variable, const Case& c)
{
    environment.set("HOME", c.home);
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
    // One variable is set and the other is not, so each lookup has a different answer: settings
    // fall back below /home/bob while presets go below /data. Reading the wrong variable would
    // swap the two.
    edgeform_test::ScopedEnvironment environment;
    environment.set("HOME", "/home/bob");
    environment.set("XDG_DATA_HOME", "/data");
    environment.unset("XDG_CONFIG_HOME");

    EXPECT_EQ(platform::settingsFilePath("Edgeform Mono"), "/home/bob/.config/Kelt Plugins/Edgeform Mono.conf");
    EXPECT_EQ(platform::defaultPresetsFolder("Edgeform"), "/data/Tamrel/Corvel Plugins/Presets/Native/Edgeform");
}

} // namespace
