// clap.preset-load: loads a preset the discovery provider described, as the editor's Load
// menu loads a file: its name and values into the playing program, and its dither option;
// an open window's preset bar then shows it, and selects it as the Load menu would.
// A file from a newer version of the effect is declined (there is no window to ask in); a
// preset that is missing or refused changes nothing and is reported to the host.

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "CommonPluginCode/CCorvelEffect.h"
#include "formats/clap/ClapPlugin.h"
#include "formats/clap/ClapPresets.h"
#include "presets/CPresetHost.h"

namespace formats::clap {
namespace {

void reportError(const ClapPlugin& self, uint32_t kind, const char* location, const char* key, int32_t osError,
                 const std::string& text)
{
    const clap_host_t* host = self.clapHost();
    const auto* hostLoad =
        host->get_extension != nullptr
            ? static_cast<const clap_host_preset_load_t*>(host->get_extension(host, CLAP_EXT_PRESET_LOAD))
            : nullptr;
    if (hostLoad == nullptr && host->get_extension != nullptr)
        hostLoad = static_cast<const clap_host_preset_load_t*>(host->get_extension(host, CLAP_EXT_PRESET_LOAD_COMPAT));
    if (hostLoad != nullptr && hostLoad->on_error != nullptr)
        hostLoad->on_error(host, kind, location, key, osError, text.c_str());
}

/// The Load menu's load of the file at `path`: false with `error` set when nothing loaded.
bool loadFile(CCorvelEffect& effect, const char* path, std::string& error, int32_t& osError)
{
    CPresetHost presets(effect);
    bool newer = false;
    errno = 0;
    if (presets.loadPresetFile(path, error, false, newer))
        return true;
    osError = errno;
    if (newer)
        error = "The preset was written by a newer version of the plug-in";
    return false;
}

/// A factory preset's bytes, loaded as the Load menu loads its file.
bool loadFactory(CCorvelEffect& effect, const factory_presets::PresetFile& preset, std::string& error)
{
    std::vector<uint8_t> bytes(preset.bytes, preset.bytes + preset.size);
    effect.answerNewerVersion(CCorvelEffect::NewerVersionAnswer::Decline);
    const bool loaded = effect.setChunk(bytes.data(), static_cast<int32_t>(bytes.size()), true) == 1;
    effect.answerNewerVersion(CCorvelEffect::NewerVersionAnswer::Ask);
    if (!loaded)
        error = "Unable to load incompatible preset data";
    return loaded;
}

bool fromLocation(const clap_plugin_t* record, uint32_t kind, const char* location, const char* key)
{
    ClapPlugin* self = ClapPlugin::from(record);
    if (self == nullptr || !self->onMainThread())
        return false;
    try {
        CCorvelEffect* effect = self->adapter()->effectObject();
        std::string error;
        int32_t osError = 0;
        bool loaded = false;
        if (kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE && location != nullptr) {
            loaded = loadFile(*effect, location, error, osError);
            if (loaded)
                effect->presetFileLoaded(location);
        } else if (kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN && location == nullptr) {
            const factory_presets::PresetFile* preset = factoryPreset(key);
            loaded = preset != nullptr && loadFactory(*effect, *preset, error);
            // The Load menu lists it as its file in the presets folder.
            if (loaded)
                effect->presetFileLoaded((factoryLoadKey(*preset) + ".kpt").c_str());
            if (preset == nullptr)
                error = "No such factory preset";
        } else {
            error = "Not a location of this plug-in's presets";
        }
        if (!loaded)
            reportError(*self, kind, location, key, osError, error);
        return loaded;
    } catch (...) {
        return false;
    }
}

}  // namespace

const clap_plugin_preset_load_t kPresetLoadExtension = {fromLocation};

}  // namespace formats::clap
