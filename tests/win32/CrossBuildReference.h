#pragma once
// One fixed run of the effect whose results must not depend on the system or the
// compiler: the audio it makes of a fixed input, and the state bytes it saves. The
// Linux and the Windows builds each write these once (edgeform_cross_build_writer); the
// files kept in tests/fixtures/cross-build are compared against every build.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class CEdgeformEffect;

namespace cross_build {

using Bytes = std::vector<uint8_t>;

/// Frames of the reference block, at 48 kHz.
constexpr int32_t kFrames = 2048;

/// The normalised setting stored in program `program` (0..15): multiples of 1/16, so
/// they survive every conversion exactly.
std::vector<float> programSetting(int32_t program);

/// The current program after applyReferenceState; its setting drives the reference
/// block: In on, Ratio +1 (attacks boosted), Threshold -40 dB, some overdrive.
constexpr int32_t kCurrentProgram = 3;

/// Gives program p the name "Cross p" and programSetting(p), selects kCurrentProgram
/// and turns dither on. The effect must be open.
void applyReferenceState(CEdgeformEffect& effect);

/// The reference block: applyReferenceState on a fresh effect at 48 kHz, then the fixed
/// stereo input processed in blocks of kBlock frames. Answers the output interleaved
/// (left, right, left, ...).
std::vector<float> renderReferenceBlock();

/// Frames per processing call of the reference run.
constexpr int32_t kBlock = 256;

/// The fixed input of one channel (0 left, 1 right), kFrames samples: two noisy attacks
/// made with integer arithmetic only, the same bit for bit on every system.
std::vector<float> referenceInput(int32_t channel);

/// The program chunk / bank chunk as the effect hands them to a host.
Bytes programChunk(CEdgeformEffect& effect);
Bytes bankChunk(CEdgeformEffect& effect);

/// File names inside the folder of one build's results ("linux", "win32", "win64"). The
/// preset file's name is the same for every build, since it becomes the program name.
constexpr const char* kBlockFile = "block.f32";
constexpr const char* kProgramFile = "program.chunk";
constexpr const char* kBankFile = "bank.chunk";
constexpr const char* kPresetFile = "Cross.kpt";

/// Whole-file read and write; a missing file reads as no bytes.
Bytes readBytes(const std::filesystem::path& path);
bool writeBytes(const std::filesystem::path& path, const Bytes& bytes);

/// Samples to and from little-endian IEEE single-precision bytes.
Bytes samplesToBytes(const std::vector<float>& samples);
std::vector<float> samplesFromBytes(const Bytes& bytes);

} // namespace cross_build
