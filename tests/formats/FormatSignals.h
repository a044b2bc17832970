#pragma once
// The test signal and the bank-chunk helpers of the format modules' tests: the parts of
// their comparisons with the VST2 module that need no module of their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "formats/vst2/AEffect.h"
#include "support/HostRequests.h"

namespace format_test {

using Bytes = std::vector<uint8_t>;

/// A test signal: a decaying tone with a hit every 300 frames, different per channel.
inline std::vector<float> signal(size_t frames, int channel)
{
    std::vector<float> samples(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double hit = std::exp(-double(i % 300) / 40.0);
        samples[i] = static_cast<float>(0.6 * hit * std::sin(0.03 * double(i) * (channel + 1)) + 0.01 * channel);
    }
    return samples;
}

/// Turns dither off in a bank chunk (the dither record: magic FD EC DB CA, then 00 00 d 01),
/// so that instances whose noise starts at different seeds give the same samples.
inline Bytes withoutDither(Bytes chunk)
{
    const uint8_t magic[] = {0xFD, 0xEC, 0xDB, 0xCA};
    auto at = std::search(chunk.begin(), chunk.end(), std::begin(magic), std::end(magic));
    EXPECT_NE(at, chunk.end());
    if (at != chunk.end())
        at[6] = 1;
    return chunk;
}

inline Bytes vstBank(AEffect* effect)
{
    void* data = nullptr;
    const intptr_t size = testing_host::dispatch(effect, effGetChunk, 0, 0, &data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size > 0 ? Bytes(bytes, bytes + size) : Bytes();
}

inline bool vstLoadBank(AEffect* effect, Bytes bank)
{
    return testing_host::dispatch(effect, effSetChunk, 0, static_cast<intptr_t>(bank.size()), bank.data()) == 1;
}

}  // namespace format_test
