#pragma once
// What the format modules' tests compare against: the VST2 module, loaded as a host loads
// it, fed the same signal, with its bank chunk as the common state. The test program defines
// EDGEFORM_VST2_STEREO_PATH and EDGEFORM_VST2_MONO_PATH: copies of the VST2 module under
// the two names that choose its channels.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/FormatSignals.h"
#include "formats/common/StateEnvelope.h"
#include "platform/PluginModule.h"
#include "formats/vst2/AEffect.h"
#include "support/HostRequests.h"
#include "support/ScriptedHost.h"

namespace format_test {

using Bytes = std::vector<uint8_t>;
using testing_host::dispatch;
using testing_host::ScriptedHost;

/// One VST2 module file, loaded for good, as hosts keep modules: its static C++ runtime
/// lives for the process.
class Vst2Module {
public:
    explicit Vst2Module(const char* file)
    {
        platform::PluginModule library;
        if (!library.open(file))
            throw std::runtime_error(std::string("the VST2 module did not load: ") + library.errorText());
        main = reinterpret_cast<EntryPoint>(library.findSymbol("VSTPluginMain"));
        library.keepLoaded();
    }

    AEffect* create(audioMasterCallback host) const { return main != nullptr ? main(host) : nullptr; }

private:
    using EntryPoint = AEffect* (*)(audioMasterCallback);
    EntryPoint main = nullptr;
};

/// The VST2 module under the two names that choose its channels (copies the build makes).
inline const Vst2Module& vstModule(int32_t channels)
{
    static const Vst2Module stereo(EDGEFORM_VST2_STEREO_PATH);
    static const Vst2Module mono(EDGEFORM_VST2_MONO_PATH);
    return channels == 1 ? mono : stereo;
}

/// The formats' saved state around a bank chunk.
inline Bytes envelope(const Bytes& payload, uint32_t program = 0)
{
    return formats::wrapState(payload.data(), payload.size(), program);
}

/// One VST2 instance of the module, started like a host does; closed at scope exit.
struct VstInstance {
    ScriptedHost host;
    AEffect* effect;
    VstInstance(int32_t channels, float rate = 48000.0f, int32_t block = 512)
        : effect(testing_host::startEffect(vstModule(channels), rate, block))
    {
    }
    ~VstInstance()
    {
        if (effect != nullptr)
            testing_host::finishEffect(effect);
    }
};

/// Audio of both faces for the same frames; each call processes one block.
struct Channels {
    std::vector<std::vector<float>> samples;
    std::vector<float*> pointers;
    Channels(int32_t count, size_t frames, size_t offset = 0)
    {
        for (int32_t c = 0; c < count; ++c) {
            std::vector<float> all = signal(offset + frames, c);
            samples.emplace_back(all.begin() + static_cast<long>(offset), all.end());
        }
        for (auto& s : samples)
            pointers.push_back(s.data());
    }
};

}  // namespace format_test
