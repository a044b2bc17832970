// Per-user folders on Linux, after the XDG base directory rules: a variable counts only
// when it holds an absolute path; otherwise the fallback under $HOME applies, and
// without a usable $HOME the home folder from the user database.

#include "platform/UserFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/FolderList.h"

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

// The seeding walks folders with readdir and copies with read and write: the standard
// library's directory iterators end the process when memory runs out inside them, and a
// host must live through that.

// The kind of `path` itself, a symbolic link not followed.
enum class EntryKind { kMissing, kFolder, kFile, kOther };

EntryKind entryKind(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return EntryKind::kMissing;
    }
    return S_ISDIR(info.st_mode) ? EntryKind::kFolder : S_ISREG(info.st_mode) ? EntryKind::kFile : EntryKind::kOther;
}

// Whether the folder `path` holds nothing, hidden entries counted.
bool isEmptyFolder(const std::string& path)
{
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr) {
        return false;
    }
    bool empty = true;
    while (const dirent* entry = readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    closedir(folder);
    return empty;
}

// Copies the regular file `from` to the new file `to`.
bool copyFile(const std::string& from, const std::string& to)
{
    const int input = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (input < 0) {
        return false;
    }
    const int output = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (output < 0) {
        close(input);
        return false;
    }
    char buffer[16384];
    bool copied = true;
    while (copied) {
        const ssize_t got = read(input, buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            copied = errno == EINTR;
            continue;
        }
        for (ssize_t done = 0; copied && done < got;) {
            const ssize_t put = write(output, buffer + done, static_cast<size_t>(got - done));
            if (put >= 0) {
                done += put;
            } else {
                copied = errno == EINTR;
            }
        }
    }
    copied = close(output) == 0 && copied;
    close(input);
    return copied;
}

// No presets tree comes near this many entries in one folder.
constexpr size_t kMostSeededEntries = 100000;

// Copies the regular files and folders below `from` (not hidden ones, not links) into the
// new folder `to`.
bool copyTree(const std::string& from, const std::string& to)
{
    if (mkdir(to.c_str(), 0755) != 0) {
        return false;
    }
    std::vector<FolderEntry> entries;
    if (!listFolder(from, entries, kMostSeededEntries)) {
        return false;
    }
    for (const FolderEntry& entry : entries) {
        const std::string source = from + '/' + entry.name;
        const std::string target = to + '/' + entry.name;
        const EntryKind kind = entryKind(source);
        if ((kind == EntryKind::kFolder && !copyTree(source, target)) ||
            (kind == EntryKind::kFile && !copyFile(source, target))) {
            return false;
        }
    }
    return true;
}

// Removes `path` and what it holds, as far as it can.
void removeTree(const std::string& path)
{
    if (entryKind(path) != EntryKind::kFolder) {
        unlink(path.c_str());
        return;
    }
    std::vector<FolderEntry> entries;
    listFolder(path, entries, kMostSeededEntries);
    for (const FolderEntry& entry : entries) {
        removeTree(path + '/' + entry.name);
    }
    rmdir(path.c_str());
}

// The seeding itself; may throw std::bad_alloc, leaving `scratch` behind.
bool seedFrom(const std::string& productName, const std::string& folder, const std::string& scratch)
{
    const EntryKind existing = entryKind(folder);
    if (existing != EntryKind::kMissing && !(existing == EntryKind::kFolder && isEmptyFolder(folder))) {
        return false;
    }
    std::string source;
    for (const std::string& base : systemDataFolders()) {
        const std::string candidate = base + kPresetsBelowData + productName;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            source = candidate;
            break;
        }
    }
    if (source.empty()) {
        return false;
    }
    const size_t parentEnd = folder.find_last_of('/');
    if (parentEnd != std::string::npos && parentEnd > 0) {
        createFolders(folder.substr(0, parentEnd));
    }
    removeTree(scratch);
    // Renaming over a missing or empty folder is one step, and fails when something
    // appeared there meanwhile.
    return copyTree(source, scratch) && std::rename(scratch.c_str(), folder.c_str()) == 0;
}

} // namespace

bool seedPresetsFolder(const std::string& productName, const std::string& folder)
{
    if (folder.empty() || productName.empty()) {
        return false;
    }
    try {
        // A name of this process's own beside the folder.
        const std::string scratch = folder + ".seeding-" + std::to_string(getpid());
        bool seeded = false;
        try {
            seeded = seedFrom(productName, folder, scratch);
        } catch (const std::bad_alloc&) {
        }
        if (!seeded) {
            removeTree(scratch);
        }
        return seeded;
    } catch (const std::bad_alloc&) {
        return false;
    }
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
