#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.

#include <filesystem>

namespace edgeform_test {

/// Creates a new, empty, uniquely named folder; the destructor deletes it recursively.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    /// Absolute path of the folder.
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace edgeform_test
