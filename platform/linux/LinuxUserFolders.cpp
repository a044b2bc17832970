// Per-user folders on Linux, after the XDG base directory rules: a variable counts only
// when it holds an absolute path; otherwise the fallback under $HOME applies, and
// without a usable $HOME the home folder from the user database.

#include "platform/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr const char* kPresetsBelowData = "/Tamrel/Corvel Plugins/Presets/Native/";
constexpr const char* kSettingsBelowConfig = "/Kelt Plugins/";
constexpr const char* kSettingsExtension = ".conf";

bool isAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

// Drops trailing separators so that joining never doubles one ("/" becomes "", which
// joining turns back into "/...").
std::string withoutTrailingSeparators(std::string path)
{
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool findHomeFolder(std::string& folder)
{
    const char* home = std::getenv("HOME");
    if (isAbsolute(home)) {
        folder = withoutTrailingSeparators(home);
        return true;
    }
    // getpwuid_r with a buffer of our own: no static storage shared with the host.
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        isAbsolute(found->pw_dir)) {
        folder = withoutTrailingSeparators(found->pw_dir);
        return true;
    }
    return false;
}

// The XDG folder named by `variable`, or `fallback` below the home folder; false when
// neither is known.
bool findBaseFolder(const char* variable, const char* fallback, std::string& folder)
{
    const char* value = std::getenv(variable);
    if (isAbsolute(value)) {
        folder = withoutTrailingSeparators(value);
        return true;
    }
    if (!findHomeFolder(folder)) {
        return false;
    }
    folder += fallback;
    return true;
}

} // namespace

std::string defaultPresetsFolder(const std::string& productName)
{
    std::string base;
    return findBaseFolder("XDG_DATA_HOME", "/.local/share", base) ? base + kPresetsBelowData + productName
                                                                  : std::string();
}

std::string settingsFilePath(const std::string& settingsName)
{
    std::string base;
    return findBaseFolder("XDG_CONFIG_HOME", "/.config", base)
               ? base + kSettingsBelowConfig + settingsName + kSettingsExtension
               : std::string();
}

} // namespace platform
