// Per-user folders on Windows (to be written).
#include "platform/UserFolders.h"

namespace platform {

std::string defaultPresetsFolder(const std::string&) { return {}; }
std::string settingsFilePath(const std::string&) { return {}; }

} // namespace platform
