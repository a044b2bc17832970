// libFuzzer entry: arbitrary bytes handed to a VST3 instance's setState, and to its
// controller's setComponentState, through a host stream that moves a few bytes per call.
// Traps when a refused load changed the state, or when an accepted one leaves a state that
// does not load again as itself.

#include <travesty/bstream.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "effect/CEdgeformEffect.h"
#include "formats/vst3/Vst3Plugin.h"

namespace {

CCorvelEffect* makeEffect(corvel::EffectHost& host, int32_t channels)
{
    return new CEdgeformEffect(host, channels);
}

/// A host stream over bytes: reads hand over at most `step` bytes, writes take everything.
struct Stream {
    struct Table : v3_funknown {
        v3_bstream stream;
    };
    // Must stay the first member: the plug-in gets this object's address as an interface pointer
    // and finds the function table through its first word, and of() casts the same address back.
    const Table* table;
    std::vector<uint8_t> bytes;
    size_t position = 0;
    size_t step = 1;

    static Stream& of(void* self) { return *static_cast<Stream*>(self); }
    static v3_result V3_API query(void*, const v3_tuid, void** out)
    {
        *out = nullptr;
        return V3_NO_INTERFACE;
    }
    // Stands in for both ref and unref. The streams are local variables, so a release must not
    // delete them.
    static uint32_t V3_API count(void*) { return 1; }
    static v3_result V3_API read(void* self, void* buffer, int32_t size, int32_t* done)
    {
        Stream& s = of(self);
        // The smallest of the request, the step and what is left, with a negative request counted
        // as 0. With 10 bytes and a step of 3, requests for 8 give 3, 3, 3, 1 and then 0; the end
        // is reported as V3_OK with a count of 0.
        const size_t n = std::min({static_cast<size_t>(std::max(size, 0)), s.step, s.bytes.size() - s.position});
        if (n > 0)
            std::memcpy(buffer, s.bytes.data() + s.position, n);
        s.position += n;
        *done = static_cast<int32_t>(n);
        return V3_OK;
    }
    static v3_result V3_API write(void* self, void* buffer, int32_t size, int32_t* done)
    {
        const auto* data = static_cast<const uint8_t*>(buffer);
        of(self).bytes.insert(of(self).bytes.end(), data, data + std::max(size, 0));
        *done = size;
        return V3_OK;
    }
    static v3_result V3_API seek(void*, int64_t, int32_t, int64_t*) { return V3_NOT_IMPLEMENTED; }
    static v3_result V3_API tell(void*, int64_t*) { return V3_NOT_IMPLEMENTED; }
    static constexpr Table kTable{{query, count, count}, {read, write, seek, tell}};

    Stream(std::vector<uint8_t> content, size_t stepSize) : table(&kTable), bytes(std::move(content)), step(stepSize) {}
    v3_bstream** pointer() { return reinterpret_cast<v3_bstream**>(this); }
};

std::vector<uint8_t> saved(formats::vst3::Vst3Plugin& plugin)
{
    Stream out({}, SIZE_MAX);
    if (plugin.saveState(out.pointer()) != V3_OK)
        __builtin_trap();
    return out.bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One instance serves every input, so a run starts from the state the previous one left. That
    // is why the checks compare with a copy taken just before each load, not with defaults.
    static formats::vst3::Vst3Plugin* plugin = [] {
        auto* made = new formats::vst3::Vst3Plugin(2, makeEffect);
        if (made->initialize(nullptr) != V3_OK)
            __builtin_trap();
        return made;
    }();
    if (size == 0)
        return 0;
    // A step of 0 would never deliver a byte, so 0 stands for 256 and the other values are used as
    // they are.
    const size_t step = data[0] == 0 ? 256 : data[0];
    const std::vector<uint8_t> content(data + 1, data + size);
    // The same bytes go to loadState first and to controllerComponentState second. The earlier
    // copy is taken anew in each pass, as the first may have changed the state.
    for (const bool controller : {false, true}) {
        const std::vector<uint8_t> before = saved(*plugin);
        Stream in(content, step);
        const v3_result result =
            controller ? plugin->controllerComponentState(in.pointer()) : plugin->loadState(in.pointer());
        if (result != V3_OK) {
            if (saved(*plugin) != before)
                __builtin_trap();
            continue;
        }
        for (int32_t slot = 0; slot < plugin->slotCount(); ++slot) {
            const double value = plugin->slotValue(slot);
            // The negated form also catches NaN, for which both comparisons are false.
            if (!(value >= 0.0 && value <= 1.0))
                __builtin_trap();
        }
        const std::vector<uint8_t> after = saved(*plugin);
        // The round trip goes through loadState in both passes, three bytes per read, so fields
        // longer than that arrive in pieces.
        Stream again(after, 3);
        if (plugin->loadState(again.pointer()) != V3_OK || saved(*plugin) != after)
            __builtin_trap();
    }
    return 0;
}
