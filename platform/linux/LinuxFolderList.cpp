// Folder listing on Linux: the folder is read through its own descriptor and each entry
// is looked up relative to it (fstatat), so a listing never depends on or changes the
// process's current directory, and a long path costs one lookup instead of one per entry.

#include "platform/FolderList.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

// Owns an open directory stream.
class DirectoryStream {
public:
    explicit DirectoryStream(DIR* stream) : stream_(stream) {}
    ~DirectoryStream()
    {
        if (stream_ != nullptr) {
            closedir(stream_);
        }
    }
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;

    DIR* get() const { return stream_; }

private:
    DIR* stream_;
};

bool listInto(const std::string& path, std::vector<FolderEntry>& entries, size_t maxEntries)
{
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    // fdopendir takes the descriptor over; closedir closes it.
    DirectoryStream stream(fdopendir(folder));
    if (stream.get() == nullptr) {
        close(folder);
        return false;
    }
    const size_t bound = maxEntries > (SIZE_MAX / 2) ? SIZE_MAX : 2 * maxEntries;
    while (true) {
        errno = 0;
        const dirent* entry = readdir(stream.get());
        if (entry == nullptr) {
            if (errno != 0) {
                return false; // a read error: a partial listing would look complete
            }
            break;
        }
        if (entry->d_name[0] == '.') {
            continue; // ".", ".." and hidden entries
        }
        struct stat info {};
        if (fstatat(dirfd(stream.get()), entry->d_name, &info, 0) != 0) {
            continue; // a dangling link, or an entry removed while listing
        }
        FolderEntry listed;
        listed.name = entry->d_name;
        listed.isFolder = S_ISDIR(info.st_mode);
        listed.device = static_cast<uint64_t>(info.st_dev);
        listed.inode = static_cast<uint64_t>(info.st_ino);
        entries.push_back(std::move(listed));
        if (entries.size() >= bound) {
            keepFirstFolderEntries(entries, maxEntries);
        }
    }
    keepFirstFolderEntries(entries, maxEntries);
    std::sort(entries.begin(), entries.end(), folderEntryBefore);
    return true;
}

} // namespace

bool listFolder(const std::string& path, std::vector<FolderEntry>& entries, size_t maxEntries)
{
    entries.clear();
    try {
        if (listInto(path, entries, maxEntries)) {
            return true;
        }
    } catch (const std::bad_alloc&) {
    }
    entries.clear();
    return false;
}

bool folderIdentity(const std::string& path, uint64_t& device, uint64_t& inode)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    device = static_cast<uint64_t>(info.st_dev);
    inode = static_cast<uint64_t>(info.st_ino);
    return true;
}

bool isExistingFile(const std::string& path)
{
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool createFolders(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    try {
        std::error_code error;
        std::filesystem::create_directories(path, error);
        return std::filesystem::is_directory(path, error);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

char pathSeparator()
{
    return '/';
}

} // namespace platform
