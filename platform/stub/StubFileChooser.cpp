// File choosers for tests: scripted answers, no dialog.

#include "platform/stub/StubFileChooser.h"

#include <deque>
#include <mutex>

namespace platform {
namespace {

// The scripted outcome of one chooser. The defaults serve when no answer is queued: cancelled at
// the first poll.
struct QueuedAnswer {
    ChooserState state = ChooserState::kCancelled;
    std::string path;
    int pendingPolls = 0;
    bool askedBeforeReplacing = false;
};

// Shared by the choosers and the test controls; `mutex` guards the other fields, and `open` counts
// the choosers still alive.
struct ChooserStubState {
    std::mutex mutex;
    std::deque<QueuedAnswer> answers;
    std::vector<ChooserRequest> requests;
    bool unavailable = false;
    int open = 0;
};

// Built at the first call, and only once even when several threads arrive together.
ChooserStubState& chooserState()
{
    static ChooserStubState state;
    return state;
}

class StubFileChooser final : public FileChooser {
public:
    explicit StubFileChooser(QueuedAnswer answer) : answer_(std::move(answer)) {}
    ~StubFileChooser() override
    {
        ChooserStubState& state = chooserState();
        const std::lock_guard<std::mutex> lock(state.mutex);
        --state.open;
    }

    ChooserState poll(std::string& path) override
    {
        // With pendingPolls 2, two polls report pending and each later one repeats the final
        // state. `path` is written only for a chosen answer. No lock is needed for the shared
        // state, since answer_ is this chooser's own copy.
        if (answer_.pendingPolls > 0) {
            --answer_.pendingPolls;
            return ChooserState::kPending;
        }
        if (answer_.state == ChooserState::kChosen) {
            path = answer_.path;
        }
        return answer_.state;
    }

    bool askedBeforeReplacing() const override { return answer_.askedBeforeReplacing; }

private:
    QueuedAnswer answer_;
};

} // namespace

std::unique_ptr<FileChooser> startFileChooser(const ChooserRequest& request)
{
    ChooserStubState& state = chooserState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    // Recorded before the availability test, so refused requests are listed too. A refusal leaves
    // the queued answers in place and `open` unchanged.
    state.requests.push_back(request);
    if (state.unavailable) {
        return nullptr;
    }
    QueuedAnswer answer;
    if (!state.answers.empty()) {
        answer = state.answers.front();
        state.answers.pop_front();
    }
    ++state.open;
    return std::make_unique<StubFileChooser>(std::move(answer));
}

void stubQueueChooserAnswer(ChooserState state, const std::string& path, int pendingPolls, bool askedBeforeReplacing)
{
    ChooserStubState& stub = chooserState();
    const std::lock_guard<std::mutex> lock(stub.mutex);
    stub.answers.push_back({state, path, pendingPolls, askedBeforeReplacing});
}

std::vector<ChooserRequest> stubChooserRequests()
{
    ChooserStubState& state = chooserState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    // The copy is made while the lock is held, so the caller's list does not change with later
    // requests.
    return state.requests;
}

void stubSetChooserUnavailable(bool unavailable)
{
    ChooserStubState& state = chooserState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.unavailable = unavailable;
}

int stubOpenChoosers()
{
    ChooserStubState& state = chooserState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.open;
}

void stubResetChoosers()
{
    ChooserStubState& state = chooserState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    // `open` is left alone: choosers still alive subtract themselves when destroyed, and after a
    // reset to 0 they would take the count below zero.
    state.answers.clear();
    state.requests.clear();
    state.unavailable = false;
}

} // namespace platform
