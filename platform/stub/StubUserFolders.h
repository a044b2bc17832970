#pragma once
// Test control of the stub platform backend's per-user folders.

#include <string>

namespace platform {

/// Sets the folders that stand for $XDG_DATA_HOME and $XDG_CONFIG_HOME from now on. The
/// start state is two folders below the system's temporary folder (not created).
/// [any thread]
void stubSetUserFolders(const std::string& dataHome, const std::string& configHome);

} // namespace platform
