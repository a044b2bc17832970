#pragma once
// One scanned folder of the presets tree.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// A folder of presets: its entries in the order the folder listing gives them, each a
/// preset (the file name before its ".kpt") or a subfolder that leads to presets. A folder
/// without presets is never part of the tree. [main thread]
class CPresetFolder {
public:
    static constexpr int32_t kMaxEntries = 128;
    static constexpr size_t kMaxNameLength = 127;
    /// Levels 0 to 31: a selection holds 32 indices.
    static constexpr int32_t kMaxLevel = 31;
    /// The preset menu shows at most this many menus.
    static constexpr int32_t kMaxFolders = 256;

    struct Entry {
        std::string name;
        std::unique_ptr<CPresetFolder> child;   ///< null for a preset
        bool isPreset() const { return child == nullptr; }
    };

    explicit CPresetFolder(int32_t level, CPresetFolder* parent = nullptr) : level(level), parent(parent) {}

    int32_t getLevel() const { return level; }
    CPresetFolder* getParent() const { return parent; }
    int32_t getEntryCount() const { return static_cast<int32_t>(entries.size()); }
    int32_t getFileCount() const { return fileCount; }
    const Entry& getEntry(int32_t index) const { return entries[static_cast<size_t>(index)]; }
    /// The index of `child` among this folder's entries, or -1.
    int32_t indexOfChild(const CPresetFolder* child) const;

    /// Scans `path` into a tree: presets are entries whose name holds ".kpt" (the name is
    /// the part before it, cut to 127 bytes at a character boundary), folders are scanned
    /// below it up to level 31. Each folder (by device and inode) is entered once, so a
    /// link to a folder above it cannot loop, and the scan stops taking folders once the
    /// tree holds 256. Null when the folder cannot be opened or leads to no preset.
    static std::unique_ptr<CPresetFolder> scan(const std::string& path);

private:
    struct ScanState;
    static std::unique_ptr<CPresetFolder> scanLevel(const std::string& path, int32_t level, ScanState& state);

    int32_t level;
    CPresetFolder* parent;
    int32_t fileCount = 0;
    std::vector<Entry> entries;
};
