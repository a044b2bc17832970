/*
 * Tests up to two candidate paths for a regular file; a failed test counts as absent instead of
 * throwing.
 */
#include "tools/edgeform/ModuleLocation.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace edgeform_tool {

std::string defaultModulePath()
{
    std::error_code error;
    const std::string built = EDGEFORM_DEFAULT_MODULE;
    if (std::filesystem::is_regular_file(built, error))
        return built;
    std::filesystem::path folder;
    if (const char* vstFolder = std::getenv("VST_DIR"); vstFolder != nullptr && vstFolder[0] != 0)
        folder = vstFolder;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != 0)
        folder = std::filesystem::path(home) / ".vst";
    // With neither variable set this is a bare relative name, so the folder check below keeps the
    // working directory from being searched.
    const std::filesystem::path installed = folder / "Edgeform.so";
    if (!folder.empty() && std::filesystem::is_regular_file(installed, error))
        return installed.string();
    return built;
}

} // namespace edgeform_tool
