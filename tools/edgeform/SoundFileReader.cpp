/*
 * Opens an audio file, settles how many frames it should hold, then hands out its samples in
 * blocks. The constructor either leaves an open handle for read() and the destructor or throws.
 */
#include "tools/edgeform/SoundFileReader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tools/edgeform/HeaderFrameCount.h"
#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {

SoundFileReader::SoundFileReader(const std::string& path) : path(path)
{
    std::error_code ignored;
    const std::filesystem::file_status status = std::filesystem::status(path, ignored);
    if (!std::filesystem::exists(status))
        throw ToolError("input file " + path + " does not exist");
    if (std::filesystem::is_directory(status))
        throw ToolError("input " + path + " is a folder, not an audio file");
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        throw ToolError("cannot read " + path + ": " + sf_strerror(nullptr));
    if (info.channels < 1 || info.samplerate <= 0) {
        // The destructor does not run when a constructor throws, so the handle must be closed
        // here.
        sf_close(file);
        file = nullptr;
        throw ToolError(path + " has no usable audio");
    }
    promised = frames();
    const int container = info.format & SF_FORMAT_TYPEMASK;
    if (container == SF_FORMAT_WAV || container == SF_FORMAT_AIFF) {
        std::ifstream header(path, std::ios::binary);
        // The larger count wins: 1000 decodable frames under a header stating 1500 give 1500,
        // while a smaller header count changes nothing.
        promised = std::max(promised, framesPromisedByHeader(header));
    }
}

SoundFileReader::~SoundFileReader()
{
    if (file != nullptr)
        sf_close(file);
}

int64_t SoundFileReader::read(float* interleaved, int64_t maxFrames)
{
    const sf_count_t count = sf_readf_float(file, interleaved, static_cast<sf_count_t>(maxFrames));
    // A short count alone may just be the end of the file; only libsndfile's error state tells a
    // failure apart.
    if (count < maxFrames && sf_error(file) != SF_ERR_NO_ERROR)
        throw ToolError("cannot read " + path + ": " + sf_strerror(file));
    return static_cast<int64_t>(count);
}

} // namespace edgeform_tool
