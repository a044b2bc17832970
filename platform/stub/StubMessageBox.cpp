/*
 * Answers message boxes without showing anything: showMessageBox records each call and returns at
 * once with an answer a test queued beforehand. The queue and the record live in the shared
 * StubState, and each function here holds its mutex throughout.
 */
#include "platform/stub/StubMessageBox.h"

#include "platform/stub/StubState.h"

namespace platform {

MessageAnswer showMessageBox(const char* text, const char* caption, MessageButtons buttons,
                             MessagePrinting printing) {
    StubState& state = stubState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.shownMessages.push_back(
        {text != nullptr ? text : "", caption != nullptr ? caption : "", buttons, printing});
    MessageAnswer answer = MessageAnswer::Ok;
    if (!state.queuedAnswers.empty()) {
        answer = state.queuedAnswers.front();
        state.queuedAnswers.pop_front();
    }
    // The queue was popped above even for an Ok-only box: with answers A and B queued, such a box
    // returns Ok and the next one gets B.
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : answer;
}

void stubQueueAnswer(MessageAnswer answer) {
    StubState& state = stubState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.queuedAnswers.push_back(answer);
}

std::vector<ShownMessage> stubShownMessages() {
    StubState& state = stubState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.shownMessages;
}

void stubReset() {
    StubState& state = stubState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.queuedAnswers.clear();
    state.shownMessages.clear();
    state.modulePath.clear();
    state.tickCount.store(0, std::memory_order_relaxed);
}

} // namespace platform
