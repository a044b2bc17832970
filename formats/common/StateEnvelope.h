#pragma once
// The bytes a plug-in format stores for a host's project: the effect's bank chunk behind
// a small versioned header, the same in every format that stores opaque state.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace formats {

/// Header layout, all words little-endian: magic "EdgS", format version, the current
/// program's number (a bank holds every program, but not which one is playing), payload
/// size in bytes, CRC-32 (IEEE) of the program word and the payload; the payload follows.
constexpr uint32_t kStateMagic = 0x53676445u;  // "EdgS" as read little-endian
constexpr uint32_t kStateFormatVersion = 1;
constexpr size_t kStateHeaderSize = 20;
/// No state of this format comes near this size; a larger one is refused unread.
constexpr size_t kMaxStatePayload = 1u << 20;

/// CRC-32 (IEEE 802.3, reflected, as zlib computes it) of `size` bytes, continuing from the
/// checksum `previous` of the bytes before them (0 to start). [any thread]
uint32_t stateChecksum(const uint8_t* data, size_t size, uint32_t previous = 0);

/// The envelope around `size` payload bytes and the current program's number. [main thread]
std::vector<uint8_t> wrapState(const uint8_t* payload, size_t size, uint32_t program);

/// Why an envelope was refused.
enum class StateCheck : uint8_t {
    kOk,
    kTooShort,      ///< shorter than the header, or than the payload size it gives
    kNotOurs,       ///< the magic word does not match
    kNewerFormat,   ///< written by a later format version than this one reads
    kBadSize,       ///< payload size 0, too large, or trailing bytes after the payload
    kBadChecksum,   ///< the payload's bytes changed since it was written
};

/// What an envelope holds.
struct StateContents {
    const uint8_t* payload = nullptr;  ///< inside the envelope's bytes
    size_t payloadSize = 0;
    uint32_t program = 0;
};

/// The size of the whole envelope whose first kStateHeaderSize bytes are `header`, as the
/// header gives it: for a reader of a stream that may go on past the envelope. 0 when the
/// header is not one this version reads (unwrapState says why). [any thread]
size_t stateEnvelopeSize(const uint8_t* header, size_t size);

/// Checks an envelope; on kOk, *contents (when given) says what it holds. [any thread]
StateCheck unwrapState(const uint8_t* data, size_t size, StateContents* contents);

}  // namespace formats
