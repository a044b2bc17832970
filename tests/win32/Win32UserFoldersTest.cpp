// The per-user folders on Windows: the presets below the shell's Program Files folder,
// the settings named by their registry key.

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <string>

#include "platform/UserFolders.h"
#include "platform/win32/Win32SettingsStorage.h"

namespace {

TEST(Win32UserFolders, PresetsLieBelowTheShellsProgramFilesFolder)
{
    char programFiles[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, programFiles), S_OK);
    EXPECT_EQ(platform::defaultPresetsFolder("Corvel Edgeform"),
              std::string(programFiles) + "\\Tamrel\\Corvel Plugins\\Presets\\Native\\Corvel Edgeform");
}

TEST(Win32UserFolders, SettingsAreNamedByTheirRegistryKey)
{
    EXPECT_EQ(platform::settingsKeyPath("Edgeform (Native)"), "SOFTWARE\\Kelt Plugins\\Edgeform (Native)");
    EXPECT_EQ(platform::settingsFilePath("Edgeform (Native)"),
              "HKEY_CURRENT_USER\\SOFTWARE\\Kelt Plugins\\Edgeform (Native)");
}

} // namespace
