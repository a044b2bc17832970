#pragma once
// Small audio files for the end-to-end tests, written and read with libsndfile.

#include <string>
#include <vector>

namespace tool_test {

/// A clip as planar float channels.
struct Clip {
    int sampleRate = 48000;
    int format = 0;                           ///< libsndfile format code (read back)
    std::vector<std::vector<float>> channels; ///< equal lengths

    std::size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

/// Writes `clip` to `path` in libsndfile format `format`; answers false on failure.
bool writeClip(const std::string& path, const Clip& clip, int format);

/// Reads a file; an empty clip (no channels) when it cannot be read.
Clip readClip(const std::string& path);

/// A sine tone of `frequency` Hz and `amplitude`, `seconds` long, in `channelCount`
/// channels (the second channel at half the amplitude), starting after `silence`
/// seconds of silence.
Clip toneBurst(int channelCount, double seconds, double frequency, double amplitude, double silence = 0.0);

} // namespace tool_test
