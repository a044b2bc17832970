#pragma once

#include <string>

namespace edgeform_tool {

/// A private, newly created folder under the system's temporary folder, removed with
/// everything in it on destruction. Not thread-safe.
class ScratchFolder {
public:
    /// Throws ToolError when no folder can be created.
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return folder; }

private:
    std::string folder;
};

} // namespace edgeform_tool
