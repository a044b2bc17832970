#include "tools/edgeform/SoundFileWriter.h"

#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {

int outputFormatFor(int inputFormat, OutputFormat choice)
{
    if (choice == OutputFormat::SameAsInput)
        return inputFormat;
    SF_INFO probe{};
    probe.channels = 1;
    probe.samplerate = 48000;
    probe.format = (inputFormat & SF_FORMAT_TYPEMASK) | SF_FORMAT_FLOAT;
    return sf_format_check(&probe) != 0 ? probe.format : (SF_FORMAT_WAV | SF_FORMAT_FLOAT);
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
