/*
 * Puts a state's bytes behind a fixed 20-byte header and checks them on the way back. The writer
 * fills in the header words, copies the payload and stores the checksum last. unwrapState tests
 * magic, version, length and checksum in that order, so each test can rely on the ones before it.
 * Both directions run the same checksum over the program word and then the payload.
 */
#include "formats/common/StateEnvelope.h"

#include <array>

namespace formats {
namespace {

// Each entry is one byte's remainder after eight shifts, computed at compile time: 128 reaches 1
// after seven shifts, and the eighth gives 0xEDB88320.
constexpr std::array<uint32_t, 256> makeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

// Shifting fixes the byte order whatever the machine's own: 20 is stored as 14 00 00 00.
void putWord(uint8_t* destination, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        destination[i] = static_cast<uint8_t>(word >> (8 * i));
}

uint32_t getWord(const uint8_t* source)
{
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
        word |= static_cast<uint32_t>(source[i]) << (8 * i);
    return word;
}

}  // namespace

uint32_t stateChecksum(const uint8_t* data, size_t size, uint32_t previous)
{
    // Undoes the final inversion of the call before, so a checksum taken in two pieces equals that
    // of the joined bytes.
    uint32_t c = previous ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = kCrcTable[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<uint8_t> wrapState(const uint8_t* payload, size_t size, uint32_t program)
{
    std::vector<uint8_t> bytes(kStateHeaderSize + size);
    putWord(bytes.data(), kStateMagic);
    putWord(bytes.data() + 4, kStateFormatVersion);
    putWord(bytes.data() + 8, program);
    putWord(bytes.data() + 12, static_cast<uint32_t>(size));
    for (size_t i = 0; i < size; ++i)
        bytes[kStateHeaderSize + i] = payload[i];
    putWord(bytes.data() + 16, stateChecksum(payload, size, stateChecksum(bytes.data() + 8, 4)));
    return bytes;
}

size_t stateEnvelopeSize(const uint8_t* header, size_t size)
{
    if (header == nullptr || size < kStateHeaderSize || getWord(header) != kStateMagic)
        return 0;
    const uint32_t version = getWord(header + 4);
    const size_t length = getWord(header + 12);
    if (version == 0 || version > kStateFormatVersion || length == 0 || length > kMaxStatePayload)
        return 0;
    return kStateHeaderSize + length;
}

StateCheck unwrapState(const uint8_t* data, size_t size, StateContents* contents)
{
    if (data == nullptr || size < kStateHeaderSize)
        return StateCheck::kTooShort;
    if (getWord(data) != kStateMagic)
        return StateCheck::kNotOurs;
    // A later format may change everything after the version word, so it is not read on.
    const uint32_t version = getWord(data + 4);
    if (version == 0)
        return StateCheck::kNotOurs;
    if (version > kStateFormatVersion)
        return StateCheck::kNewerFormat;
    const size_t length = getWord(data + 12);
    if (length == 0 || length > kMaxStatePayload)
        return StateCheck::kBadSize;
    // size is at least kStateHeaderSize here, so the subtraction cannot wrap.
    if (size - kStateHeaderSize < length)
        return StateCheck::kTooShort;
    if (size - kStateHeaderSize > length)
        return StateCheck::kBadSize;
    if (stateChecksum(data + kStateHeaderSize, length, stateChecksum(data + 8, 4)) != getWord(data + 16))
        return StateCheck::kBadChecksum;
    // A refused envelope leaves *contents untouched. The payload is not copied, so it is valid
    // only while the caller's data is.
    if (contents != nullptr) {
        contents->payload = data + kStateHeaderSize;
        contents->payloadSize = length;
        contents->program = getWord(data + 8);
    }
    return StateCheck::kOk;
}

}  // namespace formats
