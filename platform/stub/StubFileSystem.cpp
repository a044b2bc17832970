// File replacement for tests: the real operation, through the standard library, which
// replaces an existing target on every system (C's rename does not on Windows).

#include "platform/FileSystem.h"

#include <filesystem>
#include <system_error>

namespace platform {

bool replaceFile(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr || from[0] == '\0' || to[0] == '\0') {
        return false;
    }
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return !error;
}

} // namespace platform
