#pragma once
// The one object every plug-in format face owns: it makes an effect instance, drives it
// through its typed calls and plays the host the effect reports to.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CommonPluginCode/EffectHost.h"
#include "CommonPluginCode/ParameterDescriptor.h"
#include "formats/common/ParameterEventQueue.h"

class CCorvelEffect;

namespace formats {

/// What a format face does for its adapter. Called on the main thread only.
class AdapterHost {
public:
    virtual ~AdapterHost() = default;
    /// Parameter events wait for the host: ask it for a process or flush call soon.
    virtual void parameterEventsPending() = 0;
    /// The latency reported at activation differs from the one reported before.
    virtual void latencyChanged() = 0;
};

/// Hears the edits the effect reports itself (its window, its preset bar: automation with
/// the start and end of each edit), for a format whose window lives apart from the
/// instance and sends each edit to the host on its own. Called on the thread the effect
/// reports from: the main thread for edits in the window; the listener ignores others.
class EditListener {
public:
    virtual ~EditListener() = default;
    /// Parameter `index` took the normalised `value` (0..1), which the host does not have yet.
    virtual void parameterEdited(int32_t index, float value) = 0;
    /// An edit of parameter `index` begins or ends.
    virtual void editGesture(int32_t index, bool begin) = 0;
};

/// Makes one effect instance with `channels` (1 or 2) reporting to `host`; null on failure.
/// The caller closes and deletes it.
using CreateEffect = CCorvelEffect* (*)(corvel::EffectHost& host, int32_t channels);

/// Owns one effect and drives it through its typed calls: activation, processing,
/// parameters, state and the editor. It plays the effect's host: it answers the effect's
/// questions itself and turns what the effect reports (edits, gestures, a latency change)
/// into parameter events for the format's host. No exception of the effect's leaves it.
///
/// Threads: construction, activation, state, editor and the parameter queries run on the
/// format's main thread. `process` and `drainHostEvents` run on the audio thread, or on
/// the main thread while the host is not processing (never both at once: the formats
/// guarantee it). `setParameterFromHost` runs on whichever of the two is handing the host's
/// events over. The values crossing are relaxed atomics; events the effect reports go to
/// the host through a lock-free single-producer, single-consumer queue.
///
/// A value the host already has is never sent back (a state load, a compare swap to equal
/// values): hosts take each value they are sent as an edit. A resume's restatement of the
/// program is not sent at all.
class EffectAdapter : private corvel::EffectHost {
public:
    /// Events that fit in the queue before it must be drained; an overflow is not lost
    /// (the host is brought up to date from the effect's values once the queue drains).
    static constexpr size_t kQueueCapacity = 512;
    /// Longest run of frames handed to the effect in one call; longer blocks are split.
    static constexpr uint32_t kMaxSliceFrames = 8192;

    /// Makes and opens the effect; `hostName` and `hostVendor` (may be null) answer the
    /// effect's questions about its host. valid() tells whether it worked. [main thread]
    EffectAdapter(CreateEffect create, int32_t channels, AdapterHost& host, const char* hostName,
                  const char* hostVendor);
    /// Closes the editor and the effect. [main thread]
    ~EffectAdapter() override;
    EffectAdapter(const EffectAdapter&) = delete;
    EffectAdapter& operator=(const EffectAdapter&) = delete;

    bool valid() const { return effect != nullptr; }
    int32_t channels() const { return channelCount; }

    // -- Identity [main thread] -----------------------------------------------------------
    /// The effect's own strings: its name, its vendor, and its version as "1.3.1".
    const char* effectName() const { return name; }
    const char* vendorName() const { return vendor; }
    const char* versionText() const { return version; }

