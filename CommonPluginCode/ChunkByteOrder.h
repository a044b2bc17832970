#pragma once
// Byte order of saved state: every 32-bit word is big-endian on the wire, text fields
// keep their byte order. Independent of the machine the code runs on.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace corvel {

/// Host-order word to its big-endian byte image (the value whose bytes in memory are big-endian).
inline uint32_t toWire32(uint32_t value)
{
    uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                        static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    uint32_t wire;
    std::memcpy(&wire, bytes, sizeof(wire));
    return wire;
}

/// Inverse of toWire32.
inline uint32_t fromWire32(uint32_t wire)
{
    uint8_t bytes[4];
    std::memcpy(bytes, &wire, sizeof(bytes));
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

/// Converts every complete 32-bit word of the bytes in place; trailing bytes stay.
inline void wordsToWire(uint8_t* bytes, size_t size)
{
    for (size_t offset = 0; offset + 4 <= size; offset += 4) {
        uint32_t word;
        std::memcpy(&word, bytes + offset, 4);
        word = toWire32(word);
        std::memcpy(bytes + offset, &word, 4);
    }
}

inline void wordsFromWire(uint8_t* bytes, size_t size)
{
    for (size_t offset = 0; offset + 4 <= size; offset += 4) {
        uint32_t word;
        std::memcpy(&word, bytes + offset, 4);
        word = fromWire32(word);
        std::memcpy(bytes + offset, &word, 4);
    }
}

/// Undoes a word conversion over a text field (size a multiple of 4), so the text reads
/// in byte order again. Swapping is its own inverse, so this serves both directions.
inline void nameFromWire(uint8_t* field, size_t size)
{
    wordsFromWire(field, size);
}

/// Reads / writes a host-order 32-bit word at a byte offset.
inline uint32_t readWord(const uint8_t* bytes, size_t offset)
{
    uint32_t word;
    std::memcpy(&word, bytes + offset, 4);
    return word;
}

inline void writeWord(uint8_t* bytes, size_t offset, uint32_t word)
{
    std::memcpy(bytes + offset, &word, 4);
}

}  // namespace corvel
