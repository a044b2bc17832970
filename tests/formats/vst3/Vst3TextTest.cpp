// The UTF-8 and UTF-16 conversions of the VST3 face: hosts show and type parameter texts in
// UTF-16, the effect writes them in UTF-8.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/vst3/Vst3Text.h"

namespace {

using formats::vst3::toUtf16;
using formats::vst3::toUtf8;
using Units = std::vector<int16_t>;

// U+1D11E as its surrogate pair.
constexpr int16_t kHigh = static_cast<int16_t>(0xD834);
// 0x1D11E less 0x10000 is 0xD11E: its low ten bits, 0x11E, are added to 0xDC00 here, and the bits
// above them, 0x34, to 0xD800 for the high half.
constexpr int16_t kLow = static_cast<int16_t>(0xDD1E);

Units utf16(const char* text, size_t units)
{
    // Filled with a non-zero unit, so a missing terminator shows as a mismatch instead of passing
    // on a zero that was there before.
    Units out(units, 0x7777);
    toUtf16(text, out.data(), units);
    return out;
}

TEST(Vst3Text, Utf8BecomesUtf16CutOnlyBetweenCharacters)
{
    // `units` is the whole room, terminator included: 4 units hold three letters of "Threshold",
    // and 3 units hold 'a' but not a pair and a zero as well.
    const struct {
        const char* what;
        const char* text;
        size_t units;
        Units expected; // up to and with the terminator
    } cases[] = {
        {"ascii", "-6.0 dB", 16, {'-', '6', '.', '0', ' ', 'd', 'B', 0}},
        {"two and three bytes", "\xC2\xB5s \xE2\x80\x93", 8, {0x00B5, 's', ' ', 0x2013, 0}},
        {"four bytes: a surrogate pair", "\xF0\x9D\x84\x9E", 8, {kHigh, kLow, 0}},
        {"cut to the room", "Threshold", 4, {'T', 'h', 'r', 0}},
        {"a pair that does not fit is left out", "a\xF0\x9D\x84\x9E", 3, {'a', 0}},
        {"malformed input ends the text", "ok\xC3(", 8, {'o', 'k', 0}},
        {"null", nullptr, 4, {0}},
    };
    for (const auto& c : cases) {
        const Units out = utf16(c.text, c.units);
        // Units after the terminator are not compared, so a case's expected text must not be
        // longer than its `units`.
        EXPECT_EQ(Units(out.begin(), out.begin() + static_cast<long>(c.expected.size())), c.expected) << c.what;
    }
}

TEST(Vst3Text, Utf16BecomesUtf8OrIsRefused)
{
    // `size` counts bytes with the terminator, so "1234" needs 5 and is refused at 4.
    const struct {
        const char* what;
        Units text;
        size_t size;
        bool accepted;
        std::string expected;
    } cases[] = {
        {"ascii", {'1', '2', ' ', 'd', 'B', 0}, 32, true, "12 dB"},
        {"two and three bytes", {0x00B5, 0x2013, 0}, 32, true, "\xC2\xB5\xE2\x80\x93"},
        {"a surrogate pair", {kHigh, kLow, 0}, 32, true, "\xF0\x9D\x84\x9E"},
        {"a lone high surrogate", {'a', kHigh, 'b', 0}, 32, false, ""},
        {"a lone low surrogate", {kLow, 0}, 32, false, ""},
        {"longer than the room", {'1', '2', '3', '4', 0}, 4, false, ""},
        {"no terminator within the units read", {'a', 'b'}, 32, true, "ab"},
    };
    for (const auto& c : cases) {
        // The preset text proves that a refusal empties the buffer and does not just leave it
        // alone.
        char out[32] = "unchanged";
        EXPECT_EQ(toUtf8(c.text.data(), c.text.size(), out, c.size), c.accepted) << c.what;
        EXPECT_EQ(std::string(out), c.expected) << c.what;
    }
}

} // namespace
