// libFuzzer entry: arbitrary bytes loaded as a plug-in format's saved state (the envelope
// around a bank chunk), as a CLAP or LV2 host hands it back. Traps when a refused load
// changed the state, or when an accepted one leaves a state that does not load again as
// itself.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "effect/CEdgeformEffect.h"
#include "formats/common/EffectAdapter.h"

namespace {

struct SilentHost : formats::AdapterHost {
    void parameterEventsPending() override {}
    void latencyChanged() override {}
};

CCorvelEffect* makeEffect(corvel::EffectHost& host, int32_t channels)
{
    return new CEdgeformEffect(host, channels);
}

std::vector<uint8_t> saved(formats::EffectAdapter& adapter)
{
    std::vector<uint8_t> bytes;
    if (!adapter.saveState(bytes))
        __builtin_trap();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentHost host;
    static formats::EffectAdapter adapter(makeEffect, 2, host, "Fuzz Host", "Tests");
    const std::vector<uint8_t> before = saved(adapter);
    if (!adapter.loadState(data, size)) {
        if (saved(adapter) != before)
            __builtin_trap();
        return 0;
    }
    for (int32_t i = 0; i < adapter.parameterCount(); ++i) {
        const float value = adapter.parameterValue(i);
        if (!(value >= 0.0f && value <= 1.0f))
            __builtin_trap();
    }
    const std::vector<uint8_t> after = saved(adapter);
    if (!adapter.loadState(after.data(), after.size()) || saved(adapter) != after)
        __builtin_trap();
    adapter.drainHostEvents([](const formats::ParameterEvent&) { return true; });
    return 0;
}
