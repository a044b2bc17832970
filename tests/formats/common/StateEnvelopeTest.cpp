// The versioned envelope every format stores around the effect's state.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/common/StateEnvelope.h"

namespace {

using formats::StateCheck;
using Bytes = std::vector<uint8_t>;

// 300 bytes, so the size needs two bytes of its word. The values run 1, 8, 15 and so on, modulo
// 256; neighbours differ, which makes a shifted or cut payload show up in a comparison.
Bytes sample()
{
    Bytes payload(300);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 7 + 1);
    return payload;
}

TEST(StateEnvelope, TheChecksumIsTheStandardCrc32)
{
    const char* check = "123456789";
    // 0xCBF43926 is the published check value of CRC-32 for these nine digits.
    EXPECT_EQ(formats::stateChecksum(reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
    EXPECT_EQ(formats::stateChecksum(nullptr, 0), 0u);
    // In two parts, continued: the same as at once.
    const auto* bytes = reinterpret_cast<const uint8_t*>(check);
    // The third argument is the checksum so far: the first four bytes are summed, then the other
    // five continue from that result.
    EXPECT_EQ(formats::stateChecksum(bytes + 4, 5, formats::stateChecksum(bytes, 4)), 0xCBF43926u);
}

TEST(StateEnvelope, TheHeaderIsFixedLittleEndianWords)
{
    const Bytes payload = sample();
    const Bytes bytes = formats::wrapState(payload.data(), payload.size(), 0x0D);
    // The version 1 header is five words of four bytes: magic at 0, version at 4, program at 8,
    // payload size at 12 and checksum at 16. The payload starts at 20.
    ASSERT_EQ(bytes.size(), formats::kStateHeaderSize + payload.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "EdgS");
    const Bytes version = {1, 0, 0, 0};
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 8), version);
    const Bytes program = {0x0D, 0, 0, 0};
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 12), program);
    // Low byte first: 0x2C + 0x01 * 256 = 44 + 256 = 300.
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
    // Returns a copy of the good envelope with one byte replaced. The checksum is left as it was,
    // so a change in a field it covers is reported as a bad checksum unless an earlier check
    // objects.
    auto with = [&](size_t offset, uint8_t value) {
        Bytes bytes = good;
        bytes[offset] = value;
        return bytes;
    };
    Bytes longer = good;
    longer.push_back(0);
    Bytes huge = good;
    // Byte 14 is the third byte of the size word, so the claim becomes 0x20 * 65536 + 300 =
    // 2097452 bytes. The reason expected is the size and not missing bytes, so the limit has to be
    // tested before the length.
    huge[14] = 0x20;  // claims 2 MB
    // The expected reasons also fix the order of the checks. Raising version 1 to 2 makes the
    // header 24 bytes long, so 324 are needed where 320 exist and the envelope is too short before
    // its checksum matters. A changed program word is caught because the checksum covers it.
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
        {"newer version", with(4, 3), StateCheck::kNewerFormat},
        {"far newer version", with(7, 1), StateCheck::kNewerFormat},
        {"version 2 read over a version 1 header", with(4, 2), StateCheck::kTooShort},
        {"trailing bytes", longer, StateCheck::kBadSize},
        {"no payload", formats::wrapState(payload.data(), 0, 0), StateCheck::kBadSize},
        {"too large", huge, StateCheck::kBadSize},
        {"changed byte", with(100, good[100] ^ 1), StateCheck::kBadChecksum},
        {"changed checksum", with(16, good[16] ^ 1), StateCheck::kBadChecksum},
        {"changed program", with(8, 4), StateCheck::kBadChecksum},
    };
    for (const auto& c : cases) {
        formats::StateContents contents;
        // A marker value: a refusal must leave the caller's contents as they were, with the size
        // still 99 and the payload pointer still null.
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
    // Just the 20 header bytes, without payload. The answer is the length of the whole envelope,
    // here 320, from which a reader knows how much more to fetch.
    const Bytes header(good.begin(), good.begin() + formats::kStateHeaderSize);
    EXPECT_EQ(formats::stateEnvelopeSize(header.data(), header.size()), good.size());
    // Headers a reader must not trust for a length: it would read on for nothing.
    auto with = [&](size_t offset, uint8_t value) {
        Bytes bytes = header;
        bytes[offset] = value;
        return bytes;
    };
    // An answer of 0 means that no length can be given. The checksum plays no part here, as the
    // payload it covers has not been read yet.
    const struct {
        const char* what;
        Bytes bytes;
    } refused[] = {
        {"half a header", Bytes(header.begin(), header.begin() + 8)},
        {"other magic", with(0, 'X')},
        {"version 0", with(4, 0)},
        {"newer version", with(4, 3)},
        {"no payload", Bytes(formats::wrapState(payload.data(), 0, 0))},
        {"too large", with(14, 0x20)},
    };
    for (const auto& c : refused)
        EXPECT_EQ(formats::stateEnvelopeSize(c.bytes.data(), c.bytes.size()), 0u) << c.what;
    // A null pointer is refused even when the size given with it would be enough.
    EXPECT_EQ(formats::stateEnvelopeSize(nullptr, formats::kStateHeaderSize), 0u);
}

