/*
 * Ties the effect adapter's lifetime to the host's initialize and terminate, and routes parameter
 * values between the two. Each value is addressed by a slot: the effect's own indices first, then
 * one more for the bypass. Host values go straight to the effect while it is inactive; while it is
 * active they wait in a per-slot pair of value and flag until they are claimed or dropped. Edits
 * travel the other way, from the effect's listener calls to the host's component handler. Without
 * an effect there are no slots, which is what makes the parameter calls harmless before initialize
 * and after terminate.
 */
#include "formats/vst3/Vst3Plugin.h"

#include <algorithm>
#include <cmath>

#include "formats/vst3/Vst3Text.h"

namespace formats::vst3 {

// Only stores the recipe; the effect itself is made in initialize. Any channel count other than 1
// becomes 2.
Vst3Plugin::Vst3Plugin(int32_t channels, CreateEffect makeEffect)
    : channelCount(channels == 1 ? 1 : 2), create(makeEffect), uiThread(std::this_thread::get_id())
{
}

// Covers a host that drops its last reference without calling terminate. After an earlier
// terminate this second run finds nothing left to undo.
Vst3Plugin::~Vst3Plugin()
{
    terminate();
}

// FUnknown is answered with the component face whichever face was asked, so a host can compare
// FUnknown pointers to tell whether two interfaces belong to one object.
Interface* Vst3Plugin::find(const v3_tuid iid)
{
    if (isOneOf(iid, {v3_funknown_iid, v3_plugin_base_iid, v3_component_iid}))
        return &component;
    if (isOneOf(iid, {v3_audio_processor_iid}))
        return &processor;
    if (isOneOf(iid, {v3_edit_controller_iid}))
        return &controller;
    return nullptr;
}

v3_result Vst3Plugin::initialize(v3_funknown** context)
{
    if (initialized)
        return V3_OK;
    // The initialising thread replaces the one noted in the constructor; edits arriving on another
    // thread are not passed to the host's handler.
    uiThread = std::this_thread::get_id();
    char hostName[128] = {};
    v3_host_application** application = nullptr;
    if (context != nullptr && v3_cpp_obj_query_interface(context, v3_host_application_iid, &application) == V3_OK &&
        application != nullptr) {
        v3_str_128 name = {};
        if (v3_cpp_obj(application)->get_name(application, name) == V3_OK)
            toUtf8(name, 128, hostName, sizeof(hostName));
        // The query gave a reference, which is returned once the name is copied. Without this
        // interface, hostName stays empty.
        v3_cpp_obj_unref(application);
    }
    // Held locally until it proves valid, so a failure leaves `effect` null and `initialized`
    // false, and a later call can try again.
    auto made = std::make_unique<EffectAdapter>(create, channelCount, *this, hostName, nullptr);
    if (!made->valid())
        return V3_INTERNAL_ERR;
    effect = std::move(made);
    const auto slots = static_cast<size_t>(slotCount());
    // One entry per slot: nine parameters make ten slots, with the bypass at index 9. The loop
    // below sets each entry, since before C++20 a plain new leaves atomics without a value.
    viewValues.reset(new std::atomic<double>[slots]);
    viewPending.reset(new std::atomic<bool>[slots]);
    for (size_t i = 0; i < slots; ++i) {
        viewValues[i].store(0.0, std::memory_order_relaxed);
        viewPending[i].store(false, std::memory_order_relaxed);
    }
    // Attached only once the arrays exist, because parameterEdited clears flags in viewPending.
    effect->setEditListener(this);
    initialized = true;
    return V3_OK;
}

v3_result Vst3Plugin::terminate()
{
    // The listener is detached before the effect goes, so its destruction cannot call back into
    // this object with edits.
    if (effect != nullptr)
        effect->setEditListener(nullptr);
    // From here slotCount() is 0, so the slot checks fail and the loops over slots do nothing,
    // though the view arrays stay allocated.
    effect.reset();
    setHandler(nullptr);
    initialized = false;
    ready.store(false, std::memory_order_relaxed);
    return V3_OK;
}

int32_t Vst3Plugin::slotOf(v3_param_id id) const
{
    if (effect == nullptr)
        return -1;
    if (id == kBypassParameterId)
        return bypassSlot();
    return effect->indexOfId(id);
}

bool Vst3Plugin::applyHostValue(int32_t slot, double value)
{
    if (effect == nullptr || slot < 0 || slot >= slotCount() || std::isnan(value))
        return false;
    // The bypass is a switch with its threshold at the middle: 0.5 turns it on, 0.49 off.
    if (slot == bypassSlot()) {
        effect->setBypass(value >= 0.5);
        return true;
    }
    return effect->setParameterFromHost(slot, value);
}

double Vst3Plugin::slotValue(int32_t slot) const
{
    if (effect == nullptr || slot < 0 || slot >= slotCount())
        return 0.0;
    if (slot == bypassSlot())
        return effect->bypassed() ? 1.0 : 0.0;
    return effect->parameterValue(slot);
}

bool Vst3Plugin::setViewValue(int32_t slot, double value)
{
    if (effect == nullptr || slot < 0 || slot >= slotCount() || std::isnan(value))
        return false;
    if (!effect->isActive()) {
        // An older waiting value must go first, or viewValue would keep reporting it and a later
        // claim would put it over the one applied here.
        viewPending[slot].store(false, std::memory_order_relaxed);
        return applyHostValue(slot, value);
    }
    viewValues[slot].store(std::clamp(value, 0.0, 1.0), std::memory_order_relaxed);
    // The flag comes after the value, with release: set earlier, it could let a claim on the audio
    // thread read the previous value.
    viewPending[slot].store(true, std::memory_order_release);
    return true;
}

double Vst3Plugin::viewValue(int32_t slot) const
{
    if (effect == nullptr || slot < 0 || slot >= slotCount())
        return 0.0;
    if (viewPending[slot].load(std::memory_order_acquire))
        return viewValues[slot].load(std::memory_order_relaxed);
    return slotValue(slot);
}

// The plain load spares the costlier exchange when nothing waits. The exchange then lets just one
// of several claimants win: with 0.7 waiting, the first gets 0.7 and the next gets false.
bool Vst3Plugin::claimViewValue(int32_t slot, double& value)
{
    if (!viewPending[slot].load(std::memory_order_relaxed) ||
        !viewPending[slot].exchange(false, std::memory_order_acquire))
        return false;
    value = viewValues[slot].load(std::memory_order_relaxed);
    return true;
}

void Vst3Plugin::takeViewValues()
{
    double value = 0.0;
    for (int32_t slot = 0; slot < slotCount(); ++slot) {
        if (claimViewValue(slot, value))
            applyHostValue(slot, value);
    }
}

// Clears only the flags; the stored numbers remain but are not read until setViewValue sets a flag
// again.
void Vst3Plugin::dropViewValues(int32_t slot)
{
    for (int32_t i = 0; i < slotCount(); ++i) {
        if (slot < 0 || i == slot)
            viewPending[i].store(false, std::memory_order_relaxed);
    }
}

// The new handler is referenced before the old one is released, so passing the same handler again
// cannot destroy it in between. Null just lets go of the current one.
v3_result Vst3Plugin::setHandler(v3_component_handler** next)
{
    if (next != nullptr)
        v3_cpp_obj_ref(next);
    if (handler != nullptr)
        v3_cpp_obj_unref(handler);
    handler = next;
    return V3_OK;
}

void Vst3Plugin::restart(int32_t flags)
{
    if (handler != nullptr)
        v3_cpp_obj(handler)->restart_component(handler, flags);
}

void Vst3Plugin::latencyChanged()
{
    restart(V3_RESTART_LATENCY_CHANGED);
}

void Vst3Plugin::parameterEdited(int32_t index, float value)
{
    const corvel::ParameterDescriptor* descriptor = effect != nullptr ? effect->parameter(index) : nullptr;
    // The window's edit is newer than anything the host's view said of this parameter.
    if (descriptor != nullptr && onUserInterfaceThread())
        dropViewValues(index);
    // The host knows parameters by stable id, not by index. The view value above is dropped even
    // when there is no handler to tell.
    if (handler != nullptr && descriptor != nullptr && onUserInterfaceThread())
        v3_cpp_obj(handler)->perform_edit(handler, descriptor->stableId, value);
}

// Brackets the perform_edit calls of parameterEdited, so the host can treat a whole drag as one
// edit. It applies the same handler, descriptor and thread tests, which keeps the three calls
// consistent.
void Vst3Plugin::editGesture(int32_t index, bool begin)
{
    const corvel::ParameterDescriptor* descriptor = effect != nullptr ? effect->parameter(index) : nullptr;
    if (handler == nullptr || descriptor == nullptr || !onUserInterfaceThread())
        return;
    if (begin)
        v3_cpp_obj(handler)->begin_edit(handler, descriptor->stableId);
    else
        v3_cpp_obj(handler)->end_edit(handler, descriptor->stableId);
}

} // namespace formats::vst3
