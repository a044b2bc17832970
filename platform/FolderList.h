#pragma once
// Listing and creating folders for the preset bar's folder menus.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// One entry of a listed folder. `device` and `inode` identify the file the name leads
/// to (after following symbolic links), so two names of one folder compare equal: on
/// Linux the device and inode numbers, on Windows the volume serial number and the
/// 64-bit file index.
struct FolderEntry {
    std::string name;
    bool isFolder = false;
    uint64_t device = 0;
    uint64_t inode = 0;
};

/// The listing order: names compared with ASCII letters folded to lower case, and names
/// that are equal that way by their bytes, so the order is total and repeatable.
inline bool folderNameBefore(const std::string& a, const std::string& b)
{
    const auto folded = [](char c) { return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        if (folded(a[i]) != folded(b[i])) {
            return folded(a[i]) < folded(b[i]);
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    return a < b;
}

inline bool folderEntryBefore(const FolderEntry& a, const FolderEntry& b)
{
    return folderNameBefore(a.name, b.name);
}

/// Keeps only the first `maxEntries` of `entries` in listing order (unsorted). Backends
/// call it whenever their list has grown to twice that, so a huge folder never holds more
/// than 2 * maxEntries names at once, and once more before the final sort.
inline void keepFirstFolderEntries(std::vector<FolderEntry>& entries, size_t maxEntries)
{
    if (entries.size() <= maxEntries) {
        return;
    }
    std::nth_element(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(maxEntries), entries.end(),
                     folderEntryBefore);
    entries.resize(maxEntries);
}

/// Lists the folder `path`; false when it cannot be opened or read to the end (entries
/// then empty). Skips ".", ".." and hidden entries: a leading '.', and on Windows also
/// entries marked hidden. Symbolic links (on Windows also junctions and other reparse
/// points) are followed for the kind and the identity; an entry whose identity cannot be
/// read (a dangling link, on Windows also a name the ANSI code page cannot spell) is
/// skipped. Names sorted by folderNameBefore. At most maxEntries entries (after sorting,
/// the first maxEntries). Never changes the process's current directory. Never throws.
/// [main thread]
bool listFolder(const std::string& path, std::vector<FolderEntry>& entries, size_t maxEntries);

/// The identity of a folder; false when it does not exist or is not a folder (a
/// symbolic link to a folder counts as that folder). Never throws. [any thread]
bool folderIdentity(const std::string& path, uint64_t& device, uint64_t& inode);

/// Whether something other than a folder is called `path` (a symbolic link counts as
/// what it leads to, so a dangling link is nothing): the preset bar's test for a save
/// that would replace a file. Never throws. [main thread]
bool isExistingFile(const std::string& path);

/// Creates a folder and its missing parents; true when it exists afterwards. On Windows
/// both '\' and '/' separate folders, and a drive ("c:\") or a network share
/// ("\\server\share") at the start is taken as it is, never created. Never throws.
/// [main thread]
bool createFolders(const std::string& path);

/// The path separator: '/' on Linux, '\' on Windows.
char pathSeparator();

} // namespace platform
