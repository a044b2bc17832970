#pragma once
// The bytes a plug-in format stores for a host's project, and the bytes of a one-program
// preset file: the effect's chunk behind a small versioned header, the same in every
// format that stores opaque state.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace formats {

/// Two layouts, all words little-endian.
///
/// Version 1, a bank (what every earlier build wrote, and what is still written for a
/// bank that is not bypassed, so such states stay readable by those builds):
///   0 magic "EdgS" | 4 version 1 | 8 the current program's number (a bank holds every
///   program, but not which one is playing) | 12 payload size in bytes | 16 CRC-32 (IEEE)
///   of the program word and the payload | 20 payload: the effect's bank chunk.
///
/// Version 2, the same first five words and one more:
///   0 magic | 4 version 2 | 8 program number (0 for a one-program payload) | 12 payload
///   size | 16 CRC-32 of the program word, the contents word and the payload, in that
///   order | 20 contents word | 24 payload.
///   The contents word: bits 0..7 the payload's kind (0 a bank chunk, 1 one program's
///   chunk, as a preset file holds it), bit 8 the host's bypass (banks only); other bits 0.
/// Readers of version 1 refuse version 2 as newer, so neither a bypass they would drop nor
/// a single program they would take for a bank reaches them.
constexpr uint32_t kStateMagic = 0x53676445u;  // "EdgS" as read little-endian
constexpr uint32_t kStateFormatVersion = 2;
/// The bytes a reader takes before it knows an envelope's size: version 1's whole header.
constexpr size_t kStateHeaderSize = 20;
/// The header of a version 2 envelope.
constexpr size_t kStateHeaderSizeV2 = 24;
/// No state of this format comes near this size; a larger one is refused unread.
constexpr size_t kMaxStatePayload = 1u << 20;

/// What the payload is.
enum class StateKind : uint8_t {
    kBank = 0,     ///< the effect's bank chunk: every program and the bank-wide options
    kProgram = 1,  ///< one program's chunk, for the program that is playing
};

/// CRC-32 (IEEE 802.3, reflected, as zlib computes it) of `size` bytes, continuing from the
/// checksum `previous` of the bytes before them (0 to start). [any thread]
uint32_t stateChecksum(const uint8_t* data, size_t size, uint32_t previous = 0);

/// The envelope around a bank chunk of `size` bytes, the current program's number and the
/// host's bypass: version 1 when not bypassed, else version 2. [main thread]
std::vector<uint8_t> wrapState(const uint8_t* payload, size_t size, uint32_t program, bool bypassed = false);

/// The version 2 envelope around one program's chunk of `size` bytes. [main thread]
std::vector<uint8_t> wrapProgramState(const uint8_t* payload, size_t size);

/// Why an envelope was refused.
enum class StateCheck : uint8_t {
    kOk,
    kTooShort,      ///< shorter than the header, or than the payload size it gives
    kNotOurs,       ///< the magic word does not match
    kNewerFormat,   ///< a later format version, or a kind or contents bit this one does not know
    kBadSize,       ///< payload size 0, too large, or trailing bytes after the payload
    kBadChecksum,   ///< the payload's bytes changed since it was written
};

/// What an envelope holds.
struct StateContents {
    const uint8_t* payload = nullptr;  ///< inside the envelope's bytes
    size_t payloadSize = 0;
    uint32_t program = 0;              ///< a bank's current program; 0 for one program
    StateKind kind = StateKind::kBank;
    bool bypassed = false;             ///< false in every version 1 envelope
};

/// The size of the whole envelope whose first kStateHeaderSize bytes are `header`, as the
/// header gives it: for a reader of a stream that may go on past the envelope. 0 when the
/// header is not one this version reads (unwrapState says why). [any thread]
size_t stateEnvelopeSize(const uint8_t* header, size_t size);

/// Checks an envelope; on kOk, *contents (when given) says what it holds. Nothing is
/// written on a refusal. [any thread]
StateCheck unwrapState(const uint8_t* data, size_t size, StateContents* contents);

}  // namespace formats
