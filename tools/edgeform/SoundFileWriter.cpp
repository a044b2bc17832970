#include "tools/edgeform/SoundFileWriter.h"

#include <cctype>

#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {

namespace {

/// The only rates an Opus stream has; libsndfile's format check does not look at the rate.
constexpr int kOpusRates[] = {8000, 12000, 16000, 24000, 48000};

bool writable(int format)
{
    SF_INFO probe{};
    probe.channels = 1;
    probe.samplerate = 48000;
    probe.format = format;
    return sf_format_check(&probe) != 0;
}

/// Containers whose samples are a lossy codec's: the codec is no sample format another
/// container could take, and in these the output's extension names the codec.
bool isCodecContainer(int container)
{
    return container == SF_FORMAT_OGG || container == SF_FORMAT_MPEG;
}

/// The container an output file name asks for by its extension (case ignored), with the
/// sample format it gets when the input's does not fit; 0 for an unknown extension.
struct NamedContainer {
    int container = 0;
    int fallbackSamples = 0;
    const char* name = "";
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
        return {SF_FORMAT_WAV, SF_FORMAT_PCM_24, "WAV"};
    if (extension == "aif" || extension == "aiff")
        return {SF_FORMAT_AIFF, SF_FORMAT_PCM_24, "AIFF"};
    if (extension == "flac")
        return {SF_FORMAT_FLAC, SF_FORMAT_PCM_24, "FLAC"};
    if (extension == "ogg")
        return {SF_FORMAT_OGG, SF_FORMAT_VORBIS, "Ogg Vorbis"};
    if (extension == "opus")
        return {SF_FORMAT_OGG, SF_FORMAT_OPUS, "Ogg Opus"};
    if (extension == "mp3")
        return {SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III, "MP3"};
    return {};
}

/// "44.1 kHz", "48 kHz".
std::string kilohertz(int rate)
{
    std::string text = std::to_string(rate / 1000);
    if (rate % 1000 != 0) {
        std::string fraction = std::to_string(rate % 1000);
        fraction = std::string(3 - fraction.size(), '0') + fraction;
        while (fraction.back() == '0')
            fraction.pop_back();
        text += "." + fraction;
    }
    return text + " kHz";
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
    // For Ogg and MP3 the extension names the codec too (.ogg Vorbis, .opus Opus). A
    // known extension never gets another container's bytes.
    if (isCodecContainer(named.container)) {
        if (!writable(named.container | named.fallbackSamples))
            throw ToolError("cannot write " + outputPath + ": this libsndfile does not write " + named.name);
        return named.container | named.fallbackSamples;
    }
    if (container == inputContainer)
        return inputFormat;
    // A lossy input decodes to float: float where the container holds it, else 24 bits.
    if (inputContainer == SF_FORMAT_MPEG)
        return container | (writable(container | SF_FORMAT_FLOAT) ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24);
    // The input's sample format where the container holds it (Ogg keeps its own codec).
    if (!isCodecContainer(inputContainer) && !isCodecContainer(container) && writable(container | inputSamples))
        return container | inputSamples;
    return container | named.fallbackSamples;
}

void checkOutputFormat(int format, int channels, int sampleRate, const std::string& outputPath)
{
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS) {
        bool known = false;
        for (int rate : kOpusRates)
            known = known || rate == sampleRate;
        if (!known)
            throw ToolError("cannot write " + outputPath +
                            ": Opus takes only 8, 12, 16, 24 and 48 kHz, and the input is " + kilohertz(sampleRate));
    }
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    if (sf_format_check(&info) == 0)
        throw ToolError("cannot write " + outputPath + " in the input's format; try --format float32");
}

SoundFileWriter::SoundFileWriter(int descriptor, const std::string& displayName, int format, int channels,
                                 int sampleRate)
    : displayName(displayName)
{
    checkOutputFormat(format, channels, sampleRate, displayName);
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr)
        throw ToolError("cannot create " + displayName + ": " + sf_strerror(nullptr));
    // Integer formats: the module's output may touch full scale; clip, never wrap.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
        // MP3 at its highest constant bit rate, set before the first frame is written.
        // libsndfile answers false to the mode even when it takes it: only the level's
        // answer tells.
        int mode = SF_BITRATE_MODE_CONSTANT;
        double level = 0.0;
        sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        if (sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level) != SF_TRUE)
            throw ToolError("cannot set the bit rate of " + displayName + ": " + sf_strerror(file));
    }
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
