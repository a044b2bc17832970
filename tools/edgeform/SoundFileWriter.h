#pragma once

#include <cstdint>
#include <string>

#include <sndfile.h>

#include "tools/edgeform/ToolOptions.h"

namespace edgeform_tool {

/// libsndfile's format code for the output `outputPath` of a file read in `inputFormat`.
/// The container follows the output's extension when it names one (.wav, .aif/.aiff,
/// .flac, .ogg, .opus, .mp3), else the input's. The input's sample format is kept where
/// that container holds it (float input to FLAC becomes 24-bit); an MP3 input, whose
/// samples are the codec's, gives float in WAV and AIFF and 24-bit in FLAC. .ogg is Ogg
/// Vorbis, .opus Ogg Opus, .mp3 MPEG Layer III: an extension this libsndfile cannot
/// write is refused with ToolError, never written as another container. With
/// OutputFormat::Float32 the samples are 32-bit float; an input container without float
/// gives WAV, and a named container without float is refused with ToolError.
int outputFormatFor(int inputFormat, OutputFormat choice, const std::string& outputPath);

/// Throws ToolError, naming `outputPath`, when `format` cannot be written with this many
/// channels at this rate: Opus at a rate other than 8, 12, 16, 24 and 48 kHz, or what
/// libsndfile's format check refuses.
void checkOutputFormat(int format, int channels, int sampleRate, const std::string& outputPath);

/// An audio file written through libsndfile from interleaved floats. Integer sample
/// formats clip at full scale instead of wrapping around. The file is complete only
/// after close(). Not thread-safe.
class SoundFileWriter {
public:
    /// Writes through `descriptor`, an empty file open for writing that stays open (its
    /// owner closes it). `displayName` names the file in error texts. Throws ToolError
    /// when libsndfile cannot write this format, channel count and rate (checkOutputFormat).
    /// MP3 is written at a constant 320 kbit/s (MPEG-2's highest, 160, below 32 kHz).
    SoundFileWriter(int descriptor, const std::string& displayName, int format, int channels, int sampleRate);
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    /// Appends `frames` interleaved frames. Throws ToolError when not all were written.
    void write(const float* interleaved, int64_t frames);

    /// Finishes the file (headers, encoder flush). Throws ToolError on failure.
    void close();

private:
    std::string displayName;
    SNDFILE* file = nullptr;
};

} // namespace edgeform_tool
