#pragma once
// Where the Windows backend keeps the settings of one settings name: a registry key of
// the current user, shared with the per-user folders (which name it) and the tests.

#include <string>

namespace platform {

/// The key below HKEY_CURRENT_USER that holds the values of `settingsName`:
/// "SOFTWARE\Kelt Plugins\<settingsName>". [any thread]
std::string settingsKeyPath(const std::string& settingsName);

} // namespace platform
