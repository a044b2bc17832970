// Folder listing on Windows: FindFirstFileA/FindNextFileA over "<folder>\*", and for each
// entry the identity of the file its name leads to, read through a handle opened for
// attributes only. Opening without FILE_FLAG_OPEN_REPARSE_POINT follows symbolic links
// and junctions, as the Linux listing follows symbolic links. Full paths are used
// throughout, so the process's current directory is neither used to list nor changed.

#include "platform/FolderList.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace platform {
namespace {

// Owns a handle that `close` gives back: a search of FindFirstFileA, a file of CreateFileA.
template <BOOL(WINAPI* close)(HANDLE)>
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle()
    {
        if (handle_ != INVALID_HANDLE_VALUE) {
            close(handle_);
        }
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

using FindHandle = OwnedHandle<FindClose>;
using FileHandle = OwnedHandle<CloseHandle>;

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The identity and kind of what `path` leads to. No access is asked for: that still
// allows reading the attributes, also of a file whose contents the user may not read.
// FILE_FLAG_BACKUP_SEMANTICS lets the call open folders. The sharing flags keep every
// other user of the file undisturbed.
bool readIdentity(const std::string& path, uint64_t& device, uint64_t& inode, bool& isFolder)
{
    const FileHandle file(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (file.get() == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file.get(), &information)) {
        return false;
    }
    device = information.dwVolumeSerialNumber;
    inode = (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    isFolder = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

bool isFolderPath(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool listInto(const std::string& path, std::vector<FolderEntry>& entries, size_t maxEntries)
{
    if (path.empty()) {
        return false;
    }
    const std::string prefix = isSeparator(path.back()) ? path : path + '\\';
    WIN32_FIND_DATAA found{};
    const FindHandle search(FindFirstFileA((prefix + '*').c_str(), &found));
    if (search.get() == INVALID_HANDLE_VALUE) {
        // Only an empty drive root has not even "." and "..".
        return GetLastError() == ERROR_FILE_NOT_FOUND && isFolderPath(path);
    }
    const size_t bound = maxEntries > (SIZE_MAX / 2) ? SIZE_MAX : 2 * maxEntries;
    do {
        // ".", ".." and hidden entries: a leading '.' as on Linux, and the hidden mark.
        if (found.cFileName[0] == '.' || (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0) {
            continue;
        }
        FolderEntry listed;
        listed.name = found.cFileName;
        if (!readIdentity(prefix + listed.name, listed.device, listed.inode, listed.isFolder)) {
            continue; // a dangling link, an entry removed while listing, a name the code page cannot spell
        }
        entries.push_back(std::move(listed));
        if (entries.size() >= bound) {
            keepFirstFolderEntries(entries, maxEntries);
        }
    } while (FindNextFileA(search.get(), &found));
    if (GetLastError() != ERROR_NO_MORE_FILES) {
        return false; // a read error: a partial listing would look complete
    }
    keepFirstFolderEntries(entries, maxEntries);
    std::sort(entries.begin(), entries.end(), folderEntryBefore);
    return true;
}

// The length of the part of `path` that is taken as existing and never created: a drive
// ("c:", "c:\"), a UNC share ("\\server\share\", also "\\?\c:\"), or a root separator.
size_t rootLength(const std::string& path)
{
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        size_t end = 2;
        for (int part = 0; part < 2; ++part) { // the server, then the share
            while (end < path.size() && !isSeparator(path[end])) {
                ++end;
            }
            if (part == 0 && end < path.size()) {
                ++end;
            }
        }
        return end;
    }
    if (path.size() >= 2 && path[1] == ':') {
        return 2;
    }
    return 0;
}

bool createInto(const std::string& path)
{
    const size_t root = rootLength(path);
    // Each prefix that ends before a separator is one folder to create, parents first; a
    // prefix that already exists just fails to be created.
    for (size_t end = root; end <= path.size(); ++end) {
        if (end < path.size() && !isSeparator(path[end])) {
            continue;
        }
        if (end == root || isSeparator(path[end - 1])) {
            continue; // the root itself, or a doubled separator
        }
        CreateDirectoryA(path.substr(0, end).c_str(), nullptr);
    }
    return isFolderPath(path);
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
    if (path.empty()) {
        return false;
    }
    uint64_t foundDevice = 0;
    uint64_t foundInode = 0;
    bool isFolder = false;
    if (!readIdentity(path, foundDevice, foundInode, isFolder) || !isFolder) {
        return false;
    }
    device = foundDevice;
    inode = foundInode;
    return true;
}

bool isExistingFile(const std::string& path)
{
    // Opened rather than asked for its attributes, which would describe a link itself
    // and not what it leads to.
    uint64_t device = 0;
    uint64_t inode = 0;
    bool isFolder = false;
    return !path.empty() && readIdentity(path, device, inode, isFolder) && !isFolder;
}

bool createFolders(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    try {
        return createInto(path);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

char pathSeparator()
{
    return '\\';
}

} // namespace platform
