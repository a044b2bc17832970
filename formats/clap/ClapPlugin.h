#pragma once
// One CLAP plug-in instance: the clap_plugin record a host holds, over the effect adapter.

#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>
#include <clap/plugin.h>

#include <memory>

#include "formats/clap/ClapExtensionsAbi.h"
#include "formats/common/EffectAdapter.h"

namespace formats::clap {

/// The extensions, one table each, defined in the file of their extension.
extern const clap_plugin_params_t kParamsExtension;
extern const clap_plugin_state_t kStateExtension;
extern const clap_plugin_gui_t kGuiExtension;
extern const clap_plugin_timer_support_t kTimerExtension;
extern const clap_plugin_preset_load_t kPresetLoadExtension;
extern const clap_plugin_remote_controls_t kRemoteControlsExtension;

/// A CLAP instance. Threads as CLAP assigns them: `process`, `start_processing`,
/// `stop_processing`, `reset`, and `flush` while active, run on the audio thread; all else on
/// the main thread. When the host offers thread-check, a call on the wrong thread is refused.
class ClapPlugin final : public AdapterHost {
public:
    /// The period of the host timer that gives the editor its turn, in milliseconds.
    static constexpr uint32_t kEditorTimerMs = 30;

    ClapPlugin(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor, int32_t channels,
               CreateEffect create);
    ~ClapPlugin() override;
    ClapPlugin(const ClapPlugin&) = delete;
    ClapPlugin& operator=(const ClapPlugin&) = delete;

    const clap_plugin_t* record() const { return &plugin; }
    /// The instance behind a record the host passes back; null for a foreign or null record.
    static ClapPlugin* from(const clap_plugin_t* record);

    EffectAdapter* adapter() const { return effect.get(); }
    const clap_host_t* clapHost() const { return host; }
    int32_t channels() const { return channelCount; }
    /// False only when the host offers thread-check and it says otherwise.
    bool onMainThread() const;
    bool onAudioThread() const;

    /// Applies the parameter events of `events` from index `first` up to the first event
    /// later than frame `until`, times past `frames` counting as `frames`; answers the
    /// index of the next unapplied event.
    uint32_t applyEvents(const clap_input_events_t* events, uint32_t first, uint32_t until, uint32_t frames);
    /// Hands the adapter's waiting events to the host.
    void sendEvents(const clap_output_events_t* events);
    /// After a state load: the host re-reads every value.
    void valuesChanged();

    // -- Editor state, kept for the gui extension ------------------------------------------
    bool guiCreated = false;
    bool timerRegistered = false;
    clap_id timerId = CLAP_INVALID_ID;
    double guiScale = 1.0;
    const clap_host_timer_support_t* hostTimer = nullptr;

private:
    // AdapterHost
    void parameterEventsPending() override;
    void latencyChanged() override;

    bool init();
    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    clap_process_status process(const clap_process_t* process);
    const void* extension(const char* id) const;

    static bool initEntry(const clap_plugin_t* record);
    static void destroyEntry(const clap_plugin_t* record);
    static bool activateEntry(const clap_plugin_t* record, double rate, uint32_t minFrames, uint32_t maxFrames);
    static void deactivateEntry(const clap_plugin_t* record);
    static bool startProcessingEntry(const clap_plugin_t* record);
    static void stopProcessingEntry(const clap_plugin_t* record);
    static void resetEntry(const clap_plugin_t* record);
    static clap_process_status processEntry(const clap_plugin_t* record, const clap_process_t* process);
    static const void* extensionEntry(const clap_plugin_t* record, const char* id);
    static void onMainThreadEntry(const clap_plugin_t* record);

    clap_plugin_t plugin{};
    const clap_host_t* host;
    int32_t channelCount;
    CreateEffect create;
    std::unique_ptr<EffectAdapter> effect;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_latency_t* hostLatency = nullptr;
    const clap_host_thread_check_t* hostThreads = nullptr;
};

}  // namespace formats::clap
