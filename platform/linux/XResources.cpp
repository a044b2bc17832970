/*
 * Finds a display scale in X resource text or in a GDK_SCALE string. xftDpiScale walks the lines
 * to the first Xft.dpi entry, while gdkScale takes its whole argument as the number. Both hand the
 * value to plainNumber, whose 0 for refused text becomes their own answer.
 */
#include "platform/linux/XResources.h"

#include <charconv>
#include <cstring>

namespace platform {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// A plain decimal number between blanks, read the same in every locale; 0 otherwise.
double plainNumber(const char* begin, const char* end)
{
    while (begin < end && isBlank(*begin)) {
        ++begin;
    }
    while (end > begin && isBlank(end[-1])) {
        --end;
    }
    if (begin == end || *begin == '-' || *begin == '+') {
        return 0.0;
    }
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
    // The stop test refuses trailing text: 96dpi parses as 96 but stops at the d.
    if (error != std::errc() || stop != end || !(value > 0.0)) {
        return 0.0;
    }
    return value;
}

} // namespace

double xftDpiScale(const std::string& resources)
{
    static constexpr char kName[] = "Xft.dpi";
    size_t lineStart = 0;
    while (lineStart < resources.size()) {
        size_t lineEnd = resources.find('\n', lineStart);
        if (lineEnd == std::string::npos) {
            lineEnd = resources.size();
        }
        const char* line = resources.data() + lineStart;
        const char* end = resources.data() + lineEnd;
        while (line < end && isBlank(*line)) {
            ++line;
        }
        const size_t nameLength = sizeof kName - 1;
        if (static_cast<size_t>(end - line) > nameLength && std::memcmp(line, kName, nameLength) == 0) {
            const char* rest = line + nameLength;
            while (rest < end && isBlank(*rest)) {
                ++rest;
            }
            // A longer name such as Xft.dpiX passes the prefix test but has no colon here, so the
            // search goes on.
            if (rest < end && *rest == ':') {
                const double dpi = plainNumber(rest + 1, end);
                // The first entry decides, even when its value is refused; 144 gives 1.5.
                return dpi > 0.0 ? dpi / 96.0 : 0.0;
            }
        }
        lineStart = lineEnd + 1;
    }
    return 0.0;
}

double gdkScale(const char* value)
{
    return value == nullptr ? 0.0 : plainNumber(value, value + std::strlen(value));
}

} // namespace platform
