// The view on Windows: embedded in an HWND. Hosts offer no run loop there; the editor takes
// its turns from a timer of the system's, dispatched by the host's own message loop.

#include "formats/vst3/Vst3View.h"
#include "platform/ViewTimer.h"

namespace formats::vst3::view_platform {
namespace {

class SystemTimerTurns final : public Turns {
public:
    explicit SystemTimerTurns(std::unique_ptr<platform::ViewTimer> started) : timer(std::move(started)) {}

private:
    std::unique_ptr<platform::ViewTimer> timer;
};

void turn(void* view)
{
    static_cast<Vst3View*>(view)->timer();
}

} // namespace

const char* windowType()
{
    return V3_VIEW_PLATFORM_TYPE_HWND;
}

std::unique_ptr<Turns> startTurns(Vst3View& view, v3_plugin_frame** /*frame*/, uint64_t periodMs)
{
    std::unique_ptr<platform::ViewTimer> timer = platform::startViewTimer(static_cast<uint32_t>(periodMs), turn, &view);
    if (timer == nullptr)
        return nullptr;
    return std::make_unique<SystemTimerTurns>(std::move(timer));
}

} // namespace formats::vst3::view_platform
