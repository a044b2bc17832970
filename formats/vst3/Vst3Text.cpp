/*
 * Converts text between UTF-8 and UTF-16 one character at a time, passing each through its code
 * point. Both directions test for room before writing a character and keep one place back for the
 * terminator, so no character is split. They differ on failure: `toUtf16` keeps what it has
 * written so far, while `toUtf8` empties the output and answers false.
 */
#include "formats/vst3/Vst3Text.h"

namespace formats::vst3 {
namespace {

/// Decodes one UTF-8 character at `text`; answers its length in bytes, 0 at the end or for
/// a malformed sequence.
size_t decodeUtf8(const unsigned char* text, uint32_t& point)
{
    const unsigned char lead = text[0];
    if (lead == 0)
        return 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    // 0xE2 gives 3; a continuation byte such as 0x82 cannot lead and gives 0.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead >= 0xF8)
        return 0;
    point = lead & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i) {
        // The terminator fails this test too, so a sequence cut short by the end of the string is
        // not read past it.
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        point = point << 6 | (text[i] & 0x3Fu);
    }
    return point <= 0x10FFFF ? length : 0;
}

} // namespace

void toUtf16(const char* text, int16_t* out, size_t units)
{
    if (out == nullptr || units == 0)
        return;
    size_t used = 0;
    const auto* at = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    uint32_t point = 0;
    while (size_t length = decodeUtf8(at, point)) {
        const size_t need = point >= 0x10000 ? 2 : 1;
        if (used + need >= units)
            break;
        if (need == 2) {
            // U+1F600 leaves 0xF600 here: the upper ten bits, 0x3D, give 0xD83D and the lower ten,
            // 0x200, give 0xDE00.
            point -= 0x10000;
            out[used++] = static_cast<int16_t>(0xD800 | (point >> 10));
            out[used++] = static_cast<int16_t>(0xDC00 | (point & 0x3FF));
        } else {
            out[used++] = static_cast<int16_t>(point);
        }
        at += length;
    }
    out[used] = 0;
}

bool toUtf8(const int16_t* text, size_t units, char* out, size_t size)
{
    if (out == nullptr || size == 0)
        return false;
    out[0] = 0;
    if (text == nullptr)
        return false;
    size_t used = 0;
    for (size_t i = 0; i < units && text[i] != 0; ++i) {
        // The cast keeps units from 0x8000 up from being sign-extended, which would defeat the
        // surrogate tests.
        uint32_t point = static_cast<uint16_t>(text[i]);
        if (point >= 0xD800 && point < 0xDC00) {
            const uint32_t low = i + 1 < units ? static_cast<uint16_t>(text[i + 1]) : 0;
            if (low < 0xDC00 || low >= 0xE000) {
                out[0] = 0;
                return false;
            }
            point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (point >= 0xDC00 && point < 0xE000) {
            out[0] = 0;
            return false;
        }
        const size_t need = point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
        if (used + need >= size) {
            out[0] = 0;
            return false;
        }
        if (need == 1) {
            out[used++] = static_cast<char>(point);
            continue;
        }
        static const unsigned char kLead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
        // U+00E9 needs two bytes: 0xC0 | 3 gives 0xC3, then the loop adds 0x80 | 0x29, which is
        // 0xA9.
        out[used++] = static_cast<char>(kLead[need] | (point >> (6 * (need - 1))));
        for (size_t k = need - 1; k > 0; --k)
            out[used++] = static_cast<char>(0x80 | ((point >> (6 * (k - 1))) & 0x3F));
    }
    out[used] = 0;
    return true;
}

} // namespace formats::vst3
