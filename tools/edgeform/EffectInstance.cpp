#include "tools/edgeform/EffectInstance.h"

#include <cstring>

namespace edgeform_tool {
namespace {

// Generous text buffers: hosts hand out at least 32 bytes for names and the effect
// cuts display texts to 8, but a foreign module may write more.
constexpr std::size_t kTextBufferSize = 256;

} // namespace

EffectInstance::EffectInstance(AEffect* effect, std::mutex& lifecycle) : effect(effect), lifecycle(lifecycle)
{
    const std::lock_guard<std::mutex> lock(lifecycle);
    dispatch(effOpen);
}

EffectInstance::~EffectInstance()
{
    if (resumed)
        suspend();
    const std::lock_guard<std::mutex> lock(lifecycle);
    dispatch(effClose);
}

std::string EffectInstance::parameterName(int index) const
{
    char text[kTextBufferSize] = {};
    dispatch(effGetParamName, index, 0, text);
    text[kTextBufferSize - 1] = 0;
    return text;
}

std::string EffectInstance::parameterDisplay(int index) const
{
    char display[kTextBufferSize] = {};
    char label[kTextBufferSize] = {};
    dispatch(effGetParamDisplay, index, 0, display);
    dispatch(effGetParamLabel, index, 0, label);
    display[kTextBufferSize - 1] = 0;
    label[kTextBufferSize - 1] = 0;
    std::string text = display;
    const std::size_t first = text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first);
    if (label[0] != 0)
        text += std::string(" ") + label;
    return text;
}

void EffectInstance::setSampleRate(double rate)
{
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
}

void EffectInstance::setBlockSize(int32_t frames)
{
    dispatch(effSetBlockSize, 0, frames);
}

std::vector<uint8_t> EffectInstance::programChunk() const
{
    void* data = nullptr;
    const intptr_t size = dispatch(effGetChunk, 1, 0, &data);
    if (data == nullptr || size <= 0)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

bool EffectInstance::loadProgramChunk(const std::vector<uint8_t>& chunk)
{
    if (chunk.empty())
        return false;
    // The module copies the bytes before converting them; hand it our own copy anyway,
    // a host's stored chunk is not the module's to change.
    std::vector<uint8_t> copy = chunk;
    return dispatch(effSetChunk, 1, static_cast<intptr_t>(copy.size()), copy.data()) != 0;
}

void EffectInstance::resume()
{
    dispatch(effMainsChanged, 0, 1);
    resumed = true;
}

void EffectInstance::suspend()
{
    dispatch(effMainsChanged, 0, 0);
    resumed = false;
}

} // namespace edgeform_tool
