// libFuzzer entry: arbitrary bytes restored as an LV2 instance's state, as a host hands a
// saved project back: the first byte picks the property's type (an atom:Chunk, as saved,
// or another), the rest is its value. Traps when a refused restore changed the state, or
// when an accepted one leaves a state that does not restore again as itself.

#include <lv2/atom/atom.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "effect/CEdgeformEffect.h"
#include "formats/lv2/Lv2Plugin.h"

namespace {

CCorvelEffect* makeEffect(corvel::EffectHost& host, int32_t channels)
{
    return new CEdgeformEffect(host, channels);
}

/// Three URIs are all the instance maps.
LV2_URID mapUri(LV2_URID_Map_Handle /*handle*/, const char* uri)
{
    if (std::strcmp(uri, LV2_ATOM__Chunk) == 0)
        return 1;
    if (std::strcmp(uri, LV2_ATOM__String) == 0)
        return 2;
    return 3;
}

struct Property {
    uint32_t type = 0;
    std::vector<uint8_t> value;
};

std::vector<uint8_t> saved(formats::lv2::Lv2Plugin& plugin)
{
    Property into;
    auto store = [](LV2_State_Handle handle, uint32_t /*key*/, const void* value, size_t size, uint32_t type,
                    uint32_t /*flags*/) -> LV2_State_Status {
        auto* p = static_cast<Property*>(handle);
        p->type = type;
        p->value.assign(static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
        return LV2_STATE_SUCCESS;
    };
    if (plugin.save(store, &into) != LV2_STATE_SUCCESS || into.type != 1)
        __builtin_trap();
    return into.value;
}

LV2_State_Status restore(formats::lv2::Lv2Plugin& plugin, const Property& property)
{
    auto retrieve = [](LV2_State_Handle handle, uint32_t /*key*/, size_t* size, uint32_t* type,
                       uint32_t* flags) -> const void* {
        const auto* p = static_cast<const Property*>(handle);
        *size = p->value.size();
        *type = p->type;
        *flags = LV2_STATE_IS_POD;
        return p->value.data();
    };
    return plugin.restore(retrieve, const_cast<Property*>(&property));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static LV2_URID_Map map = {nullptr, mapUri};
    static const LV2_Feature mapFeature = {LV2_URID__map, &map};
    static const LV2_Feature* features[] = {&mapFeature, nullptr};
    static formats::lv2::Lv2Plugin* plugin = formats::lv2::Lv2Plugin::create(48000.0, 2, makeEffect, features);
    if (plugin == nullptr)
        __builtin_trap();
    if (size == 0)
        return 0;
    Property property;
    property.type = data[0] < 0xF0 ? 1u : 2u;
    property.value.assign(data + 1, data + size);

    const std::vector<uint8_t> before = saved(*plugin);
    if (restore(*plugin, property) != LV2_STATE_SUCCESS) {
        if (saved(*plugin) != before)
            __builtin_trap();
        return 0;
    }
    for (int32_t i = 0; i < plugin->adapter().parameterCount(); ++i) {
        const float value = plugin->adapter().parameterValue(i);
        if (!(value >= 0.0f && value <= 1.0f))
            __builtin_trap();
    }
    Property again;
    again.type = 1;
    again.value = saved(*plugin);
    if (restore(*plugin, again) != LV2_STATE_SUCCESS || saved(*plugin) != again.value)
        __builtin_trap();
    return 0;
}
