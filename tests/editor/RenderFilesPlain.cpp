// Render files of the editor tests where no PNG library is at hand (the Windows build):
// an uncompressed PNG, which any viewer opens, written byte by byte.

#include "EditorFixture.h"

#include <fstream>
#include <string>

namespace editor_test {
namespace {

// Turns a 32-bit pixel buffer into a PNG held in one string and writes it out in a single step.
// writeImagePng strips the pixels to RGB rows, wraps them in a zlib stream without compressing,
// and passes header, data and end mark to putChunk in the order PNG demands. putChunk frames its
// data with a length and the checksum from this bitwise CRC-32, using putBigEndian for both
// numbers.
uint32_t crc32Of(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void putBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void putChunk(std::string& out, const char* type, const std::string& data)
{
    // The length counts the data alone, while the checksum also covers the four type letters.
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    putBigEndian(out, crc32Of(typed));
}

}  // namespace

bool writeImagePng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride)
{
    // Rows of filter byte 0 and RGB, in zlib "stored" blocks of at most 65535 bytes.
    std::string raw;
    for (int32_t y = 0; y < height; ++y) {
        // stride is in bytes, so the step goes through a char pointer; rows may carry padding.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(pixels) + y * stride);
        raw.push_back('\0');
        for (int32_t x = 0; x < width; ++x) {
            raw.push_back(static_cast<char>((row[x] >> 16) & 0xFF));
            raw.push_back(static_cast<char>((row[x] >> 8) & 0xFF));
            raw.push_back(static_cast<char>(row[x] & 0xFF));
        }
    }
    std::string zlib("\x78\x01", 2);
    uint32_t a = 1;
    uint32_t b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    // A stored block's length field has 16 bits, hence the split: 70000 raw bytes give blocks of
    // 65535 and 4465, with the final flag on the second. The at == 0 test still emits one final
    // block for an empty image.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t length = raw.size() - at < 65535 ? raw.size() - at : 65535;
        zlib.push_back(at + length >= raw.size() ? '\1' : '\0');
        zlib.push_back(static_cast<char>(length & 0xFF));
        zlib.push_back(static_cast<char>(length >> 8));
        zlib.push_back(static_cast<char>(~length & 0xFF));
        zlib.push_back(static_cast<char>((~length >> 8) & 0xFF));
        zlib.append(raw, at, length);
        if (raw.empty()) {
            break;
        }
    }
    putBigEndian(zlib, (b << 16) | a);

    std::string header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    std::string file("\x89PNG\r\n\x1a\n", 8);
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", zlib);
    putChunk(file, "IEND", "");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << file;
    return static_cast<bool>(out);
}

}  // namespace editor_test
