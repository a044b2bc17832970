#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace platform {
class PendingFile;
}

namespace edgeform_tool {

/// An output file that takes its name only when commit() is called: until then the
/// target is untouched, and nothing of the new content is left behind if the tool fails
/// or is interrupted (platform::PendingFile). A target that is a symbolic link is
/// written through: the file it points to gets the content and the link stays. Not
/// thread-safe; separate objects may be used on separate threads.
class PartialOutputFile {
public:
    /// Throws ToolError when the target's folder does not exist, or the target (or what
    /// it links to) exists and is not a regular file: a folder, a FIFO or a device is
    /// never replaced by a regular file.
    explicit PartialOutputFile(const std::string& target);
    ~PartialOutputFile();
    PartialOutputFile(const PartialOutputFile&) = delete;
    PartialOutputFile& operator=(const PartialOutputFile&) = delete;

    /// The open descriptor to write the content through; owned by this object.
    int descriptor() const;
    /// Appends bytes to the content. Throws ToolError unless all were written.
    void write(const void* data, std::size_t count);
    const std::string& targetPath() const { return target; }

    /// Gives the content the target's name, replacing the file there. Throws ToolError on
    /// failure (the content is then still removed on destruction).
    void commit();

private:
    std::string target;
    std::unique_ptr<platform::PendingFile> file;
};

/// Where writing `target` puts the content: the target itself, or for a symbolic link
/// the file it finally points to. Throws ToolError for a target that exists and is not a
/// regular file.
std::string resolveOutputPath(const std::string& target);

} // namespace edgeform_tool