    // -- Parameters -----------------------------------------------------------------------
    int32_t parameterCount() const { return count; }
    /// The descriptor of parameter `index`; null out of range. [any thread]
    const corvel::ParameterDescriptor* parameter(int32_t index) const;
    /// Index of the parameter with this stable id; -1 when none has it. [any thread]
    int32_t indexOfId(uint32_t stableId) const;
    /// Index of the parameter with this symbol; -1 when none has it. [any thread]
    int32_t indexOfSymbol(const char* symbol) const;
    /// The current normalised value; 0 out of range. [any thread]
    float parameterValue(int32_t index) const;
    /// The effect's display text of any normalised value, with its unit after a space
    /// ("-6.0 dB"). False out of range or for NaN. [main thread]
    bool valueText(int32_t index, double value, char* text, size_t size) const;
    /// The effect's unit label of parameter `index` ("dB", "" for none); false out of range.
    /// [main thread]
    bool unitText(int32_t index, char* text, size_t size) const;
    /// The normalised value of typed text by the effect's rules; false when the text is not
    /// a value. [main thread]
    bool textValue(int32_t index, const char* text, double* value) const;
    /// A value the host sets: NaN is refused, the rest clamped to 0..1. Remembered as what
    /// the host knows, so the effect's announcement of it is not sent back. [audio thread, or
    /// main thread: the effect takes a value from either at any time, as VST2 hosts set
    /// parameters from their user-interface thread while processing]
    bool setParameterFromHost(int32_t index, double value);

    // -- Activation [main thread] ---------------------------------------------------------
    /// Sets the rate and the largest block, and resumes the effect. False for a rate that
    /// is not a positive finite number, for no frames at all, or when the effect does not
    /// start; the effect then stays suspended.
    bool activate(double sampleRate, uint32_t maxFrames);
    /// Sets the rate and the largest block for the next activation without starting the
    /// effect: latency() is the one at that rate from now on. False, with nothing changed,
    /// for the values activate refuses or while active.
    bool prepare(double sampleRate, uint32_t maxFrames);
    void deactivate();
    bool isActive() const { return active.load(std::memory_order_relaxed); }
    /// The effect's look-ahead at the current rate, in frames.
    uint32_t latency() const;

    // -- Processing [audio thread] --------------------------------------------------------
    /// Runs frames offset .. offset + frames of the channel buffers through the effect
    /// (in place allowed). Nothing happens while not active.
    void process(float* const* inputs, float* const* outputs, uint32_t offset, uint32_t frames);
    /// Forgets the audio processed so far, as a host's reset at a transport jump asks: the
    /// next block sounds as a fresh instance's at the same settings. Programs and parameters
    /// stay; nothing is allocated. Nothing happens while not active.
    void resetProcessing();

    /// Hands every waiting event to `sink` (a callable taking a ParameterEvent and answering
    /// whether the host took it), oldest first. Stops at the first refusal and keeps that
    /// event for the next call. After a queue overflow, the host is then brought up to date:
    /// open and finished edits, and the effect's values where they differ from what it last
    /// heard. [audio thread, or main thread while not processing]
    template <typename Sink>
    void drainHostEvents(Sink&& sink);

    // -- State [main thread] --------------------------------------------------------------
    /// The versioned envelope around the effect's bank chunk (all programs and settings),
    /// the number of the program that is playing and the host's bypass.
    bool saveState(std::vector<uint8_t>& bytes);
    /// Loads an envelope; false, with nothing changed, when it or the chunk inside is
    /// refused. A bank replaces every program and the bank-wide options, and, when
    /// `withBypass` (a format whose host has the bypass as a parameter), sets the bypass it
    /// carries (off for an envelope written before bypasses were kept). One program
    /// replaces the playing program's name and values alone, as a preset file does; one
    /// from a newer version of the effect is refused without asking the user. The values
    /// it sets are not sent as events: the host re-reads them.
    bool loadState(const uint8_t* data, size_t size, bool withBypass = false);

    // -- Editor [main thread] -------------------------------------------------------------
    bool hasEditor() const;
    /// The editor window's size in pixels.
    bool editorSize(uint32_t& width, uint32_t& height);
    /// Opens the editor as a child of the host's window; false when it cannot be made there.
    bool openEditor(uintptr_t parent);
    /// The editor's regular turn: input, drawing, meters. Called by the host's timer.
    void idleEditor();
    void closeEditor();
    bool editorIsOpen() const { return editorOpen; }
    /// The host's scale for the editor (1.0 = 100 %); false when the editor does not take it
    /// (an unusable value).
    bool setEditorScale(double scale);
    /// Who answers the editor's request to resize its window, in pixels; without one the
    /// request is refused.
    void setEditorResizeHandler(std::function<bool(uint32_t width, uint32_t height)> handler)
    {
        resizeHandler = std::move(handler);
    }

    /// The effect's bypass, as the options menu's "Bypass" entry sets it. The effect keeps
    /// it in an atomic and its window shows it at its next turn. [any thread]
    void setBypass(bool bypass);
    /// Whether the effect is bypassed, by the host or its options menu. [any thread]
    bool bypassed() const;

