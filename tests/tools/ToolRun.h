#pragma once
// Runs the built edgeform executable as a child process and collects what it printed.

#include <string>
#include <vector>

namespace tool_test {

struct ToolResult {
    int status = -1;    ///< exit status; -1 when it did not exit normally
    std::string output; ///< standard output
    std::string errors; ///< standard error
};

/// Runs the tool with `arguments` (no shell: spaces stay inside their argument) in the
/// folder `workingFolder`, and waits for it.
ToolResult runTool(const std::vector<std::string>& arguments, const std::string& workingFolder);

} // namespace tool_test
