#pragma once
// Where the CLAP module's presets are, for its preset-discovery provider and its
// preset-load extension: the factory presets compiled into the module, and the .kpt files
// of the user's presets folder.

#include <string>

#include "formats/clap/ClapExtensionsAbi.h"
#include "presets/factory/FactoryPresetFiles.h"

namespace formats::clap {

/// The preset-discovery factory clap_entry answers: one provider. [any thread]
extern const clap_preset_discovery_factory_t kPresetDiscoveryFactory;

/// The user's presets folder as the editor's Load menu finds it: the folder chosen in the
/// editor's settings, else the default one. Reads the settings and the environment, writes
/// nothing; empty when no folder is known. [main thread]
std::string userPresetsFolder();

/// The load key of a factory preset in the module: "<folder>/<name>".
std::string factoryLoadKey(const factory_presets::PresetFile& preset);

/// The factory preset whose load key is `loadKey`; null for none. [any thread]
const factory_presets::PresetFile* factoryPreset(const char* loadKey);

}  // namespace formats::clap
