/*
 * Runs one effect instance for an LV2 host and links it to an editor window through a table of
 * functions. Control ports carry real values: a run compares each with the last one seen and
 * passes changes to the effect in normalised form, while edits travel the other way through the
 * listener callbacks and the attached report. Creating an instance and restoring state both
 * refresh the seen values, so that the next run does not mistake old port values for changes. The
 * report pointer and the run counter are atomic because a window can detach while audio is
 * running.
 */
#include "formats/lv2/Lv2Plugin.h"

#include <lv2/atom/atom.h>

#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#include "effect/CEdgeformEffect.h"
#include "formats/lv2/Lv2PortValues.h"

namespace formats::lv2 {
namespace {

const LV2_URID_Map* findMap(const LV2_Feature* const* features)
{
    // The feature list ends with a null pointer, and a null list counts as empty.
    for (size_t i = 0; features != nullptr && features[i] != nullptr; ++i) {
        if (features[i]->URI != nullptr && std::strcmp(features[i]->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*>(features[i]->data);
    }
    return nullptr;
}

} // namespace

const Lv2UiBridge Lv2Plugin::kBridge = {sizeof(Lv2UiBridge), sizeof(CEdgeformEffect), &Lv2Plugin::bridgeEffect,
                                        &Lv2Plugin::bridgeAttach, &Lv2Plugin::bridgeDetach};

Lv2Plugin* Lv2Plugin::create(double rate, int32_t channels, CreateEffect makeEffect, const LV2_Feature* const* features)
{
    const LV2_URID_Map* map = findMap(features);
    // The effect takes its rate as a float: one that is not a positive finite float is refused.
    const float asFloat = static_cast<float>(rate);
    // Both forms of the rate are checked because narrowing can spoil a good double: 1e-60 is
    // positive and finite, yet becomes 0 as a float.
    if (map == nullptr || map->map == nullptr || !std::isfinite(rate) || rate <= 0.0 || !std::isfinite(asFloat) ||
        asFloat <= 0.0f)
        return nullptr;
    auto* plugin = new (std::nothrow) Lv2Plugin(rate, channels, makeEffect, map);
    // The constructor reports failure by leaving effect null. Checking it here means that an
    // instance handed to the host has an effect, which the other methods dereference without a
    // check.
    if (plugin != nullptr && plugin->effect == nullptr) {
        delete plugin;
        return nullptr;
    }
    return plugin;
}

Lv2Plugin::Lv2Plugin(double rate, int32_t channels, CreateEffect makeEffect, const LV2_URID_Map* map)
    : sampleRate(rate), channelCount(channels == 1 ? 1 : 2)
{
    head = {kInstanceMagic, kBridgeVersion, &kBridge, this};
    stateKey = map->map(map->handle, kStateKeyUri);
    chunkType = map->map(map->handle, LV2_ATOM__Chunk);
    try {
        auto made = std::make_unique<EffectAdapter>(makeEffect, channelCount, *this, "LV2 host", "");
        // The adapter's parameter count must equal the number of control ports, since port i is
        // parameter i and the arrays are sized by it. A URID of 0 means that the host could not
        // map the URI. On this return made still owns the adapter and destroys it, so effect stays
        // null.
        if (!made->valid() || made->parameterCount() != static_cast<int32_t>(kControlPortCount) || stateKey == 0 ||
            chunkType == 0)
            return;
        effect = std::move(made);
    } catch (...) {
        return;
    }
    // Without this, seen would hold zeros, and the first run would apply each port that is not 0
    // even where the effect already has that value.
    takeEffectValuesAsSeen();
}

Lv2Plugin::~Lv2Plugin()
{
    // The listener is this object, so it is taken off before the members are destroyed.
    if (effect != nullptr)
        effect->setEditListener(nullptr);
    head.magic = 0;
}

Lv2Plugin* Lv2Plugin::from(LV2_Handle handle)
{
    auto* instance = static_cast<Lv2InstanceHead*>(handle);
    if (instance == nullptr || instance->magic != kInstanceMagic || instance->owner == nullptr)
        return nullptr;
    // The owner was stored from this as an Lv2Plugin pointer; the cast must name the same type,
    // because the class has several bases.
    return static_cast<Lv2Plugin*>(instance->owner);
}

void Lv2Plugin::takeEffectValuesAsSeen()
{
    for (uint32_t i = 0; i < kControlPortCount; ++i) {
        const int32_t index = static_cast<int32_t>(i);
        seen[i] = portValue(*effect->parameter(index), effect->parameterValue(index));
    }
}

// ---------------------------------------------------------------------------------
// Ports and processing

void Lv2Plugin::connect(uint32_t port, void* data)
{
    auto* buffer = static_cast<float*>(data);
    const uint32_t channels = static_cast<uint32_t>(channelCount);
    // Port numbers depend on the channel count past the latency port at 9. Mono has its input at
    // 10 and output at 11; stereo has inputs at 10 and 11 and outputs at 12 and 13.
    if (port < kControlPortCount)
        controls[port] = buffer;
    else if (port == kLatencyPort)
        latencyPort = buffer;
    else if (port >= firstInputPort(channelCount) && port < firstInputPort(channelCount) + channels)
        inputs[port - firstInputPort(channelCount)] = buffer;
    else if (port >= firstOutputPort(channelCount) && port < firstOutputPort(channelCount) + channels)
        outputs[port - firstOutputPort(channelCount)] = buffer;
}

void Lv2Plugin::activate()
{
    effect->activate(sampleRate, EffectAdapter::kMaxSliceFrames);
}

void Lv2Plugin::deactivate()
{
    effect->deactivate();
}

void Lv2Plugin::run(uint32_t frames)
{
    // Makes the counter odd for the length of the run, for example 4 to 5, and the last line makes
    // it even again. An early return between the two would leave it odd, and bridgeDetach could
    // then wait without end.
    runs.fetch_add(1, std::memory_order_seq_cst);
    for (uint32_t i = 0; i < kControlPortCount; ++i) {
        if (controls[i] == nullptr)
            continue;
        const float port = *controls[i];
        if (port == seen[i])
            continue;
        // The value is recorded even if the conversion below refuses it. A NaN is refused, and
        // since it never equals itself, the next number on the port counts as a change.
        seen[i] = port;
        const int32_t index = static_cast<int32_t>(i);
        float value = 0.0f;
        if (normalisedValue(*effect->parameter(index), port, value))
            effect->setParameterFromHost(index, value);
    }

    bool connected = true;
    for (int32_t c = 0; c < channelCount; ++c)
        connected = connected && inputs[c] != nullptr && outputs[c] != nullptr;
    if (connected) {
        effect->process(inputs.data(), outputs.data(), 0, frames);
    } else {
        for (int32_t c = 0; c < channelCount; ++c) {
            if (outputs[c] != nullptr)
                std::memset(outputs[c], 0, sizeof(float) * frames);
        }
    }
    if (latencyPort != nullptr)
        *latencyPort = static_cast<float>(effect->latency());
    // The host reads the port values itself; what the effect queued for a host is done with.
    effect->drainHostEvents([](const ParameterEvent&) { return true; });
    runs.fetch_add(1, std::memory_order_seq_cst);
}

// ---------------------------------------------------------------------------------
// State

LV2_State_Status Lv2Plugin::save(LV2_State_Store_Function store, LV2_State_Handle state)
{
    std::vector<uint8_t> bytes;
    if (store == nullptr || !effect->saveState(bytes))
        return LV2_STATE_ERR_UNKNOWN;
    // The flags declare the bytes free of pointers and usable on another machine. They need to
    // live only until store returns, as LV2 has the host copy them.
    return store(state, stateKey, bytes.data(), bytes.size(), chunkType, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Plugin::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle state)
{
    if (retrieve == nullptr)
        return LV2_STATE_ERR_UNKNOWN;
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* data = retrieve(state, stateKey, &size, &type, &flags);
    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    // The type is checked before the data is read as bytes; on this and the earlier returns the
    // effect keeps its state.
    if (type != chunkType)
        return LV2_STATE_ERR_BAD_TYPE;
    if (!effect->loadState(static_cast<const uint8_t*>(data), size))
        return LV2_STATE_ERR_UNKNOWN;
    // The host sets the ports to the values saved with the state: those are these.
    takeEffectValuesAsSeen();
    return LV2_STATE_SUCCESS;
}

// ---------------------------------------------------------------------------------
// The window's bridge

void Lv2Plugin::parameterEdited(int32_t index, float value)
{
    // The pointer is loaded once, so the test and the call use the same report even if a detach
    // clears the member in between.
    const Lv2EditReport* to = report.load(std::memory_order_seq_cst);
    const corvel::ParameterDescriptor* descriptor = effect->parameter(index);
    if (to != nullptr && descriptor != nullptr)
        to->portEdited(to->context, static_cast<uint32_t>(index), portValue(*descriptor, value));
}

void Lv2Plugin::editGesture(int32_t index, bool begin)
{
    const Lv2EditReport* to = report.load(std::memory_order_seq_cst);
    if (to != nullptr && effect->parameter(index) != nullptr)
        to->portGesture(to->context, static_cast<uint32_t>(index), begin);
}

CEdgeformEffect* Lv2Plugin::bridgeEffect(Lv2InstanceHead* instance)
{
    Lv2Plugin* self = from(instance);
    return self != nullptr ? static_cast<CEdgeformEffect*>(self->effect->effectObject()) : nullptr;
}

bool Lv2Plugin::bridgeAttach(Lv2InstanceHead* instance, const Lv2EditReport* to)
{
    Lv2Plugin* self = from(instance);
    if (self == nullptr || to == nullptr || to->portEdited == nullptr || to->portGesture == nullptr)
        return false;
    const Lv2EditReport* none = nullptr;
    // Succeeds only while no report is set, so a second window is refused until the first
    // detaches. The report is stored before the listener is set, so the first edit already finds
    // it.
    if (!self->report.compare_exchange_strong(none, to, std::memory_order_seq_cst))
        return false;
    self->effect->setEditListener(self);
    return true;
}

void Lv2Plugin::bridgeDetach(Lv2InstanceHead* instance)
{
    Lv2Plugin* self = from(instance);
    if (self == nullptr)
        return;
    CCorvelEffect* object = self->effect->effectObject();
    object->setEditor(nullptr);
    object->setObserver(nullptr);
    object->setBrowserLink(nullptr);
    self->effect->setEditListener(nullptr);
    self->report.store(nullptr, std::memory_order_seq_cst);
    // A run that began before the editor left may still be telling it of a value: wait for
    // that run to end. Runs that begin later no longer find it.
    const uint32_t now = self->runs.load(std::memory_order_seq_cst);
    // The listener and report are cleared before the counter is read; the other order could miss a
    // run that starts in between and still finds them. An even count means that no run is under
    // way. With 5, the loop waits for any other value, not for an even one, so a next run that has
    // already made it 7 cannot prolong the wait.
    if ((now & 1u) != 0) {
        while (self->runs.load(std::memory_order_seq_cst) == now)
            std::this_thread::yield();
    }
}

} // namespace formats::lv2
