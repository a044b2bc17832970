#pragma once
// Test control of the stub platform backend's message boxes.

#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace platform {

/// One call of showMessageBox as the stub recorded it.
struct ShownMessage {
    std::string text;
    std::string caption;
    MessageButtons buttons = MessageButtons::Ok;
    MessagePrinting printing = MessagePrinting::EveryTime;

    bool operator==(const ShownMessage& other) const {
        return text == other.text && caption == other.caption && buttons == other.buttons &&
               printing == other.printing;
    }
};

/// Queues the answer for a coming message box; answers are used one per box, in the
/// order queued. A box with only an OK button uses up an answer but answers Ok, since
/// it has no other button. Once the queue is empty every box answers Ok. [any thread]
void stubQueueAnswer(MessageAnswer answer);

/// Every message box shown since the last stubReset, oldest first. [any thread]
std::vector<ShownMessage> stubShownMessages();

/// Restores every stub service to its start state: no shown messages, no queued
/// answers, an empty module path and a tick count of 0. [any thread]
void stubReset();

} // namespace platform
