#include "dsp/DitherNoise.h"

#include <atomic>

namespace dsp {

namespace {

/// 2^32 divided by the golden ratio: successive multiples spread evenly around the period
/// and never land close to one another.
constexpr std::uint32_t kSeedStep = 0x9E3779B9u;

std::atomic<std::uint32_t> instancesSeeded{0};

} // namespace

std::uint32_t DitherNoise::nextInstanceSeed()
{
    const std::uint32_t index = instancesSeeded.fetch_add(1, std::memory_order_relaxed);
    return kDefaultSeed + index * kSeedStep;
}

} // namespace dsp
