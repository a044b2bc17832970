/*
 * Turns a folder on disk into a tree of presets and subfolders, depth first. scan starts the
 * recursion in scanLevel, and one ScanState shared by the whole walk carries the visited folders
 * and the folder count. Each level hands its finished folder to its caller, which owns it through
 * an Entry, or null when nothing in or below it is a preset.
 */
#include "presets/CPresetFolder.h"

#include <set>
#include <utility>

#include "platform/FolderList.h"
#include "sdk/gui/CTextEdit.h"

namespace {

// A folder of many thousands of files is listed whole once, sorted, then cut.
constexpr size_t kMaxListed = 16384;
constexpr const char* kPresetMark = ".kpt";

}  // namespace

struct CPresetFolder::ScanState {
    std::set<std::pair<uint64_t, uint64_t>> visited;
    int32_t folders = 0;
};

// Pass a real subfolder: a preset's child is null, so a null argument would match the first
// preset.
int32_t CPresetFolder::indexOfChild(const CPresetFolder* child) const
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].child.get() == child) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

std::unique_ptr<CPresetFolder> CPresetFolder::scan(const std::string& path)
{
    ScanState state;
    return scanLevel(path, 0, state);
}

std::unique_ptr<CPresetFolder> CPresetFolder::scanLevel(const std::string& path, int32_t level, ScanState& state)
{
    uint64_t device = 0;
    uint64_t inode = 0;
    if (!platform::folderIdentity(path, device, inode) || !state.visited.insert({device, inode}).second) {
        return nullptr;
    }
    std::vector<platform::FolderEntry> listed;
    if (!platform::listFolder(path, listed, kMaxListed)) {
        return nullptr;
    }
    // Counted on entry, so a folder dropped below for being empty still uses up one of
    // kMaxFolders.
    ++state.folders;
    auto folder = std::make_unique<CPresetFolder>(level);
    for (const platform::FolderEntry& item : listed) {
        if (folder->getEntryCount() >= kMaxEntries) {
            break;
        }
        // The first mark decides: "Warm.kpt" and "Warm.kpt.bak" both give "Warm".
        const size_t mark = item.name.find(kPresetMark);
        if (mark != std::string::npos) {
            // Any entry whose name holds the mark is a preset, whatever its kind.
            Entry entry;
            entry.name = cutAtCharacterBoundary(item.name.substr(0, mark), kMaxNameLength);
            folder->entries.push_back(std::move(entry));
            ++folder->fileCount;
        } else if (item.isFolder && level + 1 <= kMaxLevel && state.folders < kMaxFolders) {
            std::unique_ptr<CPresetFolder> child =
                scanLevel(path + platform::pathSeparator() + item.name, level + 1, state);
            if (child != nullptr) {
                // This raw pointer stays valid as the folder is handed up the tree, because only
                // its unique_ptr moves.
                child->parent = folder.get();
                Entry entry;
                entry.name = item.name;
                entry.child = std::move(child);
                folder->entries.push_back(std::move(entry));
            }
        }
    }
    if (folder->entries.empty()) {
        return nullptr;
    }
    return folder;
}
