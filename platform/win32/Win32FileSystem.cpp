// File replacement on Windows: MoveFileEx, since rename() refuses an existing target.

#include "platform/FileSystem.h"

#include <windows.h>

namespace platform {

bool replaceFile(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr || from[0] == '\0' || to[0] == '\0') {
        return false;
    }
    // Without MOVEFILE_COPY_ALLOWED the move stays a rename on one volume, never a copy
    // that could leave half a file behind. MOVEFILE_WRITE_THROUGH returns only once the
    // new name is on disk.
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

} // namespace platform
