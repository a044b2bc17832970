// File replacement on Linux: rename(2) replaces an existing target atomically.

#include "platform/FileSystem.h"

#include <cstdio>

namespace platform {

bool replaceFile(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr || from[0] == '\0' || to[0] == '\0') {
        return false;
    }
    return std::rename(from, to) == 0;
}

} // namespace platform
