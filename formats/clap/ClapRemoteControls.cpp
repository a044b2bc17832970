// clap.remote-controls: one page, "Edgeform", with the continuous parameters in the
// table's order, which is the editor's from left to right; the switches are left out, a
// controller's knob has nothing to turn on them.

#include <cstdio>
#include <cstring>

#include "formats/clap/ClapPlugin.h"

namespace formats::clap {
namespace {

constexpr const char* kPageName = "Edgeform";

uint32_t pageCount(const clap_plugin_t* record)
{
    const ClapPlugin* self = ClapPlugin::from(record);
    return self != nullptr && self->onMainThread() ? 1u : 0u;
}

bool page(const clap_plugin_t* record, uint32_t index, clap_remote_controls_page_t* out)
{
    const ClapPlugin* self = ClapPlugin::from(record);
    if (self == nullptr || out == nullptr || index != 0 || !self->onMainThread())
        return false;
    std::memset(out, 0, sizeof(*out));
    std::snprintf(out->section_name, sizeof(out->section_name), "%s", kPageName);
    std::snprintf(out->page_name, sizeof(out->page_name), "%s", kPageName);
    out->page_id = 0;
    out->is_for_preset = false;
    uint32_t control = 0;
    const EffectAdapter& adapter = *self->adapter();
    for (int32_t i = 0; i < adapter.parameterCount() && control < CLAP_REMOTE_CONTROLS_COUNT; ++i) {
        if (!adapter.parameter(i)->isSwitch)
            out->param_ids[control++] = adapter.parameter(i)->stableId;
    }
    for (; control < CLAP_REMOTE_CONTROLS_COUNT; ++control)
        out->param_ids[control] = CLAP_INVALID_ID;
    return true;
}

}  // namespace

const clap_plugin_remote_controls_t kRemoteControlsExtension = {pageCount, page};

}  // namespace formats::clap
