// The view on Linux: embedded in an X11 window, given its turns by a timer of the run loop
// the host's frame offers. The editor's X connection is its own and is read at each turn;
// the native window does not expose its descriptor, so the timer alone drives the window.

#include "formats/vst3/Vst3View.h"

namespace formats::vst3::view_platform {
namespace {

/// The view's timer handler registered with the host's run loop, which is held meanwhile.
class RunLoopTurns final : public Turns {
public:
    RunLoopTurns(v3_run_loop** runLoop, v3_timer_handler** timerHandler) : loop(runLoop), handler(timerHandler) {}
    ~RunLoopTurns() override
    {
        v3_cpp_obj(loop)->unregister_timer(loop, handler);
        v3_cpp_obj_unref(loop);
    }
    RunLoopTurns(const RunLoopTurns&) = delete;
    RunLoopTurns& operator=(const RunLoopTurns&) = delete;

private:
    v3_run_loop** loop;
    v3_timer_handler** handler;
};

} // namespace

const char* windowType()
{
    return V3_VIEW_PLATFORM_TYPE_X11;
}

std::unique_ptr<Turns> startTurns(Vst3View& view, v3_plugin_frame** frame, uint64_t periodMs)
{
    v3_run_loop** loop = nullptr;
    if (frame == nullptr || v3_cpp_obj_query_interface(frame, v3_run_loop_iid, &loop) != V3_OK || loop == nullptr)
        return nullptr;
    auto* handler = reinterpret_cast<v3_timer_handler**>(&view.timerHandler);
    if (v3_cpp_obj(loop)->register_timer(loop, handler, periodMs) != V3_OK) {
        v3_cpp_obj_unref(loop);
        return nullptr;
    }
    return std::make_unique<RunLoopTurns>(loop, handler);
}

} // namespace formats::vst3::view_platform
