/*
 * Moves program state between preset files and the module, with the module's program chunk as the
 * common form. loadPresetFile compares a file's identifier and version with the chunk the instance
 * gives now, then hands the file's bytes over unchanged. enableDither fetches the chunk, edits it,
 * gives it back and asks ditherEnabled to confirm.
 */
#include "tools/edgeform/ProgramState.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {
namespace {

// A program chunk on the wire: identifier and format version as big-endian words, then
// a 256-byte extension area whose first eight bytes are the dither record
// FD EC DB CA 00 00 <dither off> 01, then the program's name and values.
constexpr std::size_t kVersionOffset = 4;
constexpr std::size_t kDitherRecordOffset = 8;
constexpr uint8_t kDitherRecord[8] = {0xFD, 0xEC, 0xDB, 0xCA, 0x00, 0x00, 0x01, 0x01};
constexpr std::size_t kDitherOffFlag = 6;
// 8 + 8 = 16 bytes: a chunk this long holds the whole dither record, so its bytes can be indexed.
constexpr std::size_t kSmallestChunk = kDitherRecordOffset + sizeof(kDitherRecord);

// The caller must make sure that four bytes exist from `offset` on; nothing is checked here. Bytes
// 00 00 01 02 give 258.
uint32_t bigEndianWord(const std::vector<uint8_t>& bytes, std::size_t offset)
{
    return (static_cast<uint32_t>(bytes[offset]) << 24) | (static_cast<uint32_t>(bytes[offset + 1]) << 16) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 8) | static_cast<uint32_t>(bytes[offset + 3]);
}

bool hasDitherRecord(const std::vector<uint8_t>& chunk)
{
    if (chunk.size() < kSmallestChunk)
        return false;
    // Only the four marker bytes are compared: the flag at index 6 differs between on and off, so
    // matching the whole record would miss one of the two states.
    for (std::size_t i = 0; i < 4; ++i) {
        if (chunk[kDitherRecordOffset + i] != kDitherRecord[i])
            return false;
    }
    return true;
}

std::vector<uint8_t> readWholeFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        throw ToolError("preset file " + path + " does not exist");
    if (std::filesystem::is_directory(path, error))
        throw ToolError("preset " + path + " is a folder, not a preset file");
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        throw ToolError("cannot open preset file " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad())
        throw ToolError("cannot read preset file " + path);
    return bytes;
}

} // namespace

void loadPresetFile(EffectInstance& instance, const std::string& path)
{
    const std::vector<uint8_t> bytes = readWholeFile(path);
    if (bytes.empty())
        throw ToolError("preset file " + path + " is empty");
    const std::vector<uint8_t> current = instance.programChunk();
    // Without two whole words from the module there is nothing to compare with, so
    // loadProgramChunk alone decides.
    if (current.size() >= kVersionOffset + 4) {
        // The module would refuse a foreign identifier anyway; checked first so that
        // such a file is not mistaken for a newer version of ours.
        if (bytes.size() < kVersionOffset + 4 || bigEndianWord(bytes, 0) != bigEndianWord(current, 0))
            throw ToolError("preset file " + path + " is not a preset of this plug-in (wrong identifier)");
        const uint32_t fileVersion = bigEndianWord(bytes, kVersionOffset);
        const uint32_t moduleVersion = bigEndianWord(current, kVersionOffset);
        if (fileVersion > moduleVersion)
            throw ToolError("preset file " + path + " was made by a newer version of the plug-in (format " +
                            std::to_string(fileVersion) + ", this module reads " + std::to_string(moduleVersion) + ")");
    }
    if (!instance.loadProgramChunk(bytes))
        throw ToolError("preset file " + path + " is not a preset of this plug-in (the module refused it)");
}

void enableDither(EffectInstance& instance)
{
    std::vector<uint8_t> chunk = instance.programChunk();
    if (chunk.size() < kSmallestChunk)
        throw ToolError("the plug-in module gave no program state to switch dither on");
    // Writing the whole record gives the marker to a chunk that had none. The template carries the
    // off value 1, so the flag must be cleared after this loop.
    for (std::size_t i = 0; i < sizeof(kDitherRecord); ++i)
        chunk[kDitherRecordOffset + i] = kDitherRecord[i];
    chunk[kDitherRecordOffset + kDitherOffFlag] = 0;
    // ditherEnabled fetches the chunk afresh, so a module that accepts the chunk but drops the
    // flag is caught too.
    if (!instance.loadProgramChunk(chunk) || !ditherEnabled(instance))
        throw ToolError("the plug-in module did not take the dither setting");
}

bool ditherEnabled(const EffectInstance& instance)
{
    const std::vector<uint8_t> chunk = instance.programChunk();
    // The record test must come first: it proves the chunk is long enough for the flag at offset
    // 14.
    return hasDitherRecord(chunk) && chunk[kDitherRecordOffset + kDitherOffFlag] == 0;
}

} // namespace edgeform_tool
