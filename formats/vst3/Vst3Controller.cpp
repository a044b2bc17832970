// IEditController: the effect's nine parameters by their stable ids, values 0..1 as the
// effect holds them and texts by its own rules, and the host's bypass parameter.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "formats/common/Guarded.h"
#include "formats/vst3/Vst3Plugin.h"
#include "formats/vst3/Vst3Text.h"
#include "formats/vst3/Vst3View.h"

namespace formats::vst3 {
namespace {

Vst3Plugin* self(void* face)
{
    return objectOf<Vst3Plugin>(face);
}

/// The step count of a slot: 1 for the switches (In, the bypass), 0 for the rest.
int32_t stepCount(const Vst3Plugin& plugin, int32_t slot)
{
    if (slot == plugin.bypassSlot())
        return 1;
    const corvel::ParameterDescriptor* descriptor = plugin.adapter()->parameter(slot);
    return descriptor != nullptr && descriptor->isSwitch ? 1 : 0;
}

v3_result V3_API initialize(void* face, v3_funknown** context)
{
    return guarded<v3_result>(V3_FALSE, [&] { return self(face)->initialize(context); });
}

v3_result V3_API terminate(void* face)
{
    return self(face)->terminate();
}

v3_result V3_API setComponentState(void* face, v3_bstream** stream)
{
    return guarded<v3_result>(V3_FALSE, [&] { return self(face)->controllerComponentState(stream); });
}

// The controller keeps nothing of its own: the component's state holds it all.
v3_result V3_API setControllerState(void* /*face*/, v3_bstream** stream)
{
    return stream != nullptr ? V3_OK : V3_INVALID_ARG;
}

v3_result V3_API getControllerState(void* /*face*/, v3_bstream** stream)
{
    return stream != nullptr ? V3_OK : V3_INVALID_ARG;
}

int32_t V3_API parameterCount(void* face)
{
    return self(face)->slotCount();
}

v3_result V3_API parameterInfo(void* face, int32_t slot, v3_param_info* info)
{
    Vst3Plugin* plugin = self(face);
    if (info == nullptr || slot < 0 || slot >= plugin->slotCount())
        return V3_INVALID_ARG;
    std::memset(info, 0, sizeof(*info));
    info->step_count = stepCount(*plugin, slot);
    info->unit_id = 0;
    info->flags = V3_PARAM_CAN_AUTOMATE;
    if (slot == plugin->bypassSlot()) {
        info->param_id = kBypassParameterId;
        toUtf16("Bypass", info->title, 128);
        toUtf16("Bypass", info->short_title, 128);
        info->default_normalised_value = 0.0;
        info->flags |= V3_PARAM_IS_BYPASS;
        return V3_OK;
    }
    const corvel::ParameterDescriptor& descriptor = *plugin->adapter()->parameter(slot);
    info->param_id = descriptor.stableId;
    toUtf16(descriptor.name, info->title, 128);
    toUtf16(descriptor.shortName, info->short_title, 128);
    char unit[64] = {};
    plugin->adapter()->unitText(slot, unit, sizeof(unit));
    toUtf16(unit, info->units, 128);
    info->default_normalised_value = descriptor.defaultValue;
    return V3_OK;
}

v3_result V3_API stringForValue(void* face, v3_param_id id, double value, v3_str_128 output)
{
    Vst3Plugin* plugin = self(face);
    const int32_t slot = plugin->slotOf(id);
    if (slot < 0 || output == nullptr || std::isnan(value))
        return V3_INVALID_ARG;
    char text[128] = {};
    if (slot == plugin->bypassSlot())
        std::strcpy(text, value >= 0.5 ? "On" : "Off");
    else if (!guarded(false, [&] { return plugin->adapter()->valueText(slot, value, text, sizeof(text)); }))
        return V3_INVALID_ARG;
    toUtf16(text, output, 128);
    return V3_OK;
}

v3_result V3_API valueForString(void* face, v3_param_id id, int16_t* input, double* output)
{
    Vst3Plugin* plugin = self(face);
    const int32_t slot = plugin->slotOf(id);
    char text[256] = {};
    if (slot < 0 || output == nullptr || !toUtf8(input, 128, text, sizeof(text)))
        return V3_INVALID_ARG;
    if (slot == plugin->bypassSlot()) {
        if (std::strcmp(text, "On") != 0 && std::strcmp(text, "Off") != 0)
            return V3_FALSE;
        *output = text[1] == 'n' ? 1.0 : 0.0;
        return V3_OK;
    }
    return guarded(false, [&] { return plugin->adapter()->textValue(slot, text, output); }) ? V3_OK : V3_FALSE;
}

// Plain values: the step number for the switches, the normalised value for the rest.
double V3_API normalisedToPlain(void* face, v3_param_id id, double value)
{
    Vst3Plugin* plugin = self(face);
    const int32_t slot = plugin->slotOf(id);
    const double v = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    const int32_t steps = slot >= 0 ? stepCount(*plugin, slot) : 0;
    return steps > 0 ? std::min(static_cast<double>(steps), std::floor(v * (steps + 1))) : v;
}

double V3_API plainToNormalised(void* face, v3_param_id id, double plain)
{
    Vst3Plugin* plugin = self(face);
    const int32_t slot = plugin->slotOf(id);
    const int32_t steps = slot >= 0 ? stepCount(*plugin, slot) : 0;
    const double v = std::isnan(plain) ? 0.0 : steps > 0 ? plain / steps : plain;
    return std::clamp(v, 0.0, 1.0);
}

double V3_API parameterNormalised(void* face, v3_param_id id)
{
    Vst3Plugin* plugin = self(face);
    return plugin->viewValue(plugin->slotOf(id));
}

// Hosts mirror their automation into the view, from whatever thread suits them, just before
// or while the block that carries it as points runs: while the processor is active, the
// points decide the sound and this value is the view's (see Vst3Plugin::setViewValue).
v3_result V3_API setParameterNormalised(void* face, v3_param_id id, double value)
{
    Vst3Plugin* plugin = self(face);
    return plugin->setViewValue(plugin->slotOf(id), value) ? V3_OK : V3_INVALID_ARG;
}

v3_result V3_API setComponentHandler(void* face, v3_component_handler** handler)
{
    return self(face)->setHandler(handler);
}

v3_plugin_view** V3_API createView(void* face, const char* name)
{
    return guarded<v3_plugin_view**>(nullptr, [&] { return Vst3View::create(*self(face), name); });
}

} // namespace

const v3_edit_controller_cpp kControllerTable = {
    kUnknownEntries,
    {initialize, terminate},
    {setComponentState, setControllerState, getControllerState, parameterCount, parameterInfo, stringForValue,
     valueForString, normalisedToPlain, plainToNormalised, parameterNormalised, setParameterNormalised,
     setComponentHandler, createView},
};

} // namespace formats::vst3