TEST(StateEnvelope, VersionTwoAddsAContentsWordForTheBypassAndForOneProgram)
{
    const Bytes payload = sample();
    // A bank that is not bypassed keeps version 1's bytes, which earlier builds read.
    EXPECT_EQ(formats::wrapState(payload.data(), payload.size(), 5, false),
              formats::wrapState(payload.data(), payload.size(), 5));
    // The contents word holds the kind in its lowest byte, 0 for a bank and 1 for a program, and
    // the bypass in the lowest bit of the next byte. A bypassed bank is therefore 0x100, stored as
    // 0, 1, 0, 0. A single program has no place in a bank, and its program word is 0.
    const struct {
        const char* what;
        Bytes bytes;
        Bytes contentsWord;
        uint32_t program;
        formats::StateKind kind;
        bool bypassed;
    } cases[] = {
        {"bypassed bank", formats::wrapState(payload.data(), payload.size(), 5, true), {0, 1, 0, 0}, 5,
         formats::StateKind::kBank, true},
        {"one program", formats::wrapProgramState(payload.data(), payload.size()), {1, 0, 0, 0}, 0,
         formats::StateKind::kProgram, false},
    };
    for (const auto& c : cases) {
        // Version 2 puts the contents word at byte 20, after the checksum, which moves the payload
        // to 24. The first five words stay where version 1 has them.
        ASSERT_EQ(c.bytes.size(), formats::kStateHeaderSizeV2 + payload.size()) << c.what;
        EXPECT_EQ(std::string(c.bytes.begin(), c.bytes.begin() + 4), "EdgS") << c.what;
        EXPECT_EQ(Bytes(c.bytes.begin() + 4, c.bytes.begin() + 8), (Bytes{2, 0, 0, 0})) << c.what;
        EXPECT_EQ(Bytes(c.bytes.begin() + 12, c.bytes.begin() + 16), (Bytes{0x2C, 0x01, 0, 0})) << c.what;
        EXPECT_EQ(Bytes(c.bytes.begin() + 20, c.bytes.begin() + 24), c.contentsWord) << c.what;
        EXPECT_EQ(Bytes(c.bytes.begin() + 24, c.bytes.end()), payload) << c.what;
        // The checksum covers the program word, the contents word and the payload.
        const uint32_t crc = formats::stateChecksum(
            payload.data(), payload.size(),
            formats::stateChecksum(c.bytes.data() + 20, 4, formats::stateChecksum(c.bytes.data() + 8, 4)));
        // Takes the checksum apart low byte first, so the comparison does not depend on the byte
        // order of the machine running the test.
        const Bytes crcBytes = {static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8),
                                static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 24)};
        EXPECT_EQ(Bytes(c.bytes.begin() + 16, c.bytes.begin() + 20), crcBytes) << c.what;

        formats::StateContents contents;
        ASSERT_EQ(formats::unwrapState(c.bytes.data(), c.bytes.size(), &contents), StateCheck::kOk) << c.what;
        EXPECT_EQ(Bytes(contents.payload, contents.payload + contents.payloadSize), payload) << c.what;
        EXPECT_EQ(contents.program, c.program) << c.what;
        EXPECT_EQ(contents.kind, c.kind) << c.what;
        EXPECT_EQ(contents.bypassed, c.bypassed) << c.what;
        // The first 20 bytes are enough for version 2 as well, although its header is 24 long:
        // version and size lie within them, so a reader can fetch the same amount before it knows
        // the version.
        EXPECT_EQ(formats::stateEnvelopeSize(c.bytes.data(), formats::kStateHeaderSize), c.bytes.size()) << c.what;
    }
    // Version 1 says nothing of a bypass: it reads as not bypassed, a bank.
    const Bytes old = formats::wrapState(payload.data(), payload.size(), 5);
    formats::StateContents contents;
    // Both fields are set to the opposite of what is expected, so the checks below prove that
    // `unwrapState` writes them for version 1 instead of leaving them alone.
    contents.bypassed = true;
    contents.kind = formats::StateKind::kProgram;
    ASSERT_EQ(formats::unwrapState(old.data(), old.size(), &contents), StateCheck::kOk);
    EXPECT_FALSE(contents.bypassed);
    EXPECT_EQ(contents.kind, formats::StateKind::kBank);
}

