// Settings in the registry (to be written).
#include "platform/SettingsStorage.h"

namespace platform {

std::unique_ptr<SettingsStorage> openSettingsStorage(const std::string&) { return nullptr; }

} // namespace platform
