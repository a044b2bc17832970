#pragma once
// One VST3 instance: a single object that is both the audio component and its edit
// controller, over the effect adapter. The effect's window lives with the instance, so a
// controller apart from it would have nothing of its own to show.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "formats/common/EffectAdapter.h"
#include "formats/vst3/Vst3Abi.h"
#include "formats/vst3/Vst3Ids.h"
#include "formats/vst3/Vst3Object.h"

namespace formats::vst3 {

/// The interfaces' function tables, one each, defined in the file of their interface.
extern const v3_component_cpp kComponentTable;
extern const v3_audio_processor_cpp kProcessorTable;
extern const v3_edit_controller_cpp kControllerTable;

/// A VST3 instance: IComponent, IAudioProcessor and IEditController of one object (the
/// host finds the controller by asking the component for it; there is no controller
/// class). Threads as VST3 assigns them: `process` on the audio thread; everything else,
/// the controller and the view included, on the host's user-interface thread. Values cross
/// from the host's processing to its view through the adapter's atomics; edits in the
/// window go to the host's IComponentHandler on the user-interface thread.
class Vst3Plugin final : public Vst3Object, public AdapterHost, private EditListener {
public:
    /// The period of the run-loop timer that gives the editor its turn, in milliseconds.
    static constexpr uint64_t kEditorTimerMs = 30;

    Vst3Plugin(int32_t channels, CreateEffect create);
    ~Vst3Plugin() override;

    int32_t channels() const { return channelCount; }
    /// The adapter once initialize made it; null before and after terminate.
    EffectAdapter* adapter() const { return effect.get(); }

    // -- IPluginBase [UI thread] ------------------------------------------------------------
    /// Makes the effect, naming the host's application to it. A second call (the host
    /// initialising the controller face of the same object) changes nothing.
    v3_result initialize(v3_funknown** context);
    v3_result terminate();

    // -- Parameters [any thread] ------------------------------------------------------------
    /// The slot of a parameter id: the effect's index for its own, bypassSlot() for the
    /// bypass; -1 for an unknown id.
    int32_t slotOf(v3_param_id id) const;
    int32_t bypassSlot() const { return effect != nullptr ? effect->parameterCount() : -1; }
    int32_t slotCount() const { return effect != nullptr ? effect->parameterCount() + 1 : 0; }
    /// A value the host sets, clamped to 0..1; NaN and unknown slots are refused.
    bool applyHostValue(int32_t slot, double value);
    /// The value of a slot: the effect's, or its bypass as 0 or 1.
    double slotValue(int32_t slot) const;

    // -- The host's view of the values (setParamNormalized) -----------------------------------
    // Hosts mirror their automation into the controller, from any thread, for values they
    // also send the processor as points. While the processor is active, the points decide
    // the sound, each on its own sample: a view value is what the controller shows and
    // reports at once, and the sound takes it only when no point does, at the next block's
    // start (or at a state save or the processor's stop before then).
    /// setParamNormalized: applies at once while the processor is inactive, else becomes the
    /// slot's view value. False for an unknown slot or NaN. [any thread]
    bool setViewValue(int32_t slot, double value);
    /// What the controller reports: the slot's view value while the sound has not taken it,
    /// else slotValue. [any thread]
    double viewValue(int32_t slot) const;
    /// Gives the sound every view value it has not taken (at a state save, at the stop).
    /// [UI thread]
    void takeViewValues();
    /// Forgets the view values the sound has not taken: a state loaded over them, or an edit
    /// in the window of `slot` (-1: every slot). [UI thread]
    void dropViewValues(int32_t slot = -1);

    // -- Processing (Vst3Processor.cpp) ----------------------------------------------------
    v3_result setupProcessing(const v3_process_setup* setup); ///< [UI thread]
    v3_result setActive(bool on);                             ///< [UI thread]
    v3_result process(v3_process_data* data);                 ///< [audio thread]
    bool busLayoutIs(const v3_speaker_arrangement* inputs, int32_t inputCount, const v3_speaker_arrangement* outputs,
                     int32_t outputCount) const;
    v3_speaker_arrangement arrangement() const;
    /// The host's activateBus for the input bus; an inactive input is processed as silence.
    /// [UI thread]
    void setInputActive(bool on) { inputActive.store(on, std::memory_order_relaxed); }

    // -- State (Vst3State.cpp) [UI thread] ---------------------------------------------------
    v3_result saveState(v3_bstream** stream);
    v3_result loadState(v3_bstream** stream);
    /// The component's state given to the controller: loaded when it differs from the
    /// effect's own, then the host re-reads every value.
    v3_result controllerComponentState(v3_bstream** stream);

    // -- Host [UI thread] ------------------------------------------------------------------
    v3_result setHandler(v3_component_handler** handler);
    /// restartComponent with `flags`, when the host gave a handler.
    void restart(int32_t flags);
    bool onUserInterfaceThread() const { return std::this_thread::get_id() == uiThread; }

    Interface component{&kComponentTable, this};
    Interface processor{&kProcessorTable, this};
    Interface controller{&kControllerTable, this};

private:
    Interface* find(const v3_tuid iid) override;

    // AdapterHost
    void parameterEventsPending() override {}
    void latencyChanged() override;
    // EditListener: the window's edits, on the user-interface thread.
    void parameterEdited(int32_t index, float value) override;
    void editGesture(int32_t index, bool begin) override;

    void runFrames(float* const* inputs, float* const* outputs, uint32_t from, uint32_t to);
    /// The view value of `slot` when one waits for the sound; clears it. [any thread]
    bool claimViewValue(int32_t slot, double& value);

    int32_t channelCount;
    CreateEffect create;
    std::unique_ptr<EffectAdapter> effect;
    std::thread::id uiThread;
    v3_component_handler** handler = nullptr;
    bool initialized = false;

    // Set up by setupProcessing, read by setActive; the audio thread reads `ready`.
    double sampleRate = 0.0;
    int32_t maxBlock = 0;
    std::atomic<bool> ready{false};
    std::atomic<bool> inputActive{true};
    /// Per slot: the host's view value, and whether the sound has yet to take it. The flag is
    /// set with release after the value is stored, and claimed with acquire, so whoever
    /// claims it reads that value or a later one.
    std::unique_ptr<std::atomic<double>[]> viewValues;
    std::unique_ptr<std::atomic<bool>[]> viewPending;
};

} // namespace formats::vst3
