#pragma once
// One LV2 plug-in instance over the effect adapter: its ports, its run, its state, and the
// table the editor's binary reaches it through.

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "formats/common/EffectAdapter.h"
#include "formats/lv2/Lv2Ids.h"
#include "formats/lv2/Lv2UiBridge.h"

class CEdgeformEffect;

namespace formats::lv2 {

/// The state extension, defined in Lv2State.cpp.
extern const LV2_State_Interface kStateInterface;

/// An LV2 instance. Threads as LV2 assigns them: `run` on the audio thread; `connect` from
/// any thread between runs; activation, state and the bridge on the host's main thread (the
/// window's thread for the bridge), never during a run except `save`.
///
/// Port values are the parameters' real values. A run applies a control port's value to the
/// effect only when it differs from the last value seen on that port, so a value that
/// crossed from the effect to the port and back does not set the effect again.
class Lv2Plugin final : public AdapterHost, private EditListener {
public:
    /// Null unless `rate` is a positive finite number and `features` hold urid:map.
    static Lv2Plugin* create(double rate, int32_t channels, CreateEffect makeEffect,
                             const LV2_Feature* const* features);
    ~Lv2Plugin() override;
    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;

    LV2_Handle handle() { return &head; }
    /// The instance behind a handle; null for a null or foreign handle.
    static Lv2Plugin* from(LV2_Handle handle);

    /// [any thread between runs] Ports out of range are ignored; null leaves a port unconnected.
    void connect(uint32_t port, void* data);
    void activate();
    void deactivate();
    /// [audio thread] Applies the changed control ports, processes `frames` frames, and
    /// writes the latency. A control port left unconnected changes nothing (its parameter
    /// keeps its value); with an audio port unconnected the connected outputs get silence.
    void run(uint32_t frames);

    /// The state extension's work. [main thread]
    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle state);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle state);

    EffectAdapter& adapter() { return *effect; }

private:
    Lv2Plugin(double rate, int32_t channels, CreateEffect makeEffect, const LV2_URID_Map* map);

    // AdapterHost: an LV2 host reads the latency port and the port values itself.
    void parameterEventsPending() override {}
    void latencyChanged() override {}
    // EditListener: the window's edits, turned into port terms for the window.
    void parameterEdited(int32_t index, float value) override;
    void editGesture(int32_t index, bool begin) override;

    /// The port values the effect's current values give, taken as the last seen.
    void takeEffectValuesAsSeen();

    static CEdgeformEffect* bridgeEffect(Lv2InstanceHead* instance);
    static bool bridgeAttach(Lv2InstanceHead* instance, const Lv2EditReport* report);
    static void bridgeDetach(Lv2InstanceHead* instance);
    static const Lv2UiBridge kBridge;

    Lv2InstanceHead head{};
    std::unique_ptr<EffectAdapter> effect;
    double sampleRate;
    int32_t channelCount;
    LV2_URID stateKey = 0;
    LV2_URID chunkType = 0;

    std::array<const float*, kControlPortCount> controls{};
    std::array<float, kControlPortCount> seen{};
    float* latencyPort = nullptr;
    std::array<float*, 2> inputs{};
    std::array<float*, 2> outputs{};

    /// Odd while a run is under way: the bridge's detach waits for an even count.
    std::atomic<uint32_t> runs{0};
    std::atomic<const Lv2EditReport*> report{nullptr};
};

} // namespace formats::lv2
