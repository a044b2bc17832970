// Message boxes on Windows: MessageBoxA, modal to the whole task because the plug-in
// does not know which of the host's windows is in front.
//
// MessageBoxA fails where no box can be shown: a service session, a desktop without a
// window station, or wine without a display. Windows then answers 0, wine -1 (its dialog
// could not be created); any answer that is not one of the box's buttons counts as
// failure. The message then goes to standard error and the default button is answered,
// as the interface promises.

#include "platform/MessageBox.h"

#include "platform/PrintedMessages.h"

#include <windows.h>

#include <cstdio>

namespace platform {
namespace {

// Control characters (line breaks, terminal escapes) become spaces, so the message
// stays one line and cannot rewrite a terminal.
void writePrintable(const char* text)
{
    for (const char* c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        std::fputc((byte < 0x20 || byte == 0x7F) ? ' ' : byte, stderr);
    }
}

void writeToStandardError(const char* text, const char* caption)
{
    writePrintable(caption);
    std::fputs(": ", stderr);
    writePrintable(text);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace

MessageAnswer showMessageBox(const char* text, const char* caption, MessageButtons buttons, MessagePrinting printing)
{
    const char* safeText = text != nullptr ? text : "";
    const char* safeCaption = caption != nullptr ? caption : "";
    const UINT style = (buttons == MessageButtons::Ok ? MB_OK : MB_OKCANCEL) | MB_TASKMODAL | MB_SETFOREGROUND;
    const int answer = MessageBoxA(nullptr, safeText, safeCaption, style);
    if (answer != IDOK && answer != IDCANCEL) {
        if (shouldPrintMessage(safeText, safeCaption, printing))
            writeToStandardError(safeText, safeCaption);
        return MessageAnswer::Ok;
    }
    if (buttons == MessageButtons::Ok) {
        return MessageAnswer::Ok;
    }
    // Escape and the close box answer IDCANCEL in an OK/Cancel box.
    return answer == IDOK ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

} // namespace platform
