#pragma once
// A small LV2 host for the tests, over lilv: a world that sees only the bundles of one
// folder, a URID map, and instances whose ports are the host's own buffers.

#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace lv2_test {

constexpr const char* kStereoUri = "https://keltplugins.com/lv2/corvel/edgeform";
constexpr const char* kMonoUri = "https://keltplugins.com/lv2/corvel/edgeform/mono";
constexpr const char* kStateKeyUri = "https://keltplugins.com/lv2/corvel/edgeform#state";
constexpr uint32_t kControlPorts = 9;
constexpr uint32_t kLatencyPort = 9;
constexpr uint32_t kFirstAudioPort = 10;

/// URIs to numbers, as a host maps them, with unmap too.
class UridMap {
public:
    UridMap()
    {
        map.handle = this;
        map.map = [](LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID {
            auto* self = static_cast<UridMap*>(handle);
            auto found = self->ids.find(uri);
            if (found != self->ids.end())
                return found->second;
            self->uris.emplace_back(uri);
            const LV2_URID id = static_cast<LV2_URID>(self->uris.size());
            self->ids[uri] = id;
            return id;
        };
        unmap.handle = this;
        unmap.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID id) -> const char* {
            auto* self = static_cast<UridMap*>(handle);
            return id >= 1 && id <= self->uris.size() ? self->uris[id - 1].c_str() : nullptr;
        };
        mapFeature = {LV2_URID__map, &map};
        unmapFeature = {LV2_URID__unmap, &unmap};
        features = {&mapFeature, &unmapFeature, nullptr};
    }
    UridMap(const UridMap&) = delete;
    UridMap& operator=(const UridMap&) = delete;

    LV2_URID id(const char* uri) { return map.map(this, uri); }

    LV2_URID_Map map{};
    LV2_URID_Unmap unmap{};
    LV2_Feature mapFeature{};
    LV2_Feature unmapFeature{};
    std::vector<const LV2_Feature*> features;

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

/// A folder holding only a link to the built bundle: the world's LV2_PATH.
class PrivateLv2Path {
public:
    explicit PrivateLv2Path(const std::filesystem::path& bundle)
    {
        char pattern[] = "/tmp/edgeform-lv2-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        std::filesystem::create_directory_symlink(bundle, folder / "Edgeform.lv2");
    }
    ~PrivateLv2Path()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    PrivateLv2Path(const PrivateLv2Path&) = delete;
    PrivateLv2Path& operator=(const PrivateLv2Path&) = delete;

