#include "tools/edgeform/SoundFileWriter.h"

#include <cctype>

#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {

namespace {

bool writable(int format)
{
    SF_INFO probe{};
    probe.channels = 1;
    probe.samplerate = 48000;
    probe.format = format;
    return sf_format_check(&probe) != 0;
}

/// The container an output file name asks for by its extension (case ignored), with the
/// sample format it gets when the input's does not fit; 0 for an unknown extension.
struct NamedContainer {
    int container = 0;
    int fallbackSamples = 0;
};

NamedContainer containerNamedBy(const std::string& outputPath)
{
    const std::size_t slash = outputPath.find_last_of('/');
    const std::size_t dot = outputPath.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = outputPath.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "wav")
        return {SF_FORMAT_WAV, SF_FORMAT_PCM_24};
    if (extension == "aif" || extension == "aiff")
        return {SF_FORMAT_AIFF, SF_FORMAT_PCM_24};
    if (extension == "flac")
        return {SF_FORMAT_FLAC, SF_FORMAT_PCM_24};
    if (extension == "ogg")
        return {SF_FORMAT_OGG, SF_FORMAT_VORBIS};
#ifdef SF_FORMAT_OPUS
    if (extension == "opus" && writable(SF_FORMAT_OGG | SF_FORMAT_OPUS))
        return {SF_FORMAT_OGG, SF_FORMAT_OPUS};
#endif
    return {};
}

} // namespace

int outputFormatFor(int inputFormat, OutputFormat choice, const std::string& outputPath)
{
    const int inputContainer = inputFormat & SF_FORMAT_TYPEMASK;
    const int inputSamples = inputFormat & SF_FORMAT_SUBMASK;
    const NamedContainer named = containerNamedBy(outputPath);
    const int container = named.container != 0 ? named.container : inputContainer;
    // The byte order belongs to the input's container; another container takes its own.
    const int endian = container == inputContainer ? inputFormat & SF_FORMAT_ENDMASK : 0;
    if (choice == OutputFormat::Float32) {
        if (writable(container | SF_FORMAT_FLOAT))
            return container | SF_FORMAT_FLOAT | endian;
        if (named.container != 0)
            throw ToolError("cannot write " + outputPath + " with float samples; its format has none");
        return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    }
    // For Ogg the extension names the codec too (.ogg Vorbis, .opus Opus).
    if (named.container == SF_FORMAT_OGG)
        return container | named.fallbackSamples;
    if (container == inputContainer)
        return inputFormat;
    // The input's sample format where the container holds it (Ogg keeps its own codec).
    const bool ogg = container == SF_FORMAT_OGG || inputContainer == SF_FORMAT_OGG;
    if (!ogg && writable(container | inputSamples))
        return container | inputSamples;
    return container | named.fallbackSamples;
}

SoundFileWriter::SoundFileWriter(int descriptor, const std::string& displayName, int format, int channels,
                                 int sampleRate)
    : displayName(displayName)
{
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    if (sf_format_check(&info) == 0)
        throw ToolError("cannot write " + displayName + " in the input's format; try --format float32");
    file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr)
        throw ToolError("cannot create " + displayName + ": " + sf_strerror(nullptr));
    // Integer formats: the module's output may touch full scale; clip, never wrap.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

SoundFileWriter::~SoundFileWriter()
{
    if (file != nullptr)
        sf_close(file);
}

void SoundFileWriter::write(const float* interleaved, int64_t frames)
{
    if (sf_writef_float(file, interleaved, static_cast<sf_count_t>(frames)) != frames)
        throw ToolError("cannot write " + displayName + ": " + sf_strerror(file));
}

void SoundFileWriter::close()
{
    if (file == nullptr)
        return;
    sf_write_sync(file);
    const int result = sf_close(file);
    file = nullptr;
    if (result != 0)
        throw ToolError("cannot finish " + displayName + ": " + sf_error_number(result));
}

} // namespace edgeform_tool
