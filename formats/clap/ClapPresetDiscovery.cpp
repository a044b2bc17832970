// The preset-discovery factory: one provider, which declares two locations.
//   - "Factory presets": the factory presets compiled into the module (a location inside
//     the plug-in), marked as factory content; each one's load key is "<folder>/<name>".
//   - "User presets": the user's presets folder, the one the editor's Load menu lists,
//     whose .kpt files are user content. The host crawls it and asks for each file's
//     metadata; a file that cannot be read or is not one program of this effect is
//     reported to the host's receiver and described no further. The copy of a factory
//     preset that an installer put there, unchanged and in its own place, is not described
//     a second time.
// Each preset carries its name (as the Load menu shows it), its folder as a feature (the
// host's tag) and both plug-ins' ids. Nothing is shown, asked or written while indexing.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "effect/EdgeformConfig.h"
#include "effect/EdgeformParameters.h"
#include "formats/clap/ClapIds.h"
#include "formats/clap/ClapPresets.h"

namespace formats::clap {
namespace {

constexpr const char* kProviderId = "com.keltplugins.corvel.edgeform.presets";
constexpr const char* kPresetExtension = ".kpt";
/// The bytes of one program chunk: the Load menu reads no more of a file.
constexpr size_t kProgramChunkSize = 288 + 4 * static_cast<size_t>(edgeform::kEdgeformParameterCount);
constexpr size_t kRecordsOffset = 288;

const clap_preset_discovery_provider_descriptor_t kDescriptor = {CLAP_VERSION_INIT, kProviderId,
                                                                  "Corvel Edgeform Native presets", "Kelt Corvel"};
const clap_universal_plugin_id_t kPluginIds[] = {{"clap", kStereoPluginId}, {"clap", kMonoPluginId}};

/// One provider: what init declared, for the host's crawl.
struct Provider {
    clap_preset_discovery_provider_t record{};
    const clap_preset_discovery_indexer_t* indexer = nullptr;
    std::string userFolder;
};

Provider* providerOf(const clap_preset_discovery_provider_t* record)
{
    return record != nullptr ? static_cast<Provider*>(record->provider_data) : nullptr;
}

uint32_t readBigEndian(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

/// Whether `size` bytes begin a program chunk the effect takes: its identifier, and at
/// least the header and the name.
bool isProgramChunk(const uint8_t* bytes, size_t size)
{
    if (size < kRecordsOffset)
        return false;
    const uint32_t identifier = readBigEndian(bytes);
    return identifier == edgeform::kProgramChunkId || identifier == edgeform::kAlternateProgramChunkId;
}

void describe(const clap_preset_discovery_metadata_receiver_t* receiver, uint32_t flags, const char* folder)
{
    for (const clap_universal_plugin_id_t& id : kPluginIds)
        receiver->add_plugin_id(receiver, &id);
    receiver->set_flags(receiver, flags);
    if (folder != nullptr && folder[0] != 0)
        receiver->add_feature(receiver, folder);
}

bool factoryMetadata(const clap_preset_discovery_metadata_receiver_t* receiver)
{
    for (size_t i = 0; i < factory_presets::kPresetFileCount; ++i) {
        const factory_presets::PresetFile& preset = factory_presets::kPresetFiles[i];
        if (!receiver->begin_preset(receiver, preset.name, factoryLoadKey(preset).c_str()))
            break;
        describe(receiver, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, preset.folder);
    }
    return true;
}

bool failed(const clap_preset_discovery_metadata_receiver_t* receiver, int32_t osError, const std::string& text)
{
    receiver->on_error(receiver, osError, text.c_str());
    return false;
}

/// The file's folder below the user's folder, with '/' between levels; "" for the folder
/// itself or a file elsewhere.
std::string folderBelow(const std::string& root, const std::string& parent)
{
    std::string base = root;
    while (base.size() > 1 && (base.back() == '/' || base.back() == '\\'))
        base.pop_back();
    if (base.empty() || parent.size() <= base.size() + 1 || parent.compare(0, base.size(), base) != 0 ||
        (parent[base.size()] != '/' && parent[base.size()] != '\\'))
        return {};
    std::string folder = parent.substr(base.size() + 1);
    for (char& c : folder) {
        if (c == '\\')
            c = '/';
    }
    return folder;
}

bool fileMetadata(const Provider& provider, const char* path,
                  const clap_preset_discovery_metadata_receiver_t* receiver)
{
    const std::string file = path;
    const size_t separator = file.find_last_of("/\\");
    const std::string leaf = separator == std::string::npos ? file : file.substr(separator + 1);
    const std::string parent = separator == std::string::npos ? std::string() : file.substr(0, separator);
    // The Load menu's rule: a preset is a file whose name holds ".kpt", named by what precedes it.
    const size_t extension = leaf.find(kPresetExtension);
    if (extension == std::string::npos || extension == 0)
        return failed(receiver, 0, file + ": not a preset file");

    uint8_t bytes[kProgramChunkSize] = {};
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr)
        return failed(receiver, errno, file + ": Unable to open preset file");
    const size_t count = std::fread(bytes, 1, sizeof(bytes), stream);
    std::fclose(stream);
    if (count == 0)
        return failed(receiver, 0, file + ": Unable to read preset file");
    if (!isProgramChunk(bytes, count))
        return failed(receiver, 0, file + ": Unable to load incompatible preset data");

    const std::string name = leaf.substr(0, extension);
    const std::string folder = folderBelow(provider.userFolder, parent);
    const factory_presets::PresetFile* factory = factoryPreset((folder + "/" + name).c_str());
    if (factory != nullptr && factory->size == count && std::memcmp(factory->bytes, bytes, count) == 0 &&
        leaf.size() == extension + std::strlen(kPresetExtension))
        return true;
    if (receiver->begin_preset(receiver, name.c_str(), nullptr))
        describe(receiver, CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, folder.c_str());
    return true;
}

/// Whether the host's receiver has every function this provider calls.
bool usable(const clap_preset_discovery_metadata_receiver_t* receiver)
{
    return receiver != nullptr && receiver->on_error != nullptr && receiver->begin_preset != nullptr &&
           receiver->add_plugin_id != nullptr && receiver->set_flags != nullptr && receiver->add_feature != nullptr;
}

bool init(const clap_preset_discovery_provider_t* record)
{
    try {
        Provider* provider = providerOf(record);
        if (provider == nullptr || provider->indexer == nullptr)
            return false;
        const clap_preset_discovery_indexer_t* indexer = provider->indexer;
        const clap_preset_discovery_filetype_t filetype = {"Corvel Edgeform preset",
                                                           "One program of Corvel Edgeform Native", "kpt"};
        if (indexer->declare_filetype != nullptr)
            indexer->declare_filetype(indexer, &filetype);
        if (indexer->declare_location == nullptr)
            return false;
        const clap_preset_discovery_location_t factory = {CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Factory presets",
                                                          CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr};
        indexer->declare_location(indexer, &factory);
        provider->userFolder = userPresetsFolder();
        if (!provider->userFolder.empty()) {
            const clap_preset_discovery_location_t user = {CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, "User presets",
                                                           CLAP_PRESET_DISCOVERY_LOCATION_FILE,
                                                           provider->userFolder.c_str()};
            indexer->declare_location(indexer, &user);
        }
        return true;
    } catch (...) {
        return false;
    }
}

void destroy(const clap_preset_discovery_provider_t* record)
{
    delete providerOf(record);
}

bool getMetadata(const clap_preset_discovery_provider_t* record, uint32_t kind, const char* location,
                 const clap_preset_discovery_metadata_receiver_t* receiver)
{
    const Provider* provider = providerOf(record);
    if (provider == nullptr || !usable(receiver))
        return false;
    try {
        if (kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN)
            return location == nullptr && factoryMetadata(receiver);
        if (kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE && location != nullptr)
            return fileMetadata(*provider, location, receiver);
    } catch (...) {
    }
    return false;
}

const void* getExtension(const clap_preset_discovery_provider_t* /*record*/, const char* /*id*/)
{
    return nullptr;
}

uint32_t providerCount(const clap_preset_discovery_factory_t* /*factory*/)
{
    return 1;
}

const clap_preset_discovery_provider_descriptor_t* providerDescriptor(const clap_preset_discovery_factory_t* /*factory*/,
                                                                       uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}

const clap_preset_discovery_provider_t* createProvider(const clap_preset_discovery_factory_t* /*factory*/,
                                                       const clap_preset_discovery_indexer_t* indexer,
                                                       const char* id)
{
    if (indexer == nullptr || id == nullptr || std::strcmp(id, kProviderId) != 0)
        return nullptr;
    auto* provider = new (std::nothrow) Provider;
    if (provider == nullptr)
        return nullptr;
    provider->indexer = indexer;
    provider->record = {&kDescriptor, provider, init, destroy, getMetadata, getExtension};
    return &provider->record;
}

}  // namespace

const clap_preset_discovery_factory_t kPresetDiscoveryFactory = {providerCount, providerDescriptor, createProvider};

}  // namespace formats::clap
