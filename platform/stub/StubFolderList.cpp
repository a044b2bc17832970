// Folder listing for tests, through the standard library: the same behaviour as the
// system backends on real scratch folders. The standard library has no file identity,
// so the stub's identity is a hash of the canonical path: every name of one folder
// (through links, "..", repeated separators) gives the same identity.

#include "platform/FolderList.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <new>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

bool identityOf(const fs::path& path, uint64_t& device, uint64_t& inode)
{
    std::error_code error;
    const fs::path canonical = fs::canonical(path, error);
    if (error) {
        return false;
    }
    device = 1;
    inode = static_cast<uint64_t>(std::hash<std::string>()(canonical.generic_string()));
    return true;
}

bool listInto(const std::string& path, std::vector<FolderEntry>& entries)
{
    std::error_code error;
    fs::directory_iterator entry(path, error);
    if (error) {
        return false;
    }
    for (; entry != fs::directory_iterator(); entry.increment(error)) {
        if (error) {
            return false;
        }
        FolderEntry listed;
        listed.name = entry->path().filename().string();
        if (listed.name.empty() || listed.name[0] == '.') {
            continue;
        }
        // status() follows links; a dangling link has no identity and is skipped.
        const fs::file_status status = entry->status(error);
        if (error || !identityOf(entry->path(), listed.device, listed.inode)) {
            error.clear();
            continue;
        }
        listed.isFolder = fs::is_directory(status);
        entries.push_back(std::move(listed));
    }
    return !error;
}

} // namespace

bool listFolder(const std::string& path, std::vector<FolderEntry>& entries, size_t maxEntries)
{
    entries.clear();
    try {
        if (listInto(path, entries)) {
            std::sort(entries.begin(), entries.end(), folderEntryBefore);
            if (entries.size() > maxEntries) {
                entries.resize(maxEntries);
            }
            return true;
        }
    } catch (const std::exception&) {
    }
    entries.clear();
    return false;
}

bool folderIdentity(const std::string& path, uint64_t& device, uint64_t& inode)
{
    try {
        std::error_code error;
        return fs::is_directory(path, error) && identityOf(path, device, inode);
    } catch (const std::exception&) {
        return false;
    }
}

bool isExistingFile(const std::string& path)
{
    try {
        std::error_code error;
        return !path.empty() && fs::exists(path, error) && !fs::is_directory(path, error);
    } catch (const std::exception&) {
        return false;
    }
}

bool createFolders(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    try {
        std::error_code error;
        fs::create_directories(path, error);
        return fs::is_directory(path, error);
    } catch (const std::exception&) {
        return false;
    }
}

char pathSeparator()
{
    return '/';
}

} // namespace platform
