/*
 * Turns the compiled-in path and the environment into a priority list, then picks by file type
 * alone, so a module that exists but cannot load still wins.
 */
#include "tools/edgeform/ModuleLocation.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace edgeform_tool {

std::vector<std::string> moduleCandidates()
{
    std::vector<std::string> candidates{EDGEFORM_DEFAULT_MODULE};
    std::filesystem::path folder;
    // An empty variable counts as unset. A non-empty VST_DIR replaces ~/.vst entirely, even when
    // it holds no module.
    if (const char* vstFolder = std::getenv("VST_DIR"); vstFolder != nullptr && vstFolder[0] != 0)
        folder = vstFolder;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != 0)
        folder = std::filesystem::path(home) / ".vst";
    if (!folder.empty())
        candidates.push_back((folder / "Edgeform.so").string());
    candidates.emplace_back(kSystemModulePath);
    return candidates;
}

std::string firstExistingModule(const std::vector<std::string>& candidates)
{
    for (const std::string& candidate : candidates) {
        // With the error code, a path that cannot be examined counts as no match instead of
        // throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    return candidates.empty() ? std::string() : candidates.front();
}

std::string defaultModulePath()
{
    return firstExistingModule(moduleCandidates());
}

} // namespace edgeform_tool
