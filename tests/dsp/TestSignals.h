#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace dsp::test {

/// Drum-like test signal: decaying noise bursts with a pitched body at random onsets, with
/// stretches of true silence and occasional quiet passages; the right channel is a
/// different mix of the same hits. Deterministic for a given seed.
inline void makeDrums(std::vector<float>& left, std::vector<float>& right, std::size_t frames, double fs,
                      std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_real_distribution<double> positive(0.0, 1.0);
    left.assign(frames, 0.0f);
    right.assign(frames, 0.0f);
    std::size_t onset = 0;
    while (onset < frames) {
        const double amplitude = std::pow(10.0, -2.5 * positive(rng)); // 0 to -50 dB
        const double decaySeconds = 0.01 + 0.3 * positive(rng);
        const double pitch = 40.0 + 400.0 * positive(rng);
        const double pan = positive(rng);
        const std::size_t length = static_cast<std::size_t>(fs * (0.05 + 0.5 * positive(rng)));
        for (std::size_t i = 0; i < length && onset + i < frames; ++i) {
            const double t = static_cast<double>(i) / fs;
            const double envelope = amplitude * std::exp(-t / decaySeconds);
            const double body = std::sin(2.0 * M_PI * pitch * t);
            const double hit = envelope * (0.6 * body + 0.4 * unit(rng));
            left[onset + i] += static_cast<float>(hit * (1.0 - 0.5 * pan));
            right[onset + i] += static_cast<float>(hit * (0.5 + 0.5 * pan) + 0.05 * envelope * unit(rng));
        }
        // Gaps: sometimes overlapping hits, sometimes long silence.
        onset += static_cast<std::size_t>(fs * (0.02 + 0.6 * positive(rng) * positive(rng)));
    }
}

/// Uniform white noise in [-amplitude, amplitude].
inline std::vector<float> makeNoise(std::size_t frames, double amplitude, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<float> samples(frames);
    for (float& sample : samples) {
        sample = static_cast<float>(amplitude * unit(rng));
    }
    return samples;
}

/// Sine of `hz` at `amplitude`.
inline std::vector<float> makeSine(std::size_t frames, double hz, double fs, double amplitude)
{
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / fs));
    }
    return samples;
}

} // namespace dsp::test
