// IAudioProcessor: the class's one channel layout, 32-bit samples, and the block cut at
// each parameter point so that a change lands on its own sample.

#include <algorithm>
#include <cmath>

#include "formats/common/Guarded.h"
#include "formats/vst3/Vst3Plugin.h"

namespace formats::vst3 {
namespace {

Vst3Plugin* self(void* face)
{
    return objectOf<Vst3Plugin>(face);
}

/// The channel buffers of the first bus, when it carries at least `channels` 32-bit ones.
float* const* busChannels(const v3_audio_bus_buffers* buses, int32_t count, int32_t channels)
{
    if (buses == nullptr || count < 1 || buses[0].num_channels < channels || buses[0].channel_buffers_32 == nullptr)
        return nullptr;
    for (int32_t c = 0; c < channels; ++c) {
        if (buses[0].channel_buffers_32[c] == nullptr)
            return nullptr;
    }
    return buses[0].channel_buffers_32;
}

/// Where one parameter's queue of points stands in a block.
/// Left uninitialised until a queue takes it: a block reads only the ones in use.
struct PointCursor {
    v3_param_value_queue** queue;
    int32_t slot;
    int32_t count;
    int32_t next;    ///< index of the point `offset` and `value` hold
    uint32_t offset; ///< its sample, clamped to the block
    double value;

