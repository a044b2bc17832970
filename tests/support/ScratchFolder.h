#pragma once
// A new, empty folder under the system's temporary folder for one test, removed with
// its contents when the test ends. Portable to every build of the suite.

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace testing_host {

class ScratchFolder {
public:
    /// `prefix` starts the folder's name, so a leftover folder says which test made it.
    explicit ScratchFolder(const std::string& prefix = "edgeform-")
    {
        std::random_device entropy;
        do
            path = std::filesystem::temp_directory_path() / (prefix + std::to_string(entropy()));
        while (!std::filesystem::create_directory(path));
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path path;
};

}  // namespace testing_host
