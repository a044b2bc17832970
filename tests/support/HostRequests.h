#pragma once
// Host requests the module tests send through an AEffect record, shared by the tests of
// every OS's loader. The callback is ScriptedHost's.

#include <cstdint>
#include <string>

#include "formats/vst2/AEffect.h"
#include "support/ScriptedHost.h"

namespace testing_host {

inline intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                         void* ptr = nullptr, float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

/// Creates an instance from a loaded module (anything with create(callback)), then opens
/// it, sets the rate and block size and resumes it; null when the module gives no effect.
template <typename Module>
AEffect* startEffect(const Module& module, float rate = 48000.0f, int32_t block = 512)
{
    AEffect* effect = module.create(&ScriptedHost::callback);
    if (effect == nullptr)
        return nullptr;
    dispatch(effect, effOpen);
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, rate);
    dispatch(effect, effSetBlockSize, 0, block);
    dispatch(effect, effMainsChanged, 0, 1);
    return effect;
}

/// Closes an instance (the effect deletes itself).
inline void finishEffect(AEffect* effect) { dispatch(effect, effClose); }

/// Text answer of a request that fills a host buffer (names, labels, display texts).
inline std::string requestText(AEffect* effect, int32_t opcode, int32_t index = 0)
{
    char buffer[256] = {};
    dispatch(effect, opcode, index, 0, buffer);
    return buffer;
}

/// The effect's answer to canDo(what), from a writable copy as hosts pass it.
inline intptr_t requestCanDo(AEffect* effect, const char* what)
{
    std::string copy = what;
    return dispatch(effect, effCanDo, 0, 0, copy.data());
}

}  // namespace testing_host
