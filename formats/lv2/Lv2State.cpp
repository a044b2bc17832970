// state:interface: the adapter's envelope (the bank chunk with its dither record, and the
// playing program) as one atom:Chunk property.

#include "formats/lv2/Lv2Plugin.h"

namespace formats::lv2 {
namespace {

LV2_State_Status saveState(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                           uint32_t /*flags*/, const LV2_Feature* const* /*features*/)
{
    Lv2Plugin* self = Lv2Plugin::from(handle);
    return self != nullptr ? self->save(store, state) : LV2_STATE_ERR_UNKNOWN;
}

LV2_State_Status restoreState(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                              uint32_t /*flags*/, const LV2_Feature* const* /*features*/)
{
    Lv2Plugin* self = Lv2Plugin::from(handle);
    return self != nullptr ? self->restore(retrieve, state) : LV2_STATE_ERR_UNKNOWN;
}

} // namespace

const LV2_State_Interface kStateInterface = {saveState, restoreState};

} // namespace formats::lv2