    bool pending() const { return next < count; }
    /// Reads point `next`; a point the host cannot give ends the queue.
    void load(uint32_t frames)
    {
        int32_t sample = 0;
        while (next < count) {
            if (v3_cpp_obj(queue)->get_point(queue, next, &sample, &value) == V3_OK) {
                offset = static_cast<uint32_t>(std::clamp<int64_t>(sample, 0, frames));
                return;
            }
            ++next;
        }
    }
};

/// More queues than the instance has parameters: each parameter has at most one, and any
/// for unknown ids are skipped before they take a place.
constexpr int32_t kMaxQueues = 16;

v3_result V3_API setBusArrangements(void* face, v3_speaker_arrangement* inputs, int32_t inputCount,
                                    v3_speaker_arrangement* outputs, int32_t outputCount)
{
    // Only the class's own layout; the host keeps the one it had.
    return self(face)->busLayoutIs(inputs, inputCount, outputs, outputCount) ? V3_OK : V3_FALSE;
}

v3_result V3_API busArrangement(void* face, int32_t direction, int32_t index, v3_speaker_arrangement* arrangement)
{
    if (arrangement == nullptr || index != 0 || (direction != V3_INPUT && direction != V3_OUTPUT))
        return V3_INVALID_ARG;
    *arrangement = self(face)->arrangement();
    return V3_OK;
}

v3_result V3_API canProcessSampleSize(void* /*face*/, int32_t size)
{
    return size == V3_SAMPLE_32 ? V3_OK : V3_FALSE;
}

uint32_t V3_API latencySamples(void* face)
{
    const EffectAdapter* adapter = self(face)->adapter();
    return adapter != nullptr ? adapter->latency() : 0u;
}

v3_result V3_API setupProcessing(void* face, v3_process_setup* setup)
{
    return guarded<v3_result>(V3_FALSE, [&] { return self(face)->setupProcessing(setup); });
}

v3_result V3_API setProcessing(void* face, v3_bool /*on*/)
{
    return self(face)->adapter() != nullptr ? V3_OK : V3_NOT_INITIALIZED;
}

v3_result V3_API process(void* face, v3_process_data* data)
{
    return self(face)->process(data);
}

// What comes out after the input stops: the look-ahead's worth.
uint32_t V3_API tailSamples(void* face)
{
    return latencySamples(face);
}

} // namespace

const v3_audio_processor_cpp kProcessorTable = {
    kUnknownEntries,
    {setBusArrangements, busArrangement, canProcessSampleSize, latencySamples, setupProcessing, setProcessing, process,
     tailSamples},
};

v3_speaker_arrangement Vst3Plugin::arrangement() const
{
    return channelCount == 2 ? (V3_SPEAKER_L | V3_SPEAKER_R) : V3_SPEAKER_M;
}

bool Vst3Plugin::busLayoutIs(const v3_speaker_arrangement* inputs, int32_t inputCount,
                             const v3_speaker_arrangement* outputs, int32_t outputCount) const
{
    return inputCount == 1 && outputCount == 1 && inputs != nullptr && outputs != nullptr &&
           inputs[0] == arrangement() && outputs[0] == arrangement();
}

v3_result Vst3Plugin::setupProcessing(const v3_process_setup* setup)
{
    if (effect == nullptr)
        return V3_NOT_INITIALIZED;
    if (setup == nullptr || setup->symbolic_sample_size != V3_SAMPLE_32 || setup->max_block_size <= 0 ||
        !std::isfinite(setup->sample_rate) || setup->sample_rate <= 0.0)
        return V3_INVALID_ARG;
    // Only while inactive, as hosts do; the rate and block size apply at the next activation.
    if (effect->isActive())
        return V3_FALSE;
    sampleRate = setup->sample_rate;
    maxBlock = setup->max_block_size;
    // The effect learns the rate now, so the latency a host asks for next is the new one's.
    return effect->prepare(sampleRate, static_cast<uint32_t>(maxBlock)) ? V3_OK : V3_INVALID_ARG;
}

v3_result Vst3Plugin::setActive(bool on)
{
    if (effect == nullptr)
        return V3_NOT_INITIALIZED;
    ready.store(false, std::memory_order_relaxed);
    if (!on) {
        // No block will take them now.
        takeViewValues();
        effect->deactivate();
        return V3_OK;
    }
    if (maxBlock <= 0)
        return V3_NOT_INITIALIZED;
    if (!effect->activate(sampleRate, static_cast<uint32_t>(maxBlock)))
        return V3_FALSE;
    ready.store(true, std::memory_order_relaxed);
    return V3_OK;
}

void Vst3Plugin::runFrames(float* const* inputs, float* const* outputs, uint32_t from, uint32_t to)
{
    if (inputs != nullptr && outputs != nullptr && to > from)
        effect->process(inputs, outputs, from, to - from);
}

v3_result Vst3Plugin::process(v3_process_data* data)
{
    if (!ready.load(std::memory_order_relaxed) || effect == nullptr)
        return V3_NOT_INITIALIZED;
    if (data == nullptr || data->nframes < 0)
        return V3_INVALID_ARG;
    if (data->symbolic_sample_size != V3_SAMPLE_32)
        return V3_INVALID_ARG;
    const auto frames = static_cast<uint32_t>(data->nframes);
    float* const* inputs = inputActive.load(std::memory_order_relaxed)
                               ? busChannels(data->inputs, data->num_input_buses, channelCount)
                               : nullptr;
    float* const* outputs = busChannels(data->outputs, data->num_output_buses, channelCount);
    const bool audio = outputs != nullptr;
    if (audio) {
        data->outputs[0].channel_silence_bitset = 0;
        // An inactive or missing input is silence: the outputs, cleared, are processed in place.
        if (inputs == nullptr) {
            for (int32_t c = 0; c < channelCount; ++c)
                std::fill_n(outputs[c], frames, 0.0f);
            inputs = outputs;
        }
    }

    PointCursor cursors[kMaxQueues];
    int32_t used = 0;
    v3_param_changes** changes = data->input_params;
    const int32_t queues = changes != nullptr ? v3_cpp_obj(changes)->get_param_count(changes) : 0;
    for (int32_t i = 0; i < queues && used < kMaxQueues; ++i) {
        v3_param_value_queue** queue = v3_cpp_obj(changes)->get_param_data(changes, i);
        if (queue == nullptr)
            continue;
        PointCursor& cursor = cursors[used];
        cursor.queue = queue;
        cursor.slot = slotOf(v3_cpp_obj(queue)->get_param_id(queue));
        cursor.count = std::max(v3_cpp_obj(queue)->get_point_count(queue), 0);
        cursor.next = 0;
        cursor.offset = 0;
        cursor.value = 0.0;
        if (cursor.slot < 0 || cursor.count == 0)
            continue;
        cursor.load(frames);
        if (cursor.pending())
            ++used;
    }

    // The host's view values that no point of this block carries apply at its start.
    double viewed = 0.0;
    for (int32_t slot = 0; slot < slotCount(); ++slot) {
        if (!claimViewValue(slot, viewed))
            continue;
        bool carried = false;
        for (int32_t i = 0; i < used && !carried; ++i)
            carried = cursors[i].slot == slot;
        if (!carried)
            applyHostValue(slot, viewed);
    }

    // Run up to the earliest point left, apply every point at that sample, and go on.
    uint32_t position = 0;
    for (;;) {
        uint32_t earliest = UINT32_MAX;
        for (int32_t i = 0; i < used; ++i) {
            if (cursors[i].pending())
                earliest = std::min(earliest, cursors[i].offset);
        }
        if (earliest == UINT32_MAX)
            break;
        runFrames(inputs, outputs, position, std::max(earliest, position));
        position = std::max(earliest, position);
        for (int32_t i = 0; i < used; ++i) {
            PointCursor& cursor = cursors[i];
            while (cursor.pending() && cursor.offset <= position) {
                applyHostValue(cursor.slot, cursor.value);
                ++cursor.next;
                cursor.load(frames);
            }
        }
    }
    runFrames(inputs, outputs, position, frames);
    return frames > 0 && !audio ? V3_INVALID_ARG : V3_OK;
}

} // namespace formats::vst3
