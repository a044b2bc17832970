// The versioned envelope every format stores around the effect's state.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/common/StateEnvelope.h"

namespace {

using formats::StateCheck;
using Bytes = std::vector<uint8_t>;

// The length of 300 is 0x012C, which fills two bytes of the size word and so shows its byte order.
// The multiplier 7 is odd, so the pattern repeats only after 256 bytes and neighbouring bytes
// differ, which would expose a shifted payload.
Bytes sample()
{
    Bytes payload(300);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 7 + 1);
    return payload;
}

TEST(StateEnvelope, TheChecksumIsTheStandardCrc32)
{
    // These nine digits are the customary check input for CRC-32, and 0xCBF43926 is its published
    // result.
    const char* check = "123456789";
    EXPECT_EQ(formats::stateChecksum(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
    EXPECT_EQ(formats::stateChecksum(nullptr, 0), 0u);
    // In two parts, continued: the same as at once.
    const auto* bytes = reinterpret_cast<const uint8_t*>(check);
    // The third argument is the checksum so far: the inner call covers the first four digits and
    // the outer one goes on with the other five.
    EXPECT_EQ(formats::stateChecksum(bytes + 4, 5, formats::stateChecksum(bytes, 4)), 0xCBF43926u);
}

TEST(StateEnvelope, TheHeaderIsFixedLittleEndianWords)
{
    const Bytes payload = sample();
    const Bytes bytes = formats::wrapState(payload.data(), payload.size(), 0x0D);
    ASSERT_EQ(bytes.size(), formats::kStateHeaderSize + payload.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "EdgS");
    const Bytes version = {1, 0, 0, 0};
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 8), version);
    const Bytes program = {0x0D, 0, 0, 0};
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 12), program);
    // Low byte first: 0x2C + 0x01 * 256 = 300. The word after it, bytes 16 to 19, is the checksum,
    // and the payload starts at byte 20.
    const Bytes size = {0x2C, 0x01, 0, 0};
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 16), size);
    EXPECT_EQ(Bytes(bytes.begin() + 20, bytes.end()), payload);

    formats::StateContents contents;
    ASSERT_EQ(formats::unwrapState(bytes.data(), bytes.size(), &contents), StateCheck::kOk);
    EXPECT_EQ(Bytes(contents.payload, contents.payload + contents.payloadSize), payload);
    EXPECT_EQ(contents.program, 0x0Du);
}

TEST(StateEnvelope, DamagedOrForeignEnvelopesAreRefusedWithTheirReason)
{
    const Bytes payload = sample();
    const Bytes good = formats::wrapState(payload.data(), payload.size(), 3);
    auto with = [&](size_t offset, uint8_t value) {
        Bytes bytes = good;
        bytes[offset] = value;
        return bytes;
    };
    Bytes longer = good;
    longer.push_back(0);
    Bytes huge = good;
    // Byte 14 is the third byte of the size word, so the claim becomes 0x20 * 65536 + 300 bytes
    // while the buffer still holds 320. The expected reason is a bad size and not a short buffer,
    // so the limit has to be tested before the length.
    huge[14] = 0x20;  // claims 2 MB
    // Each row damages one thing, and the expected reason fixes which check wins. Changing the
    // program from 3 to 4 must fail the checksum, so the checksum covers the program word as well
    // as the payload. Setting byte 7 makes the version 0x01000001, which catches a reader that
    // looks at the low byte alone.
    const struct {
        const char* what;
        Bytes bytes;
        StateCheck reason;
    } cases[] = {
        {"empty", {}, StateCheck::kTooShort},
        {"half a header", Bytes(good.begin(), good.begin() + 8), StateCheck::kTooShort},
        {"cut payload", Bytes(good.begin(), good.end() - 1), StateCheck::kTooShort},
        {"other magic", with(0, 'X'), StateCheck::kNotOurs},
        {"version 0", with(4, 0), StateCheck::kNotOurs},
        {"newer version", with(4, 2), StateCheck::kNewerFormat},
        {"far newer version", with(7, 1), StateCheck::kNewerFormat},
        {"trailing bytes", longer, StateCheck::kBadSize},
        {"no payload", formats::wrapState(payload.data(), 0, 0), StateCheck::kBadSize},
        {"too large", huge, StateCheck::kBadSize},
        {"changed byte", with(100, good[100] ^ 1), StateCheck::kBadChecksum},
        {"changed checksum", with(16, good[16] ^ 1), StateCheck::kBadChecksum},
        {"changed program", with(8, 4), StateCheck::kBadChecksum},
    };
    for (const auto& c : cases) {
        formats::StateContents contents;
        // The marker 99 shows that a refusal leaves the caller's contents untouched; a reader that
        // filled in the size before its last check would overwrite it.
        contents.payloadSize = 99;
        EXPECT_EQ(formats::unwrapState(c.bytes.data(), c.bytes.size(), &contents), c.reason) << c.what;
        EXPECT_EQ(contents.payload, nullptr) << c.what;
        EXPECT_EQ(contents.payloadSize, 99u) << c.what;
    }
}

TEST(StateEnvelope, AStreamReaderLearnsTheEnvelopesSizeFromItsHeaderAlone)
{
    const Bytes payload = sample();
    const Bytes good = formats::wrapState(payload.data(), payload.size(), 3);
    const Bytes header(good.begin(), good.begin() + formats::kStateHeaderSize);
    // Twenty header bytes are enough to learn the full 320, so a reader can fetch the header first
    // and then the remaining 300.
    EXPECT_EQ(formats::stateEnvelopeSize(header.data(), header.size()), good.size());
    // Headers a reader must not trust for a length: it would read on for nothing.
    auto with = [&](size_t offset, uint8_t value) {
        Bytes bytes = header;
        bytes[offset] = value;
        return bytes;
    };
    // A result of 0 means refused, so a caller has to test for it before reading on. A damaged
    // checksum is not among these cases, because it can't be judged until the payload has arrived.
    const struct {
        const char* what;
        Bytes bytes;
    } refused[] = {
        {"half a header", Bytes(header.begin(), header.begin() + 8)},
        {"other magic", with(0, 'X')},
        {"version 0", with(4, 0)},
        {"newer version", with(4, 2)},
        {"no payload", Bytes(formats::wrapState(payload.data(), 0, 0))},
        {"too large", with(14, 0x20)},
    };
    for (const auto& c : refused)
        EXPECT_EQ(formats::stateEnvelopeSize(c.bytes.data(), c.bytes.size()), 0u) << c.what;
    // A null pointer is refused even when the length given with it would be enough for a header.
    EXPECT_EQ(formats::stateEnvelopeSize(nullptr, formats::kStateHeaderSize), 0u);
}

}  // namespace
