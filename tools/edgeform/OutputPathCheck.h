#pragma once

#include <string>
#include <vector>

namespace edgeform_tool {

/// A file a run names, with the words that name its role in error texts: "the input
/// file", "the preset file" for inputs, "output", "plot" for outputs.
struct NamedFile {
    std::string role;
    std::string path;
};

/// Refuses, before anything is written, outputs that would replace one of the inputs or
/// each other: files are compared by identity, so a "./" spelling, a symbolic link or a
/// hard link counts; an output that does not exist yet is compared by the path writing
/// it would create (links followed). Also refuses an output that exists and is not a
/// regular file (a folder, a FIFO, a device). Inputs that do not exist are skipped.
/// Throws ToolError naming the first such output. Costs a few file-status calls per file
/// (hard-linked files are compared pairwise), so thousands of files are checked quickly.
void checkOutputPaths(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);

} // namespace edgeform_tool
