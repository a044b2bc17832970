#pragma once
// The VST3 binary interface as the module uses it: the plain-C headers of Debian's
// dpf-source package, with the interface ids and the record layouts a host relies on
// pinned here, so a header that drifted fails the build instead of a host.

#include <travesty/audio_processor.h>
#include <travesty/base.h>
#include <travesty/bstream.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/factory.h>
#include <travesty/host.h>
#include <travesty/view.h>

#include <cstddef>
#include <cstdint>

namespace formats::vst3 {

/// Whether `id` holds the interface id written as four 32-bit words, in the byte order of
/// this system's hosts: COM's on Windows (the first three fields little-endian), the
/// words' own order elsewhere.
constexpr bool idIs(const v3_tuid id, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    const uint32_t words[4] = {a, b, c, d};
    // COM's order: Data1 (4 bytes), Data2 and Data3 (2 bytes each) stored little-endian.
    const int comWord[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    const int comShift[8] = {0, 8, 16, 24, 16, 24, 0, 8};
    for (int i = 0; i < 16; ++i) {
        const bool com = V3_COM_COMPAT != 0 && i < 8;
        const int word = com ? comWord[i] : i / 4;
        const int shift = com ? comShift[i] : 24 - 8 * (i % 4);
        if (id[i] != static_cast<uint8_t>(words[word] >> shift))
            return false;
    }
    return true;
}

static_assert(idIs(v3_funknown_iid, 0x00000000, 0x00000000, 0xC0000000, 0x00000046), "FUnknown");
static_assert(idIs(v3_plugin_base_iid, 0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625), "IPluginBase");
static_assert(idIs(v3_plugin_factory_iid, 0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F), "IPluginFactory");
static_assert(idIs(v3_plugin_factory_2_iid, 0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB), "IPluginFactory2");
static_assert(idIs(v3_plugin_factory_3_iid, 0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931), "IPluginFactory3");
static_assert(idIs(v3_component_iid, 0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802), "IComponent");
static_assert(idIs(v3_audio_processor_iid, 0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D), "IAudioProcessor");
static_assert(idIs(v3_edit_controller_iid, 0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E), "IEditController");
static_assert(idIs(v3_component_handler_iid, 0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6), "IComponentHandler");
static_assert(idIs(v3_bstream_iid, 0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B), "IBStream");
static_assert(idIs(v3_param_changes_iid, 0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D), "IParameterChanges");
static_assert(idIs(v3_param_value_queue_iid, 0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA), "IParamValueQueue");
static_assert(idIs(v3_host_application_iid, 0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5), "IHostApplication");
static_assert(idIs(v3_plugin_view_iid, 0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29), "IPlugView");
static_assert(idIs(v3_plugin_frame_iid, 0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3), "IPlugFrame");
static_assert(idIs(v3_run_loop_iid, 0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389), "IRunLoop");
static_assert(idIs(v3_timer_handler_iid, 0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9), "ITimerHandler");
static_assert(idIs(v3_event_handler_iid, 0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983), "IEventHandler");

// Records a host fills or reads, 64-bit layouts (Linux and Windows agree on these).
static_assert(sizeof(void*) == 8, "the VST3 module is built for 64-bit hosts");
static_assert(sizeof(v3_str_128) == 256, "strings are 128 UTF-16 units");
static_assert(sizeof(v3_factory_info) == 452, "PFactoryInfo");
static_assert(sizeof(v3_class_info) == 116, "PClassInfo");
static_assert(sizeof(v3_class_info_2) == 440, "PClassInfo2");
static_assert(sizeof(v3_class_info_3) == 696, "PClassInfoW");
static_assert(sizeof(v3_bus_info) == 276, "BusInfo");
static_assert(sizeof(v3_param_info) == 792 && offsetof(v3_param_info, default_normalised_value) == 776 &&
                  offsetof(v3_param_info, flags) == 788,
              "ParameterInfo");
static_assert(sizeof(v3_process_setup) == 24 && offsetof(v3_process_setup, sample_rate) == 16, "ProcessSetup");
static_assert(sizeof(v3_audio_bus_buffers) == 24 && offsetof(v3_audio_bus_buffers, channel_buffers_32) == 16,
              "AudioBusBuffers");
static_assert(sizeof(v3_process_data) == 80 && offsetof(v3_process_data, inputs) == 24 &&
                  offsetof(v3_process_data, ctx) == 72,
              "ProcessData");
static_assert(sizeof(v3_view_rect) == 16, "ViewRect");
// Function tables: FUnknown's three entries, then each interface's own, in order.
static_assert(sizeof(v3_component_cpp) == 14 * sizeof(void*), "IComponent's table");
static_assert(sizeof(v3_audio_processor_cpp) == 11 * sizeof(void*), "IAudioProcessor's table");
static_assert(sizeof(v3_edit_controller_cpp) == 18 * sizeof(void*), "IEditController's table");
static_assert(sizeof(v3_plugin_view_cpp) == 15 * sizeof(void*), "IPlugView's table");
static_assert(sizeof(v3_plugin_factory_cpp) == 10 * sizeof(void*), "IPluginFactory3's table");

} // namespace formats::vst3