    // -- Edit reports [main thread] -------------------------------------------------------
    /// While a listener is set, the effect's reports go to it instead of the event queue,
    /// filtered as the queue's are: a value the host already has is not reported. Null
    /// removes it. The adapter does not own it.
    void setEditListener(EditListener* listener) { editListener.store(listener, std::memory_order_seq_cst); }
    /// The object the effect is: for a window made apart from the instance, which the
    /// effect owns once given. [main thread]
    CCorvelEffect* effectObject() const { return effect; }

private:
    // -- The effect's host [the thread the effect reports from] ---------------------------
    void parameterEdited(int32_t index, float value) override;
    bool gestureBegan(int32_t index) override;
    bool gestureEnded(int32_t index) override;
    void latencyChanged(int32_t samples) override;
    bool resizeRequested(int32_t width, int32_t height) override;
    bool productName(char* text, size_t size) override;
    bool vendorName(char* text, size_t size) override;
    int32_t vendorVersion() override { return 0; }

    /// A rate that is a positive finite number as the effect's float, and some frames.
    static bool usableSetup(double sampleRate, uint32_t maxFrames);
    void effectEdit(int32_t index, bool begin);
    bool queueForHost(const ParameterEvent& event);
    /// Hands the effect a chunk to load; true when it took it.
    bool setChunk(std::vector<uint8_t>& chunk, bool isPreset);
    void rememberHostValues();
    bool validIndex(int32_t index) const { return index >= 0 && index < count; }

    AdapterHost& host;
    CCorvelEffect* effect = nullptr;
    const corvel::ParameterDescriptor* table = nullptr;
    int32_t count = 0;
    int32_t channelCount = 2;
    char name[64] = {};
    char vendor[64] = {};
    char version[16] = {};
    char hostName[64] = {};
    char hostVendor[64] = {};
    double rate = 44100.0;
    int32_t blockSize = 1024;
    int32_t reportedLatency = -1;
    /// The latency the effect last reported, in frames.
    std::atomic<int32_t> effectLatency{0};
    bool editorOpen = false;
    std::function<bool(uint32_t, uint32_t)> resizeHandler;
    bool loadingState = false;
    std::atomic<bool> active{false};
    std::atomic<EditListener*> editListener{nullptr};

    ParameterEventQueue<kQueueCapacity> toHost;
    std::atomic<bool> resyncPending{false};
    /// The value the host last sent or was sent, per parameter.
    std::unique_ptr<std::atomic<float>[]> hostValues;
    /// Whether an edit is open in the effect, per parameter (main thread writes).
    std::unique_ptr<std::atomic<bool>[]> editOpen;
    /// Whether the host has been told an edit began, per parameter (consumer only).
    std::unique_ptr<bool[]> hostEditOpen;
};

template <typename Sink>
void EffectAdapter::drainHostEvents(Sink&& sink)
{
    ParameterEvent event;
    while (toHost.peek(event)) {
        if (!sink(event))
            return;
        if (event.type != ParameterEvent::Type::kValue)
            hostEditOpen[event.index] = event.type == ParameterEvent::Type::kGestureBegin;
        toHost.pop();
    }
    if (!resyncPending.exchange(false, std::memory_order_acquire))
        return;
    bool complete = true;
    for (int32_t i = 0; i < count && complete; ++i) {
        const bool wanted = editOpen[i].load(std::memory_order_relaxed);
        if (wanted && !hostEditOpen[i]) {
            complete = sink(ParameterEvent{ParameterEvent::Type::kGestureBegin, i, 0.0f});
            hostEditOpen[i] = complete;
        }
        const float current = parameterValue(i);
        if (complete && current != hostValues[i].load(std::memory_order_relaxed)) {
            complete = sink(ParameterEvent{ParameterEvent::Type::kValue, i, current});
            if (complete)
                hostValues[i].store(current, std::memory_order_relaxed);
        }
        if (complete && !wanted && hostEditOpen[i]) {
            complete = sink(ParameterEvent{ParameterEvent::Type::kGestureEnd, i, 0.0f});
            hostEditOpen[i] = !complete;
        }
    }
    if (!complete)
        resyncPending.store(true, std::memory_order_relaxed);
}

}  // namespace formats
