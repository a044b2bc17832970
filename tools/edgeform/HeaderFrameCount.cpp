/*
 * Identifies the container from its first 12 bytes, then steps from chunk to chunk until the frame
 * count is known. The container decides the byte order and which chunks matter. Any failed read
 * ends the walk with -1, which is also how a file without the wanted chunks ends.
 */
#include "tools/edgeform/HeaderFrameCount.h"

#include <cstring>

namespace edgeform_tool {
namespace {

constexpr uint32_t kStreamedLength = 0xFFFFFFFFu;
// Offsets inside the chunks' data: the WAV format chunk's block align, the AIFF common
// chunk's frame count (after the 16-bit channel count).
constexpr std::streamoff kBlockAlignOffset = 12;
constexpr std::streamoff kFramesOffset = 2;

enum class ByteOrder { Little, Big };

// Builds the value by shifting single bytes, so the host's own byte order plays no part: 44 AC
// read as Little gives 0xAC44. `bytes` must be 1 to 4, the size of `raw`.
bool readWord(std::istream& file, ByteOrder order, uint32_t& word, int bytes = 4)
{
    unsigned char raw[4] = {};
    if (!file.read(reinterpret_cast<char*>(raw), bytes))
        return false;
    word = 0;
    for (int i = 0; i < bytes; ++i) {
        const int shift = order == ByteOrder::Little ? 8 * i : 8 * (bytes - 1 - i);
        word |= static_cast<uint32_t>(raw[i]) << shift;
    }
    return true;
}

bool readTag(std::istream& file, char (&tag)[4])
{
    return static_cast<bool>(file.read(tag, 4));
}

bool is(const char (&tag)[4], const char* name)
{
    return std::memcmp(tag, name, 4) == 0;
}

/// Walks the chunks after the 12-byte container header; chunks are padded to even sizes.
int64_t walkChunks(std::istream& file, bool wav)
{
    const ByteOrder order = wav ? ByteOrder::Little : ByteOrder::Big;
    uint32_t blockAlign = 0;
    int64_t dataBytes = -1;
    for (;;) {
        char tag[4];
        uint32_t size = 0;
        if (!readTag(file, tag) || !readWord(file, order, size))
            return -1;
        const std::streamoff start = file.tellg();
        if (wav && is(tag, "fmt ")) {
            file.seekg(start + kBlockAlignOffset);
            if (!readWord(file, order, blockAlign, 2))
                return -1;
        } else if (wav && is(tag, "data")) {
            if (size == 0 || size == kStreamedLength)
                return -1;
            dataBytes = size;
        } else if (!wav && is(tag, "COMM")) {
            uint32_t frames = 0;
            file.seekg(start + kFramesOffset);
            return readWord(file, order, frames) ? static_cast<int64_t>(frames) : -1;
        }
        // Both values are needed and either chunk may come first, so the test runs after each
        // chunk. 400 data bytes with a block align of 4 give 100 frames.
        if (wav && blockAlign > 0 && dataBytes >= 0)
            return dataBytes / blockAlign;
        // Seeks from the chunk's start, because a branch above may have moved the position. An odd
        // size skips one pad byte: size 5 moves on by 6.
        file.seekg(start + static_cast<std::streamoff>(size) + (size & 1u));
    }
}

} // namespace

int64_t framesPromisedByHeader(std::istream& file)
{
    char container[4];
    uint32_t size = 0;
    char type[4];
    if (!readTag(file, container) || !readWord(file, ByteOrder::Little, size) || !readTag(file, type))
        return -1;
    if (is(container, "RIFF") && is(type, "WAVE"))
        return walkChunks(file, true);
    if (is(container, "FORM") && (is(type, "AIFF") || is(type, "AIFC")))
        return walkChunks(file, false);
    return -1;
}

} // namespace edgeform_tool
