#include "tools/edgeform/PartialOutputFile.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {
namespace {

std::string randomSuffix()
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof(kLetters)) - 2);
    std::string suffix;
    for (int i = 0; i < 6; ++i)
        suffix += kLetters[pick(device)];
    return suffix;
}

} // namespace

PartialOutputFile::PartialOutputFile(const std::string& target) : target(target)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path targetPath(target);
    if (fs::is_directory(targetPath, error))
        throw ToolError("output " + target + " is a folder");
    const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, error))
        throw ToolError("cannot write " + target + ": folder " + folder.string() + " does not exist");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = target + ".partial-" + randomSuffix();
        if (!fs::exists(candidate, error)) {
            temporary = candidate;
            return;
        }
    }
    throw ToolError("cannot find a free temporary name beside " + target);
}

PartialOutputFile::~PartialOutputFile()
{
    if (!committed) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
}

void PartialOutputFile::commit()
{
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error)
        throw ToolError("cannot write " + target + ": " + error.message());
    committed = true;
}

} // namespace edgeform_tool
