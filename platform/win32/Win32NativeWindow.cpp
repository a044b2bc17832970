// The editor's window on Windows (to be written).
#include "platform/NativeWindow.h"

namespace platform {

const char* windowStatusText(WindowStatus status)
{
    switch (status) {
    case WindowStatus::kOk: return "ok";
    case WindowStatus::kNoDisplay: return "no display";
    case WindowStatus::kBadParent: return "bad parent window";
    case WindowStatus::kFailed: return "window not created";
    }
    return "unknown";
}

std::unique_ptr<NativeWindow> createNativeWindow(uintptr_t, int32_t, int32_t, WindowStatus* status)
{
    if (status != nullptr) {
        *status = WindowStatus::kFailed;
    }
    return nullptr;
}

} // namespace platform
