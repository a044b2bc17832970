/*
 * Moves clips between planar float channels in memory and the interleaved frames libsndfile reads
 * and writes, and synthesises tones to feed them. All lengths come from the first channel through
 * frames(), so channels of a written clip must be equally long. Failures come back as false or as
 * a clip without channels, not as exceptions.
 */
#include "AudioFiles.h"

#include <sndfile.h>

#include <cmath>

namespace tool_test {

bool writeClip(const std::string& path, const Clip& clip, int format)
{
    SF_INFO info{};
    info.samplerate = clip.sampleRate;
    info.channels = static_cast<int>(clip.channels.size());
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    // Sample i of channel c goes to i * channels + c: in stereo, frame 3 fills elements 6 and 7.
    std::vector<float> interleaved(clip.frames() * clip.channels.size());
    for (std::size_t i = 0; i < clip.frames(); ++i)
        for (std::size_t c = 0; c < clip.channels.size(); ++c)
            interleaved[i * clip.channels.size() + c] = clip.channels[c][i];
    const bool ok = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(clip.frames())) ==
                    static_cast<sf_count_t>(clip.frames());
    // Closing comes first in the test, so the handle is released even after a short write.
    return sf_close(file) == 0 && ok;
}

Clip readClip(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Clip clip;
    if (file == nullptr)
        return clip;
    clip.sampleRate = info.samplerate;
    clip.format = info.format;
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t frames = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    // Sized by the frames actually read, so a file shorter than its header claims gives a shorter
    // clip, not a padded one.
    clip.channels.assign(static_cast<std::size_t>(info.channels), std::vector<float>(static_cast<std::size_t>(frames)));
    for (sf_count_t i = 0; i < frames; ++i)
        for (int c = 0; c < info.channels; ++c)
            clip.channels[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                interleaved[static_cast<std::size_t>(i * info.channels + c)];
    return clip;
}

Clip toneBurst(int channelCount, double seconds, double frequency, double amplitude, double silence)
{
    Clip clip;
    // Both parts are rounded to whole frames: 0.05 s at 48000 Hz is 2400.
    const auto lead = static_cast<std::size_t>(std::lround(silence * clip.sampleRate));
    const auto length = static_cast<std::size_t>(std::lround(seconds * clip.sampleRate));
    clip.channels.assign(static_cast<std::size_t>(channelCount), std::vector<float>(lead + length, 0.0f));
    for (std::size_t i = 0; i < length; ++i) {
        const double phase = 2.0 * 3.141592653589793 * frequency * static_cast<double>(i) / clip.sampleRate;
        for (int c = 0; c < channelCount; ++c)
            clip.channels[static_cast<std::size_t>(c)][lead + i] =
                static_cast<float>(amplitude * (c == 0 ? 1.0 : 0.5) * std::sin(phase));
    }
    return clip;
}

} // namespace tool_test
