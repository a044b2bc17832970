#pragma once
// The effect's editor as an IPlugView: embedded in the host's window, given its turns by
// a timer (on Linux, one of the host frame's IRunLoop).

#include <cstdint>
#include <memory>

#include "formats/vst3/Vst3Abi.h"
#include "formats/vst3/Vst3Object.h"

namespace formats::vst3 {

class Vst3Plugin;
class Vst3View;

extern const v3_plugin_view_cpp kViewTable;
extern const v3_timer_handler_cpp kTimerTable;

/// What differs per system, one file each (Vst3ViewLinux.cpp, Vst3ViewWin32.cpp).
namespace view_platform {
/// The platform type the view embeds in: "X11EmbedWindowID" or "HWND".
const char* windowType();

/// The editor's regular turns while the view is attached; they stop when it is destroyed.
class Turns {
public:
    virtual ~Turns() = default;
};
/// Starts calling `view.timer()` every `periodMs`: on Linux from a timer of the run loop
/// the host's frame offers, elsewhere from a timer of the system's. Null when there is no
/// way: the view then has no editor.
std::unique_ptr<Turns> startTurns(Vst3View& view, v3_plugin_frame** frame, uint64_t periodMs);
} // namespace view_platform

/// One view of an instance; it keeps the instance alive. Every call on the host's
/// user-interface thread.
class Vst3View final : public Vst3Object {
public:
    /// A new view for the host, or null when `name` is neither "editor" nor "view" or there
    /// is no editor.
    static v3_plugin_view** create(Vst3Plugin& plugin, const char* name);
    ~Vst3View() override;

    v3_result attach(void* parent, const char* type);
    v3_result remove();
    v3_result size(v3_view_rect* rect) const;
    v3_result setFrame(v3_plugin_frame** frame);
    void timer();

    Interface view{&kViewTable, this};
    Interface timerHandler{&kTimerTable, this};

private:
    explicit Vst3View(Vst3Plugin& owner);
    Interface* find(const v3_tuid iid) override;

    Vst3Plugin& plugin;
    v3_plugin_frame** frame = nullptr;
    std::unique_ptr<view_platform::Turns> turns;
    bool attached = false;
};

} // namespace formats::vst3
