/*
 * Hands back the path a test last set; it is returned as a copy made under the shared state's
 * mutex, so no caller refers into that state.
 */
#include "platform/ModulePath.h"
#include "platform/stub/StubModulePath.h"

#include <utility>

#include "platform/stub/StubState.h"

namespace platform {

std::string modulePath() {
    StubState& state = stubState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.modulePath;
}

void stubSetModulePath(std::string path) {
    StubState& state = stubState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.modulePath = std::move(path);
}

} // namespace platform
