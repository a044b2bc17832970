#pragma once

#include <cstdint>
#include <string>

#include <sndfile.h>

namespace edgeform_tool {

/// An audio file opened for reading through libsndfile (WAV, AIFF, FLAC, Ogg and the
/// other formats it reads). Samples come as interleaved floats, full scale +-1.
/// Closed on destruction. Not thread-safe.
class SoundFileReader {
public:
    /// Opens `path`. Throws ToolError naming the file when it is missing, a folder,
    /// unreadable or not an audio file libsndfile knows.
    explicit SoundFileReader(const std::string& path);
    ~SoundFileReader();
    SoundFileReader(const SoundFileReader&) = delete;
    SoundFileReader& operator=(const SoundFileReader&) = delete;

    int channels() const { return info.channels; }
    double sampleRate() const { return static_cast<double>(info.samplerate); }
    /// Frames per channel the decoder expects to read.
    int64_t frames() const { return static_cast<int64_t>(info.frames); }
    /// Frames per channel the file's header promises: frames(), or more when the header
    /// of a WAV or AIFF file states a length that runs past the file's end (the decoder
    /// trims its count to what is there).
    int64_t promisedFrames() const { return promised; }
    /// libsndfile's format code (container | sample format | byte order).
    int format() const { return info.format; }

    /// Reads up to `maxFrames` frames into `interleaved` (maxFrames * channels()
    /// floats); answers the frames read, 0 at the end. Throws ToolError on a read
    /// error.
    int64_t read(float* interleaved, int64_t maxFrames);

private:
    std::string path;
    SF_INFO info{};
    SNDFILE* file = nullptr;
    int64_t promised = 0;
};

} // namespace edgeform_tool
