#pragma once

#include <string>

namespace edgeform_tool {

/// A file written under a temporary name beside its target ("<target>.partial-XXXXXX")
/// that replaces the target only when commit() is called; until then the target is
/// untouched, and the temporary file is removed on destruction. Not thread-safe.
class PartialOutputFile {
public:
    /// Picks a temporary name that does not exist yet. Throws ToolError when the
    /// target's folder does not exist or the target is a folder.
    explicit PartialOutputFile(const std::string& target);
    ~PartialOutputFile();
    PartialOutputFile(const PartialOutputFile&) = delete;
    PartialOutputFile& operator=(const PartialOutputFile&) = delete;

    /// Where to write the content.
    const std::string& path() const { return temporary; }
    const std::string& targetPath() const { return target; }

    /// Renames the temporary file onto the target. Throws ToolError on failure (the
    /// temporary file is then still removed on destruction).
    void commit();

private:
    std::string target;
    std::string temporary;
    bool committed = false;
};

} // namespace edgeform_tool