    std::filesystem::path folder;
};

/// A lilv world over one LV2_PATH.
class World {
public:
    explicit World(const std::filesystem::path& lv2Path) : world(lilv_world_new())
    {
        // The DSP binary stays mapped once loaded, as hosts keep modules: its static C++
        // runtime holds buffers for the life of the process, which lilv's unloading of the
        // binary with the world would turn into leaks. The handle is never closed.
        dlopen((lv2Path / "Edgeform.lv2" / "EdgeformDsp.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        LilvNode* path = lilv_new_string(world, lv2Path.c_str());
        lilv_world_set_option(world, LILV_OPTION_LV2_PATH, path);
        lilv_node_free(path);
        lilv_world_load_all(world);
    }
    ~World()
    {
        // Nodes live in the world's own store: they go first.
        nodes.clear();
        lilv_world_free(world);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const LilvPlugin* plugin(const char* uri) const
    {
        LilvNode* node = lilv_new_uri(world, uri);
        const LilvPlugin* found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
        lilv_node_free(node);
        return found;
    }
    /// A node of `uri`, freed with the world's other nodes at scope exit.
    const LilvNode* uri(const char* text)
    {
        nodes.emplace_back(lilv_new_uri(world, text), &lilv_node_free);
        return nodes.back().get();
    }

    LilvWorld* world;

private:
    std::vector<std::unique_ptr<LilvNode, void (*)(LilvNode*)>> nodes;
};

/// One instance with its control ports, latency and audio buffers held here.
class Instance {
public:
    Instance(const LilvPlugin* plugin, double rate, UridMap& urids, int32_t channelCount, uint32_t maxFrames = 8192)
        : channels(channelCount), controls(kControlPorts, 0.0f)
    {
        instance = lilv_plugin_instantiate(plugin, rate, urids.features.data());
        if (instance == nullptr)
            throw std::runtime_error("the plug-in did not instantiate");
        for (uint32_t i = 0; i < kControlPorts; ++i) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            LilvNode* value = nullptr;
            lilv_port_get_range(plugin, port, &value, nullptr, nullptr);
            controls[i] = value != nullptr ? lilv_node_as_float(value) : 0.0f;
            lilv_node_free(value);
            lilv_instance_connect_port(instance, i, &controls[i]);
        }
        lilv_instance_connect_port(instance, kLatencyPort, &latency);
        inputs.assign(static_cast<size_t>(channels), std::vector<float>(maxFrames));
        outputs.assign(static_cast<size_t>(channels), std::vector<float>(maxFrames));
        for (int32_t c = 0; c < channels; ++c) {
            lilv_instance_connect_port(instance, kFirstAudioPort + static_cast<uint32_t>(c), inputs[c].data());
            lilv_instance_connect_port(instance, kFirstAudioPort + static_cast<uint32_t>(channels + c),
                                       outputs[c].data());
        }
        lilv_instance_activate(instance);
    }
    ~Instance()
    {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    /// Runs `frames` frames of `in` (one vector per channel, from `offset`) and appends the
    /// output to `out`.
    void run(const std::vector<std::vector<float>>& in, size_t offset, uint32_t frames,
             std::vector<std::vector<float>>& out)
    {
        out.resize(static_cast<size_t>(channels));
        for (int32_t c = 0; c < channels; ++c)
            std::memcpy(inputs[c].data(), in[c].data() + offset, frames * sizeof(float));
        lilv_instance_run(instance, frames);
        for (int32_t c = 0; c < channels; ++c)
            out[c].insert(out[c].end(), outputs[c].begin(), outputs[c].begin() + frames);
    }

    const LV2_State_Interface* state() const
    {
        return static_cast<const LV2_State_Interface*>(
            lilv_instance_get_extension_data(instance, LV2_STATE__interface));
    }
    LV2_Handle handle() const { return lilv_instance_get_handle(instance); }

    LilvInstance* instance = nullptr;
    int32_t channels;
    std::vector<float> controls;
    float latency = -1.0f;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
};

/// One property as a host's state store keeps it.
struct StoredProperty {
    uint32_t key = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    std::vector<uint8_t> value;
};

/// Saves through the state interface directly: the property the plug-in stores.
inline LV2_State_Status saveProperty(const Instance& instance, StoredProperty& saved)
{
    auto store = [](LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                    uint32_t flags) -> LV2_State_Status {
        auto* into = static_cast<StoredProperty*>(handle);
        into->key = key;
        into->type = type;
        into->flags = flags;
        const auto* bytes = static_cast<const uint8_t*>(value);
        into->value.assign(bytes, bytes + size);
        return LV2_STATE_SUCCESS;
    };
    return instance.state()->save(instance.handle(), store, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
}

/// Restores one property through the state interface directly.
inline LV2_State_Status restoreProperty(const Instance& instance, const StoredProperty& property)
{
    auto retrieve = [](LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                       uint32_t* flags) -> const void* {
        const auto* from = static_cast<const StoredProperty*>(handle);
        if (key != from->key)
            return nullptr;
        *size = from->value.size();
        *type = from->type;
        *flags = from->flags;
        return from->value.data();
    };
    return instance.state()->restore(instance.handle(), retrieve, const_cast<StoredProperty*>(&property), 0, nullptr);
}

} // namespace lv2_test
