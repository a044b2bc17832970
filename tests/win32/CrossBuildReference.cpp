/*
 * Runs a fixed input through a freshly opened effect in a known state, and turns samples and state
 * chunks into bytes that builds can compare. renderReferenceBlock ties the steps together:
 * applyReferenceState fills 16 programs from programSetting, then both channels of referenceInput
 * pass through in blocks. The chunk functions read the effect as it stands, so a caller wanting
 * the reference state applies it first.
 */
#include "CrossBuildReference.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "CommonPluginCode/SilentEffectHost.h"
#include "effect/CEdgeformEffect.h"
#include "effect/EdgeformParameters.h"

namespace cross_build {
namespace {

constexpr float kRate = 48000.0f;

} // namespace

// Silence, a hit at -6 dBFS from frame 200 decaying over 600 frames, a softer one at
// frame 1100: white noise over a square wave, from an integer generator.
std::vector<float> referenceInput(int32_t channel)
{
    std::vector<float> input(static_cast<size_t>(kFrames), 0.0f);
    // Unsigned arithmetic wraps modulo 2^32 by definition, so compilers agree on the sequence. The
    // channel number shifts the seed to make left and right differ, and the second hit continues
    // the first one's sequence.
    uint32_t noise = 12345u + static_cast<uint32_t>(channel);
    for (const int32_t onset : {200, 1100}) {
        const float level = onset == 200 ? 0.5f : 0.2f;
        for (int32_t i = 0; i < 600 && onset + i < kFrames; ++i) {
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits less 2^23 give -8388608 to 8388607, which a float holds exactly, so
            // white runs from -1 to just below 1.
            const float white = static_cast<float>(static_cast<int32_t>(noise >> 8) - (1 << 23)) / float(1 << 23);
            const float square = (i / 24) % 2 == 0 ? 1.0f : -1.0f;
            const float decay = static_cast<float>(600 - i) / 600.0f;
            input[static_cast<size_t>(onset + i)] = level * decay * (0.5f * white + 0.5f * square);
        }
    }
    return input;
}

std::vector<float> programSetting(int32_t program)
{
    // applyReferenceState indexes this list by parameter number without a check, so it needs a
    // value for each parameter.
    if (program == kCurrentProgram)
        return {1.0f, 0.5625f, 0.5f, 0.125f, 1.0f, 0.75f, 0.25f, 0.5f, 0.625f};
    std::vector<float> setting;
    // Modulo 17 leaves 0 to 16, so both 0 and 1 can occur: program 2, parameter 3 gives 29 % 17 =
    // 12, hence 0.75.
    for (int32_t i = 0; i < edgeform::kEdgeformParameterCount; ++i)
        setting.push_back(static_cast<float>((program * 7 + i * 5) % 17) / 16.0f);
    return setting;
}

void applyReferenceState(CEdgeformEffect& effect)
{
    for (int32_t program = 0; program < 16; ++program) {
        effect.setProgram(program);
        const std::vector<float> setting = programSetting(program);
        for (int32_t i = 0; i < edgeform::kEdgeformParameterCount; ++i)
            effect.setParameter(i, setting[static_cast<size_t>(i)]);
        std::string name = "Cross " + std::to_string(program);
        effect.setProgramName(name.c_str());
    }
    effect.setProgram(kCurrentProgram);
    effect.setDitherEnabled(true);
    // Each instance dithers from a seed of its own; both builds start from the first
    // instance's, which the committed results were rendered with.
    effect.setDitherSeed(dsp::DitherNoise::kDefaultSeed);
}

std::vector<float> renderReferenceBlock()
{
    corvel::SilentEffectHost host;
    CEdgeformEffect effect(host);
    effect.open();
    effect.setSampleRate(kRate);
    effect.setBlockSize(kBlock);
    applyReferenceState(effect);
    effect.resume();

    std::vector<float> left = referenceInput(0);
    std::vector<float> right = referenceInput(1);
    std::vector<float> outLeft(left.size());
    std::vector<float> outRight(right.size());
    // kFrames must stay a multiple of kBlock (2048 / 256 = 8 calls), since a partial last block
    // would run past the buffers.
    for (int32_t start = 0; start < kFrames; start += kBlock) {
        float* inputs[2] = {left.data() + start, right.data() + start};
        float* outputs[2] = {outLeft.data() + start, outRight.data() + start};
        effect.processReplacing(inputs, outputs, kBlock);
    }
    effect.suspend();
    effect.close();

    std::vector<float> interleaved;
    for (size_t i = 0; i < outLeft.size(); ++i) {
        interleaved.push_back(outLeft[i]);
        interleaved.push_back(outRight[i]);
    }
    return interleaved;
}

Bytes programChunk(CEdgeformEffect& effect)
{
    void* data = nullptr;
    const int32_t size = effect.getChunk(&data, true);
    // Copies the bytes out, so the result does not depend on how long the effect keeps its buffer.
    return Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

Bytes bankChunk(CEdgeformEffect& effect)
{
    void* data = nullptr;
    const int32_t size = effect.getChunk(&data, false);
    return Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

Bytes readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the test lets a failed write of buffered bytes show in the answer, as a
    // failed open does.
    return static_cast<bool>(out.flush());
}

Bytes samplesToBytes(const std::vector<float>& samples)
{
    Bytes bytes;
    for (const float sample : samples) {
        uint32_t word;
        std::memcpy(&word, &sample, 4);
        // Shifting puts the lowest byte first whatever the machine's own order: 1.0f is 0x3F800000
        // and becomes 00 00 80 3F.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    }
    return bytes;
}

std::vector<float> samplesFromBytes(const Bytes& bytes)
{
    std::vector<float> samples;
    // One to three bytes left over at the end are dropped: 10 bytes give two samples.
    for (size_t offset = 0; offset + 4 <= bytes.size(); offset += 4) {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
            word |= static_cast<uint32_t>(bytes[offset + static_cast<size_t>(i)]) << (8 * i);
        float sample;
        std::memcpy(&sample, &word, 4);
        samples.push_back(sample);
    }
    return samples;
}

} // namespace cross_build
