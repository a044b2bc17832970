// Per-user folders on Windows. The presets folder lies below the Program Files folder the
// shell names, where the plug-in family has always kept it; the settings are no file but
// a registry key, named here so that it can be shown.

#include "platform/UserFolders.h"

#include "platform/win32/Win32SettingsStorage.h"

#include <windows.h>

#include <shlobj.h>

namespace platform {
namespace {

constexpr const char* kPresetsBelowProgramFiles = "\\Tamrel\\Corvel Plugins\\Presets\\Native\\";
// Used when the shell cannot name the folder (no shell, a broken profile).
constexpr const char* kFallbackProgramFiles = "c:\\Program Files";
constexpr const char* kSettingsRoot = "HKEY_CURRENT_USER\\";

std::string programFilesFolder()
{
    char buffer[MAX_PATH] = {};
    // S_FALSE would name a folder that does not exist: only S_OK counts.
    if (SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, buffer) != S_OK || buffer[0] == '\0') {
        return kFallbackProgramFiles;
    }
    std::string folder(buffer);
    // A drive root such as "d:\" must not double the separator when joined.
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) {
        folder.pop_back();
    }
    return folder;
}

} // namespace

std::string defaultPresetsFolder(const std::string& productName)
{
    return programFilesFolder() + kPresetsBelowProgramFiles + productName;
}

bool seedPresetsFolder(const std::string&, const std::string&)
{
    return false;
}

std::string settingsFilePath(const std::string& settingsName)
{
    return kSettingsRoot + settingsKeyPath(settingsName);
}

} // namespace platform
