// The DSP binary's entry: lv2_descriptor offers the stereo and the mono effect, made
// without the editor (the window lives in the bundle's other binary).

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstring>

#include "effect/CEdgeformEffect.h"
#include "effect/EdgeformCreate.h"
#include "formats/lv2/Lv2Ids.h"
#include "formats/lv2/Lv2Plugin.h"

namespace formats::lv2 {
namespace {

// The channel count comes from the URI of the descriptor the host picked: kMonoPluginUri gives 1,
// any other URI gives 2. The host receives the pointer from handle(), not the Lv2Plugin pointer
// itself, so the callbacks below must go through Lv2Plugin::from to reach the object.
LV2_Handle instantiate(const LV2_Descriptor* descriptor, double rate, const char* /*bundlePath*/,
                       const LV2_Feature* const* features)
{
    if (descriptor == nullptr || descriptor->URI == nullptr)
        return nullptr;
    const int32_t channels = std::strcmp(descriptor->URI, kMonoPluginUri) == 0 ? 1 : 2;
    Lv2Plugin* plugin = Lv2Plugin::create(rate, channels, makeEdgeformEffect, features);
    return plugin != nullptr ? plugin->handle() : nullptr;
}

void connectPort(LV2_Handle handle, uint32_t port, void* data)
{
    if (Lv2Plugin* self = Lv2Plugin::from(handle))
        self->connect(port, data);
}

void activate(LV2_Handle handle)
{
    if (Lv2Plugin* self = Lv2Plugin::from(handle))
        self->activate();
}

void run(LV2_Handle handle, uint32_t frames)
{
    if (Lv2Plugin* self = Lv2Plugin::from(handle))
        self->run(frames);
}

void deactivate(LV2_Handle handle)
{
    if (Lv2Plugin* self = Lv2Plugin::from(handle))
        self->deactivate();
}

void cleanup(LV2_Handle handle)
{
    // A null handle, or one whose magic does not match, comes back as null, and deleting null does
    // nothing.
    delete Lv2Plugin::from(handle);
}

const void* extensionData(const char* uri)
{
    // State is the one extension offered; null tells the host that any other is unsupported.
    return uri != nullptr && std::strcmp(uri, LV2_STATE__interface) == 0 ? &kStateInterface : nullptr;
}

const LV2_Descriptor kDescriptors[] = {
    {kStereoPluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData},
    {kMonoPluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData},
};

} // namespace
} // namespace formats::lv2

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    // The count follows the table. With two entries, index 0 is stereo, 1 is mono and 2 gives
    // null, which ends the host's enumeration.
    constexpr uint32_t count = sizeof(formats::lv2::kDescriptors) / sizeof(formats::lv2::kDescriptors[0]);
    return index < count ? &formats::lv2::kDescriptors[index] : nullptr;
}
