/*
 * Packs an effect's chunk behind a small checked header and, on the way back, refuses any bytes
 * that do not fit that header exactly. Both public wrap functions go through one private writer,
 * which lays down the words and the payload and adds the checksum last. Reading works in the
 * opposite direction: the version picks the header size, the lengths are compared, and only then
 * is the checksum taken over the payload. Writer and reader share one checksum helper, so a change
 * to what it covers changes both sides at once. No state is kept between calls.
 */
#include "formats/common/StateEnvelope.h"

#include <array>

namespace formats {
namespace {

// Entry n is what eight shift-and-xor steps make of the byte n. For n = 128, seven plain shifts
// leave 1, and the eighth xors in the polynomial, giving 0xEDB88320.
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

// The lowest byte goes first whatever the machine's own byte order: 0x53676445 is stored as 45 64
// 67 53.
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

constexpr uint32_t kKindMask = 0xFFu;
constexpr uint32_t kBypassBit = 1u << 8;

// Any version but 1 gets the longer header, so readers must refuse 0 and unknown versions before
// asking.
size_t headerSizeOf(uint32_t version)
{
    return version == 1 ? kStateHeaderSize : kStateHeaderSizeV2;
}

/// The checksum a header of `version` carries for its payload.
uint32_t envelopeChecksum(const uint8_t* data, uint32_t version, const uint8_t* payload, size_t size)
{
    // The magic, version and size words are not summed; the readers check those directly.
    uint32_t crc = stateChecksum(data + 8, 4);
    if (version >= 2)
        crc = stateChecksum(data + 20, 4, crc);
    return stateChecksum(payload, size, crc);
}

std::vector<uint8_t> wrap(uint32_t version, uint32_t contents, const uint8_t* payload, size_t size, uint32_t program)
{
    const size_t header = headerSizeOf(version);
    std::vector<uint8_t> bytes(header + size);
    putWord(bytes.data(), kStateMagic);
    putWord(bytes.data() + 4, version);
    putWord(bytes.data() + 8, program);
    putWord(bytes.data() + 12, static_cast<uint32_t>(size));
    if (version >= 2)
        putWord(bytes.data() + 20, contents);
    for (size_t i = 0; i < size; ++i)
        bytes[header + i] = payload[i];
    // Comes last because the checksum reads the program and contents words back from the buffer.
    putWord(bytes.data() + 16, envelopeChecksum(bytes.data(), version, bytes.data() + header, size));
    return bytes;
}

}  // namespace

uint32_t stateChecksum(const uint8_t* data, size_t size, uint32_t previous)
{
    // Undoes the final inversion of the previous call, so a sum taken in pieces equals one taken
    // in a single run. With size 0 the result is `previous` itself.
    uint32_t c = previous ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = kCrcTable[(c ^ data[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<uint8_t> wrapState(const uint8_t* payload, size_t size, uint32_t program, bool bypassed)
{
    // Without a bypass to carry, the bytes stay those every earlier build reads.
    if (!bypassed)
        return wrap(1, 0, payload, size, program);
    return wrap(2, static_cast<uint32_t>(StateKind::kBank) | kBypassBit, payload, size, program);
}

std::vector<uint8_t> wrapProgramState(const uint8_t* payload, size_t size)
{
    return wrap(2, static_cast<uint32_t>(StateKind::kProgram), payload, size, 0);
}

size_t stateEnvelopeSize(const uint8_t* header, size_t size)
{
    if (header == nullptr || size < kStateHeaderSize || getWord(header) != kStateMagic)
        return 0;
    const uint32_t version = getWord(header + 4);
    const size_t length = getWord(header + 12);
    if (version == 0 || version > kStateFormatVersion || length == 0 || length > kMaxStatePayload)
        return 0;
    // The length is at most 1 MiB here, so the sum cannot overflow; version 2 with 1000 payload
    // bytes gives 1024.
    return headerSizeOf(version) + length;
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
    const size_t header = headerSizeOf(version);
    // A version 2 envelope of 20 to 23 bytes passes the first length check and is stopped here.
    if (size < header)
        return StateCheck::kTooShort;
    const size_t length = getWord(data + 12);
    if (length == 0 || length > kMaxStatePayload)
        return StateCheck::kBadSize;
    // The subtraction cannot wrap, since size is at least the header by now.
    if (size - header < length)
        return StateCheck::kTooShort;
    if (size - header > length)
        return StateCheck::kBadSize;
    // Must follow the length checks, which keep the checksum inside the caller's bytes.
    if (envelopeChecksum(data, version, data + header, length) != getWord(data + 16))
        return StateCheck::kBadChecksum;
    // Version 1 has no contents word; 0 stands for a bank without bypass.
    const uint32_t word = version >= 2 ? getWord(data + 20) : 0u;
    const uint32_t kind = word & kKindMask;
    // The checksum held, so a kind or bit unknown here was meant by a later writer.
    if (kind > static_cast<uint32_t>(StateKind::kProgram) || (word & ~(kKindMask | kBypassBit)) != 0 ||
        (kind == static_cast<uint32_t>(StateKind::kProgram) && (word & kBypassBit) != 0))
        return StateCheck::kNewerFormat;
    // The payload pointer refers to the caller's bytes and is good only as long as they are.
    if (contents != nullptr) {
        contents->payload = data + header;
        contents->payloadSize = length;
        contents->program = getWord(data + 8);
        contents->kind = static_cast<StateKind>(kind);
        contents->bypassed = (word & kBypassBit) != 0;
    }
    return StateCheck::kOk;
}

}  // namespace formats
