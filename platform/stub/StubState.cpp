/*
 * A local static gives every caller the same state, constructed thread-safely.
 */
#include "platform/stub/StubState.h"

namespace platform {

StubState& stubState() {
    static StubState state;
    return state;
}

} // namespace platform
