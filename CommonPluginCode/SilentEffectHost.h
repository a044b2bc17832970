#pragma once
// A host that takes every report and knows nothing about itself: for running an effect
// with no plug-in host at all (the build's generators, headless checks).

#include <cstddef>
#include <cstdint>

#include "CommonPluginCode/EffectHost.h"

namespace corvel {

class SilentEffectHost : public EffectHost {
public:
    void parameterEdited(int32_t /*index*/, float /*value*/) override {}
    bool gestureBegan(int32_t /*index*/) override { return false; }
    bool gestureEnded(int32_t /*index*/) override { return false; }
    void latencyChanged(int32_t samples) override { latency = samples; }
    bool resizeRequested(int32_t /*width*/, int32_t /*height*/) override { return false; }
    bool productName(char* text, size_t size) override { return unknown(text, size); }
    bool vendorName(char* text, size_t size) override { return unknown(text, size); }
    int32_t vendorVersion() override { return 0; }

    /// The latency the effect last reported, in frames; -1 before any.
    int32_t latency = -1;

private:
    static bool unknown(char* text, size_t size)
    {
        if (size > 0)
            text[0] = 0;
        return false;
    }
};

}  // namespace corvel
