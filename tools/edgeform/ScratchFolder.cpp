/*
 * Ties a temporary folder's life to an object: the constructor tries random names until it has
 * created a folder itself, and the destructor deletes that folder with its contents.
 */
#include "tools/edgeform/ScratchFolder.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {

ScratchFolder::ScratchFolder()
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error)
        throw ToolError("no temporary folder: " + error.message());
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Names end in a number from 0 to 999999999; a taken one costs one of the 100 attempts.
        const fs::path candidate = base / ("edgeform-" + std::to_string(device() % 1000000000u));
        // create_directory answers false for an existing folder: somebody else's.
        if (fs::create_directory(candidate, error)) {
            folder = candidate.string();
            return;
        }
    }
    throw ToolError("cannot create a temporary folder in " + base.string());
}

ScratchFolder::~ScratchFolder()
{
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace edgeform_tool
