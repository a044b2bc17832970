// Folder listing on Windows (to be written).
#include "platform/FolderList.h"

namespace platform {

bool listFolder(const std::string&, std::vector<FolderEntry>& entries, size_t)
{
    entries.clear();
    return false;
}
bool folderIdentity(const std::string&, uint64_t&, uint64_t&) { return false; }
bool createFolders(const std::string&) { return false; }
char pathSeparator() { return '\\'; }

} // namespace platform
