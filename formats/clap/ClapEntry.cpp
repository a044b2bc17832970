// The module's CLAP entry and plug-in factory: one file offers the stereo and the mono
// effect, and the preset-discovery factory their presets. The ids are what hosts store in
// projects; they never change.

#include <clap/entry.h>
#include <clap/plugin-factory.h>
#include <clap/plugin-features.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "CommonPluginCode/CCorvelEffect.h"
#include "effect/CEdgeformEffect.h"
#include "effect/EdgeformConfig.h"
#include "effect/EdgeformCreate.h"
#include "formats/clap/ClapIds.h"
#include "formats/clap/ClapPlugin.h"
#include "formats/clap/ClapPresets.h"
#include "formats/common/Guarded.h"

namespace formats::clap {
namespace {

// The closing null marks the end of the list, as the descriptor carries no feature count.
const char* kStereoFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_TRANSIENT_SHAPER,
                                 CLAP_PLUGIN_FEATURE_STEREO, nullptr};
const char* kMonoFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_TRANSIENT_SHAPER,
                               CLAP_PLUGIN_FEATURE_MONO, nullptr};

/// The texts made from the effect's own: "1.3.1" from its version number 1301, and the
/// mono plug-in's name.
struct DescriptorTexts {
    char version[16] = {};
    char monoName[64] = {};
    DescriptorTexts()
    {
        const int number = edgeform::kVendorVersion;
        // For 1301: 1301 / 1000 is 1, 1301 / 100 % 10 is 13 % 10 = 3, and 1301 % 100 is 1.
        std::snprintf(version, sizeof(version), "%d.%d.%d", number / 1000, number / 100 % 10, number % 100);
        std::snprintf(monoName, sizeof(monoName), "%s%s", edgeform::kEffectName, kMonoNameSuffix);
    }
};
// The descriptors point into these buffers, so they need static storage to stay valid as long as a
// host may read them.
const DescriptorTexts kTexts;

// The order matters: createPlugin takes entry 0 as stereo and the other as mono, so swapping them
// would give each id the wrong channel count.
const clap_plugin_descriptor_t kDescriptors[] = {
    {CLAP_VERSION_INIT, kStereoPluginId, edgeform::kEffectName, CCorvelEffect::kVendorName, "", "", "",
     kTexts.version, edgeform::kEffectDescription, kStereoFeatures},
    {CLAP_VERSION_INIT, kMonoPluginId, kTexts.monoName, CCorvelEffect::kVendorName, "", "", "",
     kTexts.version, edgeform::kEffectDescription, kMonoFeatures},
};
constexpr uint32_t kDescriptorCount = sizeof(kDescriptors) / sizeof(kDescriptors[0]);

uint32_t pluginCount(const clap_plugin_factory_t* /*factory*/)
{
    return kDescriptorCount;
}

const clap_plugin_descriptor_t* pluginDescriptor(const clap_plugin_factory_t* /*factory*/, uint32_t index)
{
    // With two descriptors, index 2 and above give null.
    return index < kDescriptorCount ? &kDescriptors[index] : nullptr;
}

const clap_plugin_t* createPlugin(const clap_plugin_factory_t* /*factory*/, const clap_host_t* host,
                                  const char* id)
{
    // Checked before the id comparison, since strcmp needs a real string and an incompatible host
    // must not get a plug-in.
    if (host == nullptr || id == nullptr || !clap_version_is_compatible(host->clap_version))
        return nullptr;
    return guarded<const clap_plugin_t*>(nullptr, [&]() -> const clap_plugin_t* {
        for (uint32_t i = 0; i < kDescriptorCount; ++i) {
            if (std::strcmp(id, kDescriptors[i].id) != 0)
                continue;
            const int32_t channels = i == 0 ? 2 : 1;
            // The nothrow form covers only the allocation; an exception from the constructor would
            // still leave this expression, which is why it runs inside guarded. The host receives
            // the C record, not the C++ object.
            auto* plugin = new (std::nothrow) ClapPlugin(host, &kDescriptors[i], channels, makeEdgeformEffect);
            return plugin != nullptr ? plugin->record() : nullptr;
        }
        return nullptr;
    });
}

// Filled by position, so the functions must stay in the order of CLAP's struct: count, descriptor,
// create.
const clap_plugin_factory_t kFactory = {pluginCount, pluginDescriptor, createPlugin};

// Nothing to prepare, as the tables have static storage; false would tell the host that the module
// cannot be used.
bool entryInit(const char* /*path*/)
{
    return true;
}

void entryDeinit() {}

const void* entryFactory(const char* id)
{
    if (id == nullptr)
        return nullptr;
    if (std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0)
        return &kFactory;
    // Both the final and the draft id lead to the same factory object; an id matching none of the
    // three gives null, CLAP's answer for an unsupported factory.
    if (std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0 ||
        std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0)
        return &kPresetDiscoveryFactory;
    return nullptr;
}

}  // namespace
}  // namespace formats::clap

// Declared, and exported, by CLAP's entry header.
const clap_plugin_entry_t clap_entry = {CLAP_VERSION_INIT, formats::clap::entryInit, formats::clap::entryDeinit,
                                        formats::clap::entryFactory};
