/*
 * Builds a stereo drum clip in three passes: it schedules the hits, adds each voice into the two
 * channels, and scales the result to a fixed peak. Voices add to what is already there, so
 * overlapping tails mix. One noise source runs through all snare and hi-hat hits in schedule
 * order, so changing the order or length of a hit changes the noise of those after it.
 */
#include "tools/edgeform/DrumLoop.h"

#include <algorithm>
#include <cmath>

namespace edgeform_tool {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPeakLevel = 0.7071067811865476; // -3 dBFS

/// Small deterministic white-noise source: xorshift32, uniform in [-1, 1).
class NoiseSource {
public:
    double next()
    {
        // The state must never be zero, since shifts and exclusive-ors would keep it there. From a
        // non-zero seed it never gets there, as each of the three steps can be undone. A state of
        // 2147483648 gives exactly 0.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state = 0x2545F491u;
};

/// Adds `value` into both channels at `frame` with the given left/right weights.
void mixInto(DrumLoop& loop, std::size_t frame, double value, double leftWeight, double rightWeight)
{
    loop.left[frame] += static_cast<float>(value * leftWeight);
    loop.right[frame] += static_cast<float>(value * rightWeight);
}

void renderKick(DrumLoop& loop, std::size_t start)
{
    const double rate = loop.sampleRate;
    // The hit is cut at the end of the clip. The subtraction is unsigned, so start must not lie
    // beyond the clip's length.
    const std::size_t length = std::min(loop.left.size() - start, static_cast<std::size_t>(0.6 * rate));
    double phase = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The pitch falls from 150 Hz to 50 Hz in a few tens of milliseconds: the thump.
        const double frequency = 50.0 + 100.0 * std::exp(-t / 0.04);
        // The phase is summed frame by frame because the frequency changes; multiplying the
        // current frequency by the time would give a different pitch. At 40 ms the frequency is
        // about 87 Hz.
        phase += kTwoPi * frequency / rate;
        const double body = std::sin(phase) * std::exp(-t / 0.25);
        // A 2 ms click on top gives the beater's attack.
        const double click = t < 0.002 ? 0.4 * (1.0 - t / 0.002) : 0.0;
        mixInto(loop, start + i, 0.9 * body + click, 1.0, 1.0);
    }
}

void renderSnare(DrumLoop& loop, std::size_t start, NoiseSource& noise)
{
    const double rate = loop.sampleRate;
    const std::size_t length = std::min(loop.left.size() - start, static_cast<std::size_t>(0.4 * rate));
    double previous = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double tone = std::sin(kTwoPi * 185.0 * t) * std::exp(-t / 0.06);
        // First difference of white noise: the wires' bright rattle.
        const double white = noise.next();
        // Taking off half of the previous value leaves a gain of 0.5 at the lowest frequencies and
        // 1.5 at the highest, so the noise is brightened but keeps some body.
        const double rattle = (white - 0.5 * previous) * std::exp(-t / 0.09);
        previous = white;
        mixInto(loop, start + i, 0.45 * tone + 0.35 * rattle, 1.0, 1.0);
    }
}

void renderHiHat(DrumLoop& loop, std::size_t start, NoiseSource& noise)
{
    const double rate = loop.sampleRate;
    const std::size_t length = std::min(loop.left.size() - start, static_cast<std::size_t>(0.08 * rate));
    double previous = 0.0;
    double previousDifference = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Second difference of white noise leaves mostly the top octaves.
        const double white = noise.next();
        const double difference = white - previous;
        // Differencing twice gives a gain of 0 for a constant signal and 4 at half the sample
        // rate, which is why the level below is as low as 0.22.
        const double high = difference - previousDifference;
        previous = white;
        previousDifference = difference;
        mixInto(loop, start + i, 0.22 * high * std::exp(-t / 0.015), 0.75, 1.0);
    }
}

} // namespace

DrumLoop synthesiseDrumLoop(double sampleRate)
{
    DrumLoop loop;
    loop.sampleRate = sampleRate;
    const double beatSeconds = 60.0 / kDrumLoopTempo;
    const int beats = 4 * kDrumLoopBars;
    // The extra beat leaves room for the tails. At 48000 Hz nine beats make 235636 frames; the
    // last hit starts at frame 196364, so even a 0.6 s kick there would fit.
    const auto frames = static_cast<std::size_t>(std::llround((beats + 1) * beatSeconds * sampleRate));
    loop.left.assign(frames, 0.0f);
    loop.right.assign(frames, 0.0f);

    for (int eighth = 0; eighth < 2 * beats; ++eighth) {
        const auto frame = static_cast<int64_t>(std::llround(eighth * 0.5 * beatSeconds * sampleRate));
        if (eighth % 2 == 0) {
            // Even eighths fall on beats: eighth 4 is beat index 2, a kick, and eighth 6 is index
            // 3, a snare. The hi-hat is added on every eighth, after the drum that shares its
            // frame.
            const int beatInBar = (eighth / 2) % 4;
            loop.hits.push_back({frame, beatInBar % 2 == 0 ? DrumVoice::Kick : DrumVoice::Snare});
        }
        loop.hits.push_back({frame, DrumVoice::HiHat});
    }

    NoiseSource noise;
    for (const DrumHit& hit : loop.hits) {
        const auto start = static_cast<std::size_t>(hit.frame);
        switch (hit.voice) {
        case DrumVoice::Kick: renderKick(loop, start); break;
        case DrumVoice::Snare: renderSnare(loop, start, noise); break;
        case DrumVoice::HiHat: renderHiHat(loop, start, noise); break;
        }
    }

    // One peak is taken over both channels, so a single scale keeps the stereo balance. A peak of
    // 1.414 gives a scale of about 0.5; a silent clip is left alone to avoid dividing by zero.
    float peak = 0.0f;
    for (std::size_t i = 0; i < frames; ++i)
        peak = std::max({peak, std::fabs(loop.left[i]), std::fabs(loop.right[i])});
    if (peak > 0.0f) {
        const auto scale = static_cast<float>(kPeakLevel / peak);
        for (std::size_t i = 0; i < frames; ++i) {
            loop.left[i] *= scale;
            loop.right[i] *= scale;
        }
    }
    return loop;
}

} // namespace edgeform_tool
