// IComponent: the instance's buses (one main audio bus each way, of the class's channels),
// its activation and its state.

#include <cstring>

#include "formats/common/Guarded.h"
#include "formats/vst3/Vst3Plugin.h"
#include "formats/vst3/Vst3Text.h"

namespace formats::vst3 {
namespace {

Vst3Plugin* self(void* face)
{
    return objectOf<Vst3Plugin>(face);
}

v3_result V3_API initialize(void* face, v3_funknown** context)
{
    return guarded<v3_result>(V3_FALSE, [&] { return self(face)->initialize(context); });
}

v3_result V3_API terminate(void* face)
{
    return self(face)->terminate();
}

// The controller is this object: hosts ask the component for IEditController.
v3_result V3_API controllerClassId(void* /*face*/, v3_tuid classId)
{
    if (classId != nullptr)
        std::memset(classId, 0, sizeof(v3_tuid));
    return V3_NOT_IMPLEMENTED;
}

v3_result V3_API setIoMode(void* /*face*/, int32_t /*mode*/)
{
    return V3_OK;
}

int32_t V3_API busCount(void* /*face*/, int32_t mediaType, int32_t direction)
{
    return mediaType == V3_AUDIO && (direction == V3_INPUT || direction == V3_OUTPUT) ? 1 : 0;
}

v3_result V3_API busInfo(void* face, int32_t mediaType, int32_t direction, int32_t index, v3_bus_info* info)
{
    if (info == nullptr || mediaType != V3_AUDIO || index != 0 || (direction != V3_INPUT && direction != V3_OUTPUT))
        return V3_INVALID_ARG;
    const bool stereo = self(face)->channels() == 2;
    const bool input = direction == V3_INPUT;
    std::memset(info, 0, sizeof(*info));
    info->media_type = V3_AUDIO;
    info->direction = direction;
    info->channel_count = self(face)->channels();
    // The pin names of the VST2 module.
    toUtf16(stereo ? (input ? "Stereo In" : "Stereo Out") : (input ? "Mono In" : "Mono Out"), info->bus_name, 128);
    info->bus_type = V3_MAIN;
    info->flags = V3_DEFAULT_ACTIVE;
    return V3_OK;
}

v3_result V3_API routingInfo(void* /*face*/, v3_routing_info* /*input*/, v3_routing_info* /*output*/)
{
    return V3_NOT_IMPLEMENTED;
}

// The output is always written; an inactive input is heard as silence, whatever buffers
// the host passes for it.
v3_result V3_API activateBus(void* face, int32_t mediaType, int32_t direction, int32_t index, v3_bool on)
{
    if (mediaType != V3_AUDIO || index != 0 || (direction != V3_INPUT && direction != V3_OUTPUT))
        return V3_INVALID_ARG;
    if (direction == V3_INPUT)
        self(face)->setInputActive(on != 0);
    return V3_OK;
}

v3_result V3_API setActive(void* face, v3_bool on)
{
    return guarded<v3_result>(V3_FALSE, [&] { return self(face)->setActive(on != 0); });
}

v3_result V3_API setState(void* face, v3_bstream** stream)
{
    return guarded<v3_result>(V3_FALSE, [&] {
        const v3_result loaded = self(face)->loadState(stream);
        if (loaded == V3_OK)
            self(face)->dropViewValues();
        return loaded;
    });
}

// The state holds what the controller reports, the view values no block took yet included.
v3_result V3_API getState(void* face, v3_bstream** stream)
{
    return guarded<v3_result>(V3_FALSE, [&] {
        self(face)->takeViewValues();
        return self(face)->saveState(stream);
    });
}

} // namespace

const v3_component_cpp kComponentTable = {
    kUnknownEntries,
    {initialize, terminate},
    {controllerClassId, setIoMode, busCount, busInfo, routingInfo, activateBus, setActive, setState, getState},
};

} // namespace formats::vst3
