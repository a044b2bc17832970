#pragma once
// Modal message boxes for user-visible failures and questions.

namespace platform {

/// The buttons a message box offers.
enum class MessageButtons { Ok, OkCancel };

/// The button that closed a message box.
enum class MessageAnswer { Ok, Cancel };

/// How often a message goes to standard error where no box can be shown.
enum class MessagePrinting {
    EveryTime,      ///< each call writes its line
    OncePerProcess, ///< a line with the same caption and text is written only once
};

/// Shows `text` under the title `caption` in a modal box and waits until the user closes
/// it. Both strings are shown literally (no markup, no escapes, never interpreted as a
/// command); a null pointer counts as an empty string. A box with only an OK button
/// always answers Ok; an OK/Cancel box answers Ok only when the user confirmed it.
/// Where no box can be shown, the message is written to standard error as the single
/// line "caption: text" (for OncePerProcess, only if this process has not written that
/// line before) and the default button, Ok, is answered. Never throws.
/// Blocks for as long as the box is open. [main thread]
MessageAnswer showMessageBox(const char* text, const char* caption, MessageButtons buttons,
                             MessagePrinting printing = MessagePrinting::EveryTime);

} // namespace platform
