#include "formats/clap/ClapPresets.h"

#include <cstring>

#include "platform/UserFolders.h"
#include "presets/CSettingsStore.h"
#include "presets/EditorSettings.h"

namespace formats::clap {
namespace {

// The names the editor keeps its presets folder under (CEdgeformEditor): its default
// folder is named after the product, its settings after the settings name.
constexpr const char* kProductName = "Corvel Edgeform";
constexpr const char* kSettingsName = "Edgeform (Native)";

}  // namespace

std::string userPresetsFolder()
{
    EditorSettings settings;
    settings.presetPath = platform::defaultPresetsFolder(kProductName);
    CSettingsStore store(kSettingsName);
    store.read(settings);
    return settings.presetPath;
}

std::string factoryLoadKey(const factory_presets::PresetFile& preset)
{
    return std::string(preset.folder) + "/" + preset.name;
}

const factory_presets::PresetFile* factoryPreset(const char* loadKey)
{
    if (loadKey == nullptr)
        return nullptr;
    for (size_t i = 0; i < factory_presets::kPresetFileCount; ++i) {
        const factory_presets::PresetFile& preset = factory_presets::kPresetFiles[i];
        const size_t folder = std::strlen(preset.folder);
        if (std::strncmp(loadKey, preset.folder, folder) == 0 && loadKey[folder] == '/' &&
            std::strcmp(loadKey + folder + 1, preset.name) == 0)
            return &preset;
    }
    return nullptr;
}

}  // namespace formats::clap
