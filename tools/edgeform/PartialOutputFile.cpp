/*
 * Checks an output target, follows its links and holds a platform::PendingFile for the place where
 * the content finally goes. The constructor resolves and opens, write() or the bare descriptor
 * fills, and commit() publishes; without a commit the new content is dropped. Failed checks,
 * writes and publishing surface as ToolError.
 */
#include "tools/edgeform/PartialOutputFile.h"

#include <filesystem>
#include <system_error>

#include "platform/PendingFile.h"
#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {
namespace {

/// Links followed before a chain counts as a loop, as the system's own limit.
constexpr int kMaxLinkDepth = 40;

} // namespace

std::string resolveOutputPath(const std::string& target)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path written(target);
    // The link stays; what it points to (through any chain of links, even to a file
    // that does not exist yet) is written.
    for (int depth = 0; fs::is_symlink(fs::symlink_status(written, error)); ++depth) {
        const fs::path pointee = fs::read_symlink(written, error);
        // Forty links are followed and the forty-first throws, so a loop such as a -> b -> a ends
        // here.
        if (error || depth == kMaxLinkDepth)
            throw ToolError("cannot follow the link " + target);
        // A relative link counts from the folder that holds it, not the working directory:
        // /out/a.wav -> takes/b.wav gives /out/takes/b.wav.
        written = pointee.is_absolute() ? pointee : written.parent_path() / pointee;
    }
    // Accepts a path whose last parts do not exist yet, which a new output needs.
    written = fs::weakly_canonical(fs::absolute(written, error), error);
    if (error)
        throw ToolError("cannot resolve " + target + ": " + error.message());
    const fs::file_status status = fs::status(written, error);
    if (fs::is_directory(status))
        throw ToolError("output " + target + " is a folder");
    if (fs::exists(status) && !fs::is_regular_file(status))
        throw ToolError("output " + target + " is not a regular file");
    return written.string();
}

PartialOutputFile::PartialOutputFile(const std::string& target) : target(target)
{
    namespace fs = std::filesystem;
    const fs::path written(resolveOutputPath(target));
    std::error_code error;
    const fs::path folder = written.has_parent_path() ? written.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, error))
        throw ToolError("cannot write " + target + ": folder " + folder.string() + " does not exist");
    file = std::make_unique<platform::PendingFile>(written.string());
    if (!file->ok())
        throw ToolError("cannot write " + target + ": " + file->errorText());
}

// Defined here, where platform::PendingFile is a complete type, as unique_ptr needs to delete it.
PartialOutputFile::~PartialOutputFile() = default;

int PartialOutputFile::descriptor() const { return file->descriptor(); }

void PartialOutputFile::write(const void* data, std::size_t count)
{
    if (!file->write(data, count))
        throw ToolError(file->errorText());
}

void PartialOutputFile::commit()
{
    if (!file->publish())
        throw ToolError(file->errorText());
}

} // namespace edgeform_tool
