#pragma once
// State shared by the stub backend's services, so that one call can reset them all.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/stub/StubMessageBox.h"

namespace platform {

/// Everything the stub services record or answer. Fields other than tickCount are
/// guarded by `mutex`; tickCount is read without a lock. [any thread]
struct StubState {
    std::mutex mutex;
    std::deque<MessageAnswer> queuedAnswers;
    std::vector<ShownMessage> shownMessages;
    std::string modulePath;
    std::atomic<uint32_t> tickCount{0};
};

/// The process's single stub state, created on first use. [any thread]
StubState& stubState();

} // namespace platform
