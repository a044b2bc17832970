/*
 * Turns the calls a host makes through its clap_plugin record into calls on one effect adapter,
 * and the adapter's notices into calls on the host. The static entries find the instance through
 * plugin_data and pass control to the private methods. init must succeed first, as it creates the
 * effect that nearly all the other entries require, and activate must come before process. process
 * alternates between applying parameter events and rendering the audio between them, then sends
 * the effect's own events out.
 */
#include "formats/clap/ClapPlugin.h"

#include <algorithm>
#include <cstring>

#include "formats/common/Guarded.h"

namespace formats::clap {
namespace {

// -- clap.audio-ports: one main port each way, processed in place as a pair -------------

uint32_t audioPortCount(const clap_plugin_t* record, bool /*isInput*/)
{
    const ClapPlugin* self = ClapPlugin::from(record);
    // Both directions answer alike, since input and output have one port each. Before init or on
    // the wrong thread the count is 0.
    return self != nullptr && self->onMainThread() ? 1u : 0u;
}

bool audioPortInfo(const clap_plugin_t* record, uint32_t index, bool isInput, clap_audio_port_info_t* info)
{
    const ClapPlugin* self = ClapPlugin::from(record);
    if (self == nullptr || info == nullptr || index != 0 || !self->onMainThread())
        return false;
    const bool stereo = self->channels() == 2;
    std::memset(info, 0, sizeof(*info));
    info->id = 0;
    // The pin names of the VST2 module.
    const char* name = stereo ? (isInput ? "Stereo In" : "Stereo Out") : (isInput ? "Mono In" : "Mono Out");
    std::strncpy(info->name, name, sizeof(info->name) - 1);
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = static_cast<uint32_t>(self->channels());
    info->port_type = stereo ? CLAP_PORT_STEREO : CLAP_PORT_MONO;
    // Names the port with id 0 in the other direction, which is the main port there, so the host
    // may hand over one buffer for input and output.
    info->in_place_pair = 0;
    return true;
}

const clap_plugin_audio_ports_t kAudioPortsExtension = {audioPortCount, audioPortInfo};

// -- clap.latency -------------------------------------------------------------------------

uint32_t latencyFrames(const clap_plugin_t* record)
{
    const ClapPlugin* self = ClapPlugin::from(record);
    return self != nullptr && self->onMainThread() ? self->adapter()->latency() : 0u;
}

const clap_plugin_latency_t kLatencyExtension = {latencyFrames};

/// The channel buffers of a port, when it carries at least `channels` 32-bit channels.
float* const* portChannels(const clap_audio_buffer_t* buffers, uint32_t count, int32_t channels)
{
    // A port with more channels than needed is accepted and the extra ones are left alone: a mono
    // instance given a two-channel buffer uses channel 0.
    if (buffers == nullptr || count == 0 || buffers[0].data32 == nullptr ||
        buffers[0].channel_count < static_cast<uint32_t>(channels))
        return nullptr;
    // Each pointer that will be used is tested here, so process can treat a non-null result as a
    // complete set of channels.
    for (int32_t c = 0; c < channels; ++c) {
        if (buffers[0].data32[c] == nullptr)
            return nullptr;
    }
    return buffers[0].data32;
}

}  // namespace

// Any channel count but 1 becomes 2, so the rest of the class has only mono and stereo to handle.
// The effect is not made here: makeEffect is kept until init.
ClapPlugin::ClapPlugin(const clap_host_t* clapHost, const clap_plugin_descriptor_t* descriptor, int32_t channels,
                       CreateEffect makeEffect)
    : host(clapHost), channelCount(channels == 1 ? 1 : 2), create(makeEffect)
{
    plugin.desc = descriptor;
    // The way back from the record to the instance. The entries also compare the record's address
    // with this member, so a copy of the record is refused.
    plugin.plugin_data = this;
    plugin.init = initEntry;
    plugin.destroy = destroyEntry;
    plugin.activate = activateEntry;
    plugin.deactivate = deactivateEntry;
    plugin.start_processing = startProcessingEntry;
    plugin.stop_processing = stopProcessingEntry;
    plugin.reset = resetEntry;
    plugin.process = processEntry;
    plugin.get_extension = extensionEntry;
    plugin.on_main_thread = onMainThreadEntry;
}

ClapPlugin::~ClapPlugin()
{
    // Covers a host that destroys the plug-in with its editor still open: the timer must stop
    // first, or it could fire on a deleted instance.
    if (effect != nullptr && guiCreated && timerRegistered && hostTimer != nullptr)
        hostTimer->unregister_timer(host, timerId);
    // The adapter was given this object as its host, so it is released while the object is still
    // whole, not during the destruction of the members.
    effect.reset();
}

ClapPlugin* ClapPlugin::from(const clap_plugin_t* record)
{
    if (record == nullptr || record->plugin_data == nullptr)
        return nullptr;
    auto* self = static_cast<ClapPlugin*>(record->plugin_data);
    // Before init there is no effect; every extension call then answers as refused.
    return &self->plugin == record && self->effect != nullptr ? self : nullptr;
}

bool ClapPlugin::onMainThread() const
{
    return hostThreads == nullptr || hostThreads->is_main_thread == nullptr || hostThreads->is_main_thread(host);
}

bool ClapPlugin::onAudioThread() const
{
    // Without thread-check both this test and onMainThread answer true, so they can refuse a call
    // but cannot tell which thread is running.
    return hostThreads == nullptr || hostThreads->is_audio_thread == nullptr || hostThreads->is_audio_thread(host);
}

// ---------------------------------------------------------------------------------
// Life cycle

bool ClapPlugin::init()
{
    // An existing effect means init has already succeeded; a second call is refused and leaves
    // that effect as it is.
    if (effect != nullptr || host == nullptr)
        return false;
    // The host's tables are fetched before the thread test, which needs hostThreads, and before
    // the adapter is made, since its notices to this object go through the other two.
    if (host->get_extension != nullptr) {
        hostParams = static_cast<const clap_host_params_t*>(host->get_extension(host, CLAP_EXT_PARAMS));
        hostLatency = static_cast<const clap_host_latency_t*>(host->get_extension(host, CLAP_EXT_LATENCY));
        hostThreads = static_cast<const clap_host_thread_check_t*>(host->get_extension(host, CLAP_EXT_THREAD_CHECK));
    }
    if (!onMainThread())
        return false;
    auto made = std::make_unique<EffectAdapter>(create, channelCount, *this, host->name, host->vendor);
    if (!made->valid())
        return false;
    // The member is set only once the adapter is valid. After a failed init it stays null, so from
    // keeps refusing the record.
    effect = std::move(made);
    return true;
}

bool ClapPlugin::activate(double sampleRate, uint32_t /*minFrames*/, uint32_t maxFrames)
{
    return onMainThread() && effect->activate(sampleRate, maxFrames);
}

void ClapPlugin::deactivate()
{
    if (onMainThread())
        effect->deactivate();
}

uint32_t ClapPlugin::applyEvents(const clap_input_events_t* events, uint32_t first, uint32_t until, uint32_t frames)
{
    // No event can be read, so the index comes back unmoved. process does not rely on this call to
    // get past such a list: it skips the entries itself.
    if (events == nullptr || events->size == nullptr || events->get == nullptr)
        return first;
    const uint32_t size = events->size(events);
    uint32_t i = first;
    for (; i < size; ++i) {
        const clap_event_header_t* header = events->get(events, i);
        if (header == nullptr)
            continue;
        // The event at `first` stops the loop if it is late, and its index is returned for the
        // next call. With frames 64, an event at time 100 counts as 64, so it still applies when
        // `until` is 64.
        if (std::min(header->time, frames) > until)
            break;
        // Other kinds of event are passed over but count as consumed. The size is tested before
        // the cast below, so a record too short for a parameter value is never read as one.
        if (header->space_id != CLAP_CORE_EVENT_SPACE_ID || header->type != CLAP_EVENT_PARAM_VALUE ||
            header->size < sizeof(clap_event_param_value_t))
            continue;
        const auto* change = reinterpret_cast<const clap_event_param_value_t*>(header);
        effect->setParameterFromHost(effect->indexOfId(change->param_id), change->value);
    }
    return i;
}

void ClapPlugin::sendEvents(const clap_output_events_t* events)
{
    if (events == nullptr || events->try_push == nullptr)
        return;
    const EffectAdapter& adapter = *effect;
    // The callback's result tells the adapter how each event fared: for a pushed event it is the
    // host's own answer from try_push.
    effect->drainHostEvents([&](const ParameterEvent& event) {
        const corvel::ParameterDescriptor* descriptor = adapter.parameter(event.index);
        // An event with no descriptor has no id to send under, so it is reported as done without
        // reaching the host.
        if (descriptor == nullptr)
            return true;
        if (event.type == ParameterEvent::Type::kValue) {
            clap_event_param_value_t change{};
            // The second field is the time: events leave at frame 0 of the block. The -1 values
            // below are CLAP's wildcards, so the value is for the parameter as a whole and not for
            // one note, channel or key.
            change.header = {sizeof(change), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
            change.param_id = descriptor->stableId;
            change.cookie = nullptr;
            change.note_id = -1;
            change.port_index = -1;
            change.channel = -1;
            change.key = -1;
            change.value = event.value;
            return events->try_push(events, &change.header);
        }
        clap_event_param_gesture_t gesture{};
        // Values have returned above, so whatever is not a gesture's begin is sent as its end.
        const uint16_t type = event.type == ParameterEvent::Type::kGestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                                : CLAP_EVENT_PARAM_GESTURE_END;
        gesture.header = {sizeof(gesture), 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
        gesture.param_id = descriptor->stableId;
        return events->try_push(events, &gesture.header);
    });
}

clap_process_status ClapPlugin::process(const clap_process_t* block)
{
    if (block == nullptr || !effect->isActive() || !onAudioThread())
        return CLAP_PROCESS_ERROR;
    const uint32_t frames = block->frames_count;
    float* const* inputs = portChannels(block->audio_inputs, block->audio_inputs_count, channelCount);
    float* const* outputs = portChannels(block->audio_outputs, block->audio_outputs_count, channelCount);
    // Missing buffers do not end the call here: the parameter events are still applied and sent,
    // and only the rendering is left out.
    const bool audio = inputs != nullptr && outputs != nullptr;

    // The block is cut at each parameter event, so a change lands on its own frame.
    uint32_t position = 0;
    // Index of the next event to apply. It grows on every pass: either a null header is skipped,
    // or applyEvents takes at least the event at this index, whose time is by then no later than
    // position.
    uint32_t next = 0;
    const clap_input_events_t* events = block->in_events;
    const uint32_t eventCount = events != nullptr && events->size != nullptr ? events->size(events) : 0;
    while (next < eventCount) {
        const clap_event_header_t* header = events->get != nullptr ? events->get(events, next) : nullptr;
        if (header == nullptr) {
            ++next;
            continue;
        }
        // A time past the end counts as the end. With 64 frames and events at 16, 16, 40 and 100,
        // the audio is rendered as 0-16, 16-40 and 40-64, and the last event applies after all of
        // it.
        const uint32_t time = std::min(header->time, frames);
        if (time > position) {
            if (audio)
                effect->process(inputs, outputs, position, time - position);
            position = time;
        }
        // Every event at this frame, and any earlier one out of order, applies now.
        next = applyEvents(events, next, position, frames);
    }
    // The rest after the last event, or the whole block when there was none. Nothing is left if an
    // event fell on the block's end.
    if (position < frames && audio)
        effect->process(inputs, outputs, position, frames - position);
    sendEvents(block->out_events);
    // A block of no frames succeeds without buffers, so a host can use one to pass events alone.
    return frames > 0 && !audio ? CLAP_PROCESS_ERROR : CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::valuesChanged()
{
    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
}

void ClapPlugin::parameterEventsPending()
{
    // Asks the host for a flush or a process call; either one reaches sendEvents, where the
    // waiting events are drained.
    if (hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush(host);
}

void ClapPlugin::latencyChanged()
{
    if (hostLatency != nullptr && hostLatency->changed != nullptr)
        hostLatency->changed(host);
}

const void* ClapPlugin::extension(const char* id) const
{
    if (id == nullptr)
        return nullptr;
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0)
        return &kParamsExtension;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0)
        return &kStateExtension;
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0)
        return &kAudioPortsExtension;
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0)
        return &kLatencyExtension;
    // The current and the compatibility id get the same table, so hosts that know only one of the
    // two find the extension.
    if (std::strcmp(id, CLAP_EXT_PRESET_LOAD) == 0 || std::strcmp(id, CLAP_EXT_PRESET_LOAD_COMPAT) == 0)
        return &kPresetLoadExtension;
    if (std::strcmp(id, CLAP_EXT_REMOTE_CONTROLS) == 0 || std::strcmp(id, CLAP_EXT_REMOTE_CONTROLS_COMPAT) == 0)
        return &kRemoteControlsExtension;
    // The editor's extensions exist only where the effect has an editor.
    if (effect != nullptr && effect->hasEditor()) {
        if (std::strcmp(id, CLAP_EXT_GUI) == 0)
            return &kGuiExtension;
        if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0)
            return &kTimerExtension;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------
// The record's entries: the host may pass anything, so each checks its record first.

bool ClapPlugin::initEntry(const clap_plugin_t* record)
{
    // from cannot be used here: it refuses a record without an effect, and before init there is
    // none. The same two identity tests are made by hand.
    auto* self = record != nullptr ? static_cast<ClapPlugin*>(record->plugin_data) : nullptr;
    return self != nullptr && &self->plugin == record && guarded(false, [&] { return self->init(); });
}

void ClapPlugin::destroyEntry(const clap_plugin_t* record)
{
    // Tested by hand as in initEntry, so that an instance whose init failed or was never called is
    // still freed. The record is a member, so it is gone after this call.
    auto* self = record != nullptr ? static_cast<ClapPlugin*>(record->plugin_data) : nullptr;
    if (self != nullptr && &self->plugin == record)
        delete self;
}

bool ClapPlugin::activateEntry(const clap_plugin_t* record, double rate, uint32_t minFrames, uint32_t maxFrames)
{
    ClapPlugin* self = from(record);
    return self != nullptr && guarded(false, [&] { return self->activate(rate, minFrames, maxFrames); });
}

void ClapPlugin::deactivateEntry(const clap_plugin_t* record)
{
    if (ClapPlugin* self = from(record))
        self->deactivate();
}

bool ClapPlugin::startProcessingEntry(const clap_plugin_t* record)
{
    ClapPlugin* self = from(record);
    // Nothing needs starting: the answer is just whether the effect is active.
    return self != nullptr && self->effect->isActive();
}

void ClapPlugin::stopProcessingEntry(const clap_plugin_t* /*record*/) {}

// A transport jump or loop restart: the audio before it must not sound after it. The effect
// forgets it in place, on this thread; its settings stay as they are.
void ClapPlugin::resetEntry(const clap_plugin_t* record)
{
    ClapPlugin* self = from(record);
    if (self != nullptr && self->onAudioThread())
        self->effect->resetProcessing();
}

clap_process_status ClapPlugin::processEntry(const clap_plugin_t* record, const clap_process_t* process)
{
    ClapPlugin* self = from(record);
    return self != nullptr ? self->process(process) : CLAP_PROCESS_ERROR;
}

const void* ClapPlugin::extensionEntry(const clap_plugin_t* record, const char* id)
{
    // Hosts may ask before init; the answer must not depend on it except for the editor.
    auto* self = record != nullptr ? static_cast<ClapPlugin*>(record->plugin_data) : nullptr;
    return self != nullptr && &self->plugin == record ? self->extension(id) : nullptr;
}

void ClapPlugin::onMainThreadEntry(const clap_plugin_t* /*record*/) {}

}  // namespace formats::clap
