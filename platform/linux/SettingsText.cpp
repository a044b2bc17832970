/*
 * Converts settings text to a name-to-value map and back, and reads integers strictly. Parsing
 * cuts the text at newlines, then each line at its first unescaped '=', and only then undoes the
 * escapes in both halves. A line that fails is dropped by itself and the rest are still read.
 * Formatting escapes newlines and '=' inside names and values, which keeps those cut points
 * unambiguous.
 */
#include "platform/linux/SettingsText.h"

#include "platform/SettingsStorage.h"

#include <charconv>

namespace platform {
namespace {

constexpr const char* kHeader =
    "# Plug-in settings: Name=value lines; \\\\ \\= \\n \\r \\t and \\xHH stand for the bytes they name\n";
// An escaped byte takes at most four characters, so no well-formed line is longer.
constexpr size_t kMaxLineBytes = 4 * (kMaxSettingNameBytes + kMaxSettingTextBytes) + 1;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Unescapes text[begin, end) into `out`; false on a broken escape or when the result
// would exceed `limit` bytes.
bool unescape(const std::string& text, size_t begin, size_t end, size_t limit, std::string& out)
{
    out.clear();
    for (size_t i = begin; i < end; ++i) {
        char c = text[i];
        if (c == '\\') {
            if (++i == end) {
                return false;
            }
            switch (text[i]) {
            case '\\': c = '\\'; break;
            case '=': c = '='; break;
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case 't': c = '\t'; break;
            case 'x': {
                // `i` stands on the 'x', so end - i counts it too and must be at least 3; for text
                // ending in \x4 it is 2.
                if (end - i < 3) {
                    return false;
                }
                const int high = hexDigit(text[i + 1]);
                const int low = hexDigit(text[i + 2]);
                if (high < 0 || low < 0) {
                    return false;
                }
                c = static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default: return false;
            }
        }
        // Tested before the append, so exactly `limit` bytes pass and one more fails.
        if (out.size() == limit) {
            return false;
        }
        out += c;
    }
    return true;
}

// The position of the first '=' in line[begin, end) that no backslash escapes, or `end`.
size_t separatorIn(const std::string& text, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i) {
        if (text[i] == '\\') {
            // Steps over the escaped character: in a\=b=c the '=' at index 2 is passed and 4 is
            // returned.
            ++i;
        } else if (text[i] == '=') {
            return i;
        }
    }
    return end;
}

void parseLine(const std::string& text, size_t begin, size_t end, std::map<std::string, std::string>& values)
{
    if (end > begin && text[end - 1] == '\r') {
        --end; // a line ending written by an editor on another system
    }
    if (begin == end || text[begin] == '#' || end - begin > kMaxLineBytes) {
        return;
    }
    const size_t separator = separatorIn(text, begin, end);
    if (separator == end) {
        return;
    }
    std::string name;
    std::string value;
    // A raw '=' later in the value is kept as it is. Both halves must succeed before the map is
    // touched, so a broken repeat of a name leaves its earlier value.
    if (unescape(text, begin, separator, kMaxSettingNameBytes, name) &&
        unescape(text, separator + 1, end, kMaxSettingTextBytes, value)) {
        values[name] = std::move(value);
    }
}

void appendEscaped(std::string& out, const std::string& text, bool isName)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because where char is signed a UTF-8 byte such as 0xC3 would compare below
        // 0x20 and be escaped.
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
        case '\\': out += "\\\\"; break;
        case '=': out += "\\="; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // parseLine tests the raw first byte for '#', so a name starting with one is written
            // \x23.
            if (byte < 0x20 || byte == 0x7F || (isName && i == 0 && byte == '#')) {
                out += "\\x";
                out += kHex[byte >> 4];
                out += kHex[byte & 0x0F];
            } else {
                out += static_cast<char>(byte);
            }
            break;
        }
    }
}

} // namespace

void parseSettingsText(const std::string& text, std::map<std::string, std::string>& values)
{
    values.clear();
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        parseLine(text, begin, end, values);
        // For a last line without a newline this is size + 1, which ends the loop.
        begin = end + 1;
    }
}

std::string formatSettingsText(const std::vector<std::pair<std::string, std::string>>& values)
{
    std::string text = kHeader;
    for (const auto& [name, value] : values) {
        appendEscaped(text, name, true);
        text += '=';
        appendEscaped(text, value, false);
        text += '\n';
    }
    return text;
}

bool parseSettingsInt(const std::string& text, int32_t& value)
{
    // The longest value without padding, -2147483648, has 11 characters.
    if (text.empty() || text.size() > 11) {
        return false;
    }
    int32_t parsed = 0;
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, parsed);
    // from_chars stops at the first character that does not fit: 12a yields 12 with ptr on the a.
    // `value` stays unchanged on failure.
    if (result.ec != std::errc() || result.ptr != end) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace platform
