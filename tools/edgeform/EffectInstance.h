#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "formats/vst2/AEffect.h"

namespace edgeform_tool {

/// One effect instance of a loaded module, driven through its AEffect record only, as
/// a host drives it. Opened on construction; suspended and closed on destruction. The
/// module must stay loaded for the instance's lifetime. Not thread-safe: one thread at a
/// time drives an instance. Instances of one module may run on separate threads side by
/// side; their opening and closing are serialised by the module's lifecycle lock, as a
/// host opens and closes effects from one thread.
class EffectInstance {
public:
    /// Takes the record the module's entry point answered (not null, magic checked by
    /// the caller) and sends effOpen holding `lifecycle`, which must outlive the instance.
    EffectInstance(AEffect* effect, std::mutex& lifecycle);
    ~EffectInstance();
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    int inputCount() const { return effect->numInputs; }
    int outputCount() const { return effect->numOutputs; }
    int parameterCount() const { return effect->numParams; }

    /// The name the module reports for parameter `index`.
    std::string parameterName(int index) const;
    /// The module's display text and unit label, "-30.0 dB"; a label-less value alone.
    std::string parameterDisplay(int index) const;
    float parameter(int index) const { return effect->getParameter(effect, index); }
    void setParameter(int index, float normalised) { effect->setParameter(effect, index, normalised); }

    /// Sample rate (Hz) and largest block (frames); call while suspended.
    void setSampleRate(double rate);
    void setBlockSize(int32_t frames);

    /// The current program's chunk, as the host would store it.
    std::vector<uint8_t> programChunk() const;
    /// Hands a program chunk to the module; answers false when the module refuses it.
    bool loadProgramChunk(const std::vector<uint8_t>& chunk);

    /// Starts processing (effMainsChanged 1) and stops it (0).
    void resume();
    void suspend();
    /// Latency the module reports, in samples; read after resume().
    int32_t latency() const { return effect->initialDelay; }

    /// Replacing process call; inputs and outputs hold at least the module's channel
    /// counts of pointers to `frames` floats.
    void process(float** inputs, float** outputs, int32_t frames)
    {
        effect->processReplacing(effect, inputs, outputs, frames);
    }

private:
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    AEffect* effect;
    std::mutex& lifecycle;
    bool resumed = false;
};

} // namespace edgeform_tool
