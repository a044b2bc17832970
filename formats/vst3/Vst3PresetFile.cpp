/*
 * Builds a preset file in one buffer, sized up front: a fixed header, the state, then a one-entry
 * chunk list whose position follows from the state's size.
 */
#include "formats/vst3/Vst3PresetFile.h"

#include <cstdio>
#include <cstring>

namespace formats::vst3 {
namespace {

constexpr size_t kHeaderSize = 48;
constexpr size_t kListSize = 4 + 4 + 20;

void putInteger(uint8_t* destination, uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        destination[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

std::vector<uint8_t> presetFileBytes(const uint32_t classWords[4], const uint8_t* state, size_t size)
{
    std::vector<uint8_t> bytes(kHeaderSize + size + kListSize);
    uint8_t* out = bytes.data();
    std::memcpy(out, "VST3", 4);
    putInteger(out + 4, 1, 4);
    // The 33rd byte holds snprintf's terminator; only the 32 digits are copied, since byte 40
    // already belongs to the list offset.
    char id[33] = {};
    std::snprintf(id, sizeof(id), "%08X%08X%08X%08X", static_cast<unsigned>(classWords[0]),
                  static_cast<unsigned>(classWords[1]), static_cast<unsigned>(classWords[2]),
                  static_cast<unsigned>(classWords[3]));
    std::memcpy(out + 8, id, 32);
    // With 100 bytes of state the list starts at 48 + 100 = 148, and the file is 176 bytes long.
    putInteger(out + 40, kHeaderSize + size, 8);
    // An empty state may come with a null pointer, which memcpy must not be given.
    if (size > 0)
        std::memcpy(out + kHeaderSize, state, size);
    uint8_t* list = out + kHeaderSize + size;
    std::memcpy(list, "List", 4);
    putInteger(list + 4, 1, 4);
    std::memcpy(list + 8, "Comp", 4);
    putInteger(list + 12, kHeaderSize, 8);
    putInteger(list + 20, size, 8);
    return bytes;
}

} // namespace formats::vst3