TEST(StateEnvelope, VersionTwoRefusesWhatItDoesNotKnowAndWhatChanged)
{
    const Bytes payload = sample();
    const Bytes good = formats::wrapProgramState(payload.data(), payload.size());
    // The contents word as a later writer might set it, with a checksum that holds.
    auto withContents = [&](uint32_t word) {
        Bytes bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[20 + i] = static_cast<uint8_t>(word >> (8 * i));
        // Computed again over the program word, the new contents word and the payload. Without
        // this step the cases below would end at the checksum and not reach the test of the
        // contents word.
        const uint32_t crc = formats::stateChecksum(
            payload.data(), payload.size(),
            formats::stateChecksum(bytes.data() + 20, 4, formats::stateChecksum(bytes.data() + 8, 4)));
        for (int i = 0; i < 4; ++i)
            bytes[16 + i] = static_cast<uint8_t>(crc >> (8 * i));
        return bytes;
    };
    // Turns the program into a bank without renewing the checksum, which shows that the contents
    // word is covered by it.
    Bytes changedWord = good;
    changedWord[20] = 0;
    // Kind 2 and bit 9 (0x200) are values that no known writer sets. 0x101 joins two known parts,
    // kind 1 and the bypass bit, but that pair is not allowed. All three count as a newer format
    // and not as damage, since their checksums match.
    const struct {
        const char* what;
        Bytes bytes;
        StateCheck reason;
    } cases[] = {
        {"header cut inside the contents word", Bytes(good.begin(), good.begin() + 22), StateCheck::kTooShort},
        {"cut payload", Bytes(good.begin(), good.end() - 1), StateCheck::kTooShort},
        {"contents word changed", changedWord, StateCheck::kBadChecksum},
        {"an unknown kind", withContents(2), StateCheck::kNewerFormat},
        {"an unknown bit", withContents(1u << 9), StateCheck::kNewerFormat},
        {"a bypassed single program", withContents(0x101), StateCheck::kNewerFormat},
    };
    for (const auto& c : cases) {
        formats::StateContents contents;
        contents.payloadSize = 99;
        EXPECT_EQ(formats::unwrapState(c.bytes.data(), c.bytes.size(), &contents), c.reason) << c.what;
        EXPECT_EQ(contents.payloadSize, 99u) << c.what;
    }
    // The counterpart to the refusals: 0x100, a bypassed bank, passes with the same rebuilt
    // checksum, so the helper itself is not what causes them. A null contents pointer is accepted
    // when just the verdict is wanted.
    EXPECT_EQ(formats::unwrapState(withContents(0x100).data(), good.size(), nullptr), StateCheck::kOk);
}

}  // namespace
