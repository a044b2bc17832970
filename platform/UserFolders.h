#pragma once
// The per-user folders where the plug-in keeps the user's own presets and settings,
// apart from anything installed.

#include <string>

namespace platform {

/// The default presets folder: $XDG_DATA_HOME/Tamrel/Corvel Plugins/Presets/Native/<productName>
/// ($HOME/.local/share when XDG_DATA_HOME is unset or not absolute). Not created here.
/// Empty when no home folder is known. Reads the environment only. [main thread]
std::string defaultPresetsFolder(const std::string& productName);

/// The settings file: $XDG_CONFIG_HOME/Kelt Plugins/<settingsName>.conf ($HOME/.config
/// when unset or not absolute). Empty when no home folder is known. [main thread]
std::string settingsFilePath(const std::string& settingsName);

} // namespace platform
