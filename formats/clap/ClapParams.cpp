// clap.params: the effect's parameters by their stable ids, with values 0..1 as the
// effect holds them, so that an automation lane means the same in every format.

#include <cmath>
#include <cstring>

#include "formats/clap/ClapPlugin.h"
#include "formats/common/Guarded.h"

namespace formats::clap {
namespace {

uint32_t parameterCount(const clap_plugin_t* record)
{
    const ClapPlugin* self = ClapPlugin::from(record);
    return self != nullptr ? static_cast<uint32_t>(self->adapter()->parameterCount()) : 0u;
}

bool parameterInfo(const clap_plugin_t* record, uint32_t index, clap_param_info_t* info)
{
    const ClapPlugin* self = ClapPlugin::from(record);
    // The range test comes before the descriptor is dereferenced below: with 10 parameters, index
    // 9 is the last one answered and index 10 is refused.
    if (self == nullptr || info == nullptr || index >= static_cast<uint32_t>(self->adapter()->parameterCount()))
        return false;
    const corvel::ParameterDescriptor& descriptor = *self->adapter()->parameter(static_cast<int32_t>(index));
    // Zeroing first keeps the name terminated, since strncpy below writes at most one byte less
    // than the field holds, and leaves the module path empty.
    std::memset(info, 0, sizeof(*info));
    info->id = descriptor.stableId;
    info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    // A stepped parameter takes whole numbers only, so within 0..1 a switch has just the values 0
    // and 1.
    if (descriptor.isSwitch)
        info->flags |= CLAP_PARAM_IS_STEPPED;
    info->cookie = nullptr;
    std::strncpy(info->name, descriptor.name, sizeof(info->name) - 1);
    info->min_value = 0.0;
    info->max_value = 1.0;
    info->default_value = descriptor.defaultValue;
    return true;
}

bool parameterValue(const clap_plugin_t* record, clap_id id, double* value)
{
    const ClapPlugin* self = ClapPlugin::from(record);
    // A missing instance becomes index -1, so one test refuses it together with a failed lookup.
    const int32_t index = self != nullptr ? self->adapter()->indexOfId(id) : -1;
    if (index < 0 || value == nullptr)
        return false;
    *value = self->adapter()->parameterValue(index);
    return true;
}

bool valueToText(const clap_plugin_t* record, clap_id id, double value, char* display, uint32_t size)
{
    const ClapPlugin* self = ClapPlugin::from(record);
    const int32_t index = self != nullptr ? self->adapter()->indexOfId(id) : -1;
    return index >= 0 && guarded(false, [&] { return self->adapter()->valueText(index, value, display, size); });
}

bool textToValue(const clap_plugin_t* record, clap_id id, const char* display, double* value)
{
    const ClapPlugin* self = ClapPlugin::from(record);
    const int32_t index = self != nullptr ? self->adapter()->indexOfId(id) : -1;
    return index >= 0 && guarded(false, [&] { return self->adapter()->textValue(index, display, value); });
}

/// Events while the host is not processing (or between blocks): the host's changes apply
/// at once, and the effect's waiting ones go out.
void flush(const clap_plugin_t* record, const clap_input_events_t* in, const clap_output_events_t* out)
{
    ClapPlugin* self = ClapPlugin::from(record);
    if (self == nullptr)
        return;
    const bool active = self->adapter()->isActive();
    // An active effect takes its changes on the audio thread, an inactive one on the main thread.
    // A call from the other thread is dropped whole, with nothing applied or sent.
    if (active ? !self->onAudioThread() : !self->onMainThread())
        return;
    // With both limits at UINT32_MAX no event is too late, so the whole list applies in one pass:
    // an event at time 300 takes effect now.
    self->applyEvents(in, 0, UINT32_MAX, UINT32_MAX);
    self->sendEvents(out);
}

}  // namespace

const clap_plugin_params_t kParamsExtension = {parameterCount, parameterInfo, parameterValue,
                                               valueToText,    textToValue,   flush};

}  // namespace formats::clap
