#pragma once
// The per-user folders where the plug-in keeps the user's own presets and settings,
// apart from anything installed.

#include <string>

namespace platform {

/// The default presets folder, ending in Tamrel/Corvel Plugins/Presets/Native/<productName>,
/// without a trailing separator. Not created here.
/// - Linux: below $XDG_DATA_HOME ($HOME/.local/share when XDG_DATA_HOME is unset or not
///   absolute); empty when no home folder is known. Reads the environment only.
/// - Windows: below the Program Files folder the shell names ("c:\Program Files" when
///   the shell cannot name one), with backslashes; never empty.
/// [main thread]
std::string defaultPresetsFolder(const std::string& productName);

/// Gives a user who has no presets yet the factory presets of a system-wide install: when
/// `folder` (the default presets folder) is missing or an empty folder, the first of the
/// system's data folders that holds Tamrel/Corvel Plugins/Presets/Native/<productName> is
/// copied beside it and renamed into its place whole. A folder with anything in it is
/// never touched, so the user's own files are never overwritten, and a copy cut short
/// leaves no half-filled folder. True when it seeded the folder.
/// - Linux: the data folders of $XDG_DATA_DIRS (/usr/local/share:/usr/share when unset);
///   only regular files and folders are copied.
/// - Windows: nothing (the installer puts the factory presets into the default folder).
/// [main thread; the editor calls it when it opens, never while a host scans]
bool seedPresetsFolder(const std::string& productName, const std::string& folder);

/// Where the settings of `settingsName` are kept, as a text to show the user.
/// - Linux: the settings file $XDG_CONFIG_HOME/Kelt Plugins/<settingsName>.conf
///   ($HOME/.config when unset or not absolute); empty when no home folder is known.
/// - Windows: the settings are values of a registry key, not a file; this is the key's
///   full name "HKEY_CURRENT_USER\SOFTWARE\Kelt Plugins\<settingsName>", which no file
///   operation accepts.
/// [main thread]
std::string settingsFilePath(const std::string& settingsName);

} // namespace platform
