// Per-user folders on Linux, after the XDG base directory rules: a variable counts only
// when it holds an absolute path; otherwise the fallback under $HOME applies, and
// without a usable $HOME the home folder from the user database.

#include "platform/UserFolders.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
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

// The system's data folders, most important first (XDG_DATA_DIRS; relative entries
// count for nothing).
std::vector<std::string> systemDataFolders()
{
    const char* value = std::getenv("XDG_DATA_DIRS");
    const std::string list = value != nullptr && value[0] != 0 ? value : "/usr/local/share:/usr/share";
    std::vector<std::string> folders;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        const std::string entry = list.substr(start, end - start);
        if (isAbsolute(entry.c_str())) {
            folders.push_back(withoutTrailingSeparators(entry));
        }
        start = end + 1;
    }
    return folders;
}

// Copies the regular files and folders below `from` into the new folder `to`.
bool copyTree(const std::filesystem::path& from, const std::filesystem::path& to)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::create_directory(to, error) || error) {
        return false;
    }
    for (fs::recursive_directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        const fs::path target = to / fs::relative(it->path(), from, error);
        if (error) {
            return false;
        }
        const fs::file_status status = it->symlink_status(error);
        if (error) {
            return false;
        }
        if (fs::is_directory(status)) {
            fs::create_directory(target, error);
        } else if (fs::is_regular_file(status)) {
            fs::copy_file(it->path(), target, error);
        }
        if (error) {
            return false;
        }
    }
    return !error;
}

} // namespace

bool seedPresetsFolder(const std::string& productName, const std::string& folder)
{
    namespace fs = std::filesystem;
    if (folder.empty() || productName.empty()) {
        return false;
    }
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    const bool missing = status.type() == fs::file_type::not_found;
    if (!missing && !(fs::is_directory(status) && fs::is_empty(folder, error) && !error)) {
        return false;
    }
    fs::path source;
    for (const std::string& base : systemDataFolders()) {
        const fs::path candidate = base + kPresetsBelowData + productName;
        if (fs::is_directory(candidate, error)) {
            source = candidate;
            break;
        }
    }
    if (source.empty()) {
        return false;
    }
    const fs::path destination = folder;
    fs::create_directories(destination.parent_path(), error);
    // A name of this process's own beside the folder; rename over a missing or empty
    // folder is one step, and fails when something appeared there meanwhile.
    const fs::path scratch = destination.string() + ".seeding-" + std::to_string(getpid());
    fs::remove_all(scratch, error);
    const bool seeded = copyTree(source, scratch) && std::rename(scratch.c_str(), destination.c_str()) == 0;
    if (!seeded) {
        fs::remove_all(scratch, error);
    }
    return seeded;
}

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
