// Message boxes on Linux: a desktop dialog program (zenity or kdialog) run as a child
// process, or one line on standard error where there is no desktop to show it on.
//
// The text is untrusted (preset names, host strings). It travels only as the value part
// of a single "--option=value" argument: never through a shell, and never as an argument
// of its own, which the toolkit's own option scan (run before the program's) could
// otherwise read as one of its options. kdialog renders markup, so for it the text is
// also escaped.

#include "platform/MessageBox.h"

#include "platform/PrintedMessages.h"

#include "platform/linux/ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr const char* kZenity = "zenity";
constexpr const char* kKdialog = "kdialog";
// Searched when PATH is unset, as the C library's exec functions do.
constexpr const char* kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";
constexpr const char* kKdialogTextStart = "<qt><p style=\"white-space:pre-wrap\">";
constexpr const char* kKdialogTextEnd = "</p></qt>";

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

bool hasDesktop() { return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"); }

bool onKdeDesktop() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return desktop != nullptr && std::strstr(desktop, "KDE") != nullptr;
}

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Only absolute PATH entries count: an empty or relative entry would run whatever the
// host's current directory happens to hold.
std::string findOnPath(const char* program) {
    const char* searchPath = std::getenv("PATH");
    if (searchPath == nullptr) {
        searchPath = kDefaultSearchPath;
    }
    const char* entry = searchPath;
    while (true) {
        const char* end = std::strchr(entry, ':');
        const std::string directory = end ? std::string(entry, end) : std::string(entry);
        if (!directory.empty() && directory[0] == '/') {
            const std::string candidate = directory + "/" + program;
            if (isExecutableFile(candidate)) {
                return candidate;
            }
        }
        if (end == nullptr) {
            return {};
        }
        entry = end + 1;
    }
}

// Length of the well-formed UTF-8 sequence at `text`, or 0 if it is malformed (overlong,
// surrogate, above U+10FFFF, truncated).
size_t utf8SequenceLength(const unsigned char* text) {
    const unsigned char lead = text[0];
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text[1] < low || text[1] > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (text[i] < 0x80 || text[i] > 0xBF) {
            return 0;
        }
    }
    return length;
}

// The dialog programs refuse malformed UTF-8 outright (and show nothing), so each
// malformed byte becomes U+FFFD; well-formed text passes unchanged.
std::string wellFormedUtf8(const char* text) {
    std::string result;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes != '\0') {
        const size_t length = utf8SequenceLength(bytes);
        if (length == 0) {
            result += kReplacementCharacter;
            ++bytes;
        } else {
            result.append(reinterpret_cast<const char*>(bytes), length);
            bytes += length;
        }
    }
    return result;
}

std::vector<std::string> zenityArguments(const std::string& text, const std::string& caption,
                                         MessageButtons buttons) {
    if (buttons == MessageButtons::Ok) {
        return {"--info", "--title=" + caption, "--text=" + text, "--no-markup"};
    }
    return {"--question", "--title=" + caption, "--text=" + text, "--no-markup",
            "--ok-label=OK", "--cancel-label=Cancel"};
}

// kdialog has no plain-text switch: text that looks like markup (a tag on the first
// line) is rendered as rich text. So the text always goes as rich text, escaped, in a
// paragraph that keeps its spaces and line breaks.
std::string kdialogLiteralText(const std::string& text) {
    std::string markup = kKdialogTextStart;
    for (const char c : text) {
        switch (c) {
        case '&': markup += "&amp;"; break;
        case '<': markup += "&lt;"; break;
        case '>': markup += "&gt;"; break;
        case '"': markup += "&quot;"; break;
        default: markup += c; break;
        }
    }
    return markup + kKdialogTextEnd;
}

std::vector<std::string> kdialogArguments(const std::string& text, const std::string& caption,
                                          MessageButtons buttons) {
    if (buttons == MessageButtons::Ok) {
        return {"--title=" + caption, "--msgbox=" + kdialogLiteralText(text)};
    }
    return {"--title=" + caption, "--yes-label=OK", "--no-label=Cancel", "--yesno=" + kdialogLiteralText(text)};
}

// Control characters (line breaks, terminal escapes) become spaces, so that the message
// stays one line and cannot rewrite the terminal.
void appendPrintable(std::string& line, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        line += (byte < 0x20 || byte == 0x7F) ? ' ' : *c;
    }
}

void writeToStandardError(const char* text, const char* caption, MessagePrinting printing) {
    if (!shouldPrintMessage(text, caption, printing)) {
        return;
    }
    std::string line;
    appendPrintable(line, caption);
    line += ": ";
    appendPrintable(line, text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

MessageAnswer showWithDialog(const char* text, const char* caption, MessageButtons buttons,
                             MessagePrinting printing) {
    if (!hasDesktop()) {
        writeToStandardError(text, caption, printing);
        return MessageAnswer::Ok;
    }
    const bool kdeFirst = onKdeDesktop();
    const char* preferred = kdeFirst ? kKdialog : kZenity;
    const char* other = kdeFirst ? kZenity : kKdialog;
    std::string program = findOnPath(preferred);
    bool useKdialog = kdeFirst;
    if (program.empty()) {
        program = findOnPath(other);
        useKdialog = !kdeFirst;
    }
    if (program.empty()) {
        writeToStandardError(text, caption, printing);
        return MessageAnswer::Ok;
    }

    const std::string dialogText = wellFormedUtf8(text);
    const std::string dialogCaption = wellFormedUtf8(caption);
    const ChildProcessResult result = runChildProcess(
        program, useKdialog ? kdialogArguments(dialogText, dialogCaption, buttons)
                            : zenityArguments(dialogText, dialogCaption, buttons));

    using Outcome = ChildProcessResult::Outcome;
    if (result.outcome == Outcome::NotStarted) {
        writeToStandardError(text, caption, printing);
        return MessageAnswer::Ok;
    }
    // Both programs exit 0 for OK and 1 for Cancel or a closed window. Anything else
    // means the dialog failed, perhaps before the user saw it: keep the message.
    const bool answered = result.outcome == Outcome::Exited && (result.code == 0 || result.code == 1);
    if (!answered && result.outcome != Outcome::Lost) {
        writeToStandardError(text, caption, printing);
    }
    if (buttons == MessageButtons::Ok) {
        return MessageAnswer::Ok;
    }
    return result.outcome == Outcome::Exited && result.code == 0 ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

} // namespace

MessageAnswer showMessageBox(const char* text, const char* caption, MessageButtons buttons,
                             MessagePrinting printing) {
    const char* safeText = text != nullptr ? text : "";
    const char* safeCaption = caption != nullptr ? caption : "";
    try {
        return showWithDialog(safeText, safeCaption, buttons, printing);
    } catch (...) {
        // Out of memory: write what can be written without allocating.
        std::fputs(safeCaption, stderr);
        std::fputs(": ", stderr);
        std::fputs(safeText, stderr);
        std::fputc('\n', stderr);
        return MessageAnswer::Ok;
    }
}

} // namespace platform
