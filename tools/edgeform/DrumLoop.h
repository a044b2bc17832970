#pragma once

#include <cstdint>
#include <vector>

namespace edgeform_tool {

/// The three drum voices of the demo loop.
enum class DrumVoice { Kick, Snare, HiHat };

/// One scheduled hit of the loop.
struct DrumHit {
    int64_t frame; ///< first frame of the hit
    DrumVoice voice;
};

/// A synthesised stereo clip.
struct DrumLoop {
    double sampleRate = 0.0; ///< Hz
    std::vector<float> left;
    std::vector<float> right;  ///< as long as left
    std::vector<DrumHit> hits; ///< in time order
};

/// Tempo of the demo loop, beats per minute.
constexpr double kDrumLoopTempo = 110.0;
/// Length of the demo loop in bars of four beats, plus one beat of decay at the end.
constexpr int kDrumLoopBars = 2;

/// Synthesises the demo drum loop at `sampleRate` Hz (8000 to 384000): two bars of
/// kick on beats one and three, snare on two and four and closed hi-hats on every
/// eighth note, followed by one beat for the last hits to ring out. The kick is a sine
/// sweeping down from 150 to 50 Hz, the snare a tone with a noise burst, the hi-hat
/// high-passed noise; the hi-hats sit a little to the right. The noise comes from a
/// fixed seed, so every call gives the same samples; the peak is -3 dBFS. Pure.
DrumLoop synthesiseDrumLoop(double sampleRate);

} // namespace edgeform_tool
