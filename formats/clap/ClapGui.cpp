// clap.gui and clap.timer-support: the effect's editor embedded in the host's window (X11
// on Linux, an HWND on Windows: ClapWindowSystem.h), given its turn by a host timer. Every
// member is filled in: some hosts drop the whole extension over one missing function.

#include <cmath>
#include <cstring>

#include "formats/clap/ClapPlugin.h"
#include "formats/clap/ClapWindowSystem.h"
#include "formats/common/Guarded.h"

namespace formats::clap {
namespace {

ClapPlugin* mainThreadPlugin(const clap_plugin_t* record)
{
    ClapPlugin* self = ClapPlugin::from(record);
    return self != nullptr && self->onMainThread() ? self : nullptr;
}

bool isSystemApi(const char* api)
{
    return api != nullptr && std::strcmp(api, kWindowApi) == 0;
}

// Answered from what the plug-in can do alone: a scanner that offers no host extensions
// still learns that there is an editor. Whether the host can drive it is create's question.
bool isApiSupported(const clap_plugin_t* record, const char* api, bool floating)
{
    ClapPlugin* self = mainThreadPlugin(record);
    return self != nullptr && self->adapter()->hasEditor() && isSystemApi(api) && !floating;
}

bool preferredApi(const clap_plugin_t* record, const char** api, bool* floating)
{
    ClapPlugin* self = mainThreadPlugin(record);
    if (self == nullptr || !self->adapter()->hasEditor() || api == nullptr || floating == nullptr)
        return false;
    *api = kWindowApi;
    *floating = false;
    return true;
}

bool create(const clap_plugin_t* record, const char* api, bool floating)
{
    ClapPlugin* self = mainThreadPlugin(record);
    if (self == nullptr || self->guiCreated || !isApiSupported(record, api, floating))
        return false;
    // The editor lives on the host's timer; without one it would never draw.
    const clap_host_t* host = self->clapHost();
    const auto* timer = host->get_extension != nullptr
                            ? static_cast<const clap_host_timer_support_t*>(host->get_extension(host, CLAP_EXT_TIMER_SUPPORT))
                            : nullptr;
    if (timer == nullptr || timer->register_timer == nullptr || timer->unregister_timer == nullptr)
        return false;
    // A zoom chosen in the window asks the host for the new size. Set first: it is the
    // one step that may fail (memory), and then nothing else has changed.
    const auto* hostGui = static_cast<const clap_host_gui_t*>(host->get_extension(host, CLAP_EXT_GUI));
    const bool handled = guarded(false, [&] {
        self->adapter()->setEditorResizeHandler([host, hostGui](uint32_t width, uint32_t height) {
            return hostGui != nullptr && hostGui->request_resize != nullptr &&
                   hostGui->request_resize(host, width, height);
        });
        return true;
    });
    if (!handled)
        return false;
    self->hostTimer = timer;
    self->guiCreated = true;
    return true;
}

void destroy(const clap_plugin_t* record)
{
    ClapPlugin* self = mainThreadPlugin(record);
    if (self == nullptr || !self->guiCreated)
        return;
    if (self->timerRegistered)
        self->hostTimer->unregister_timer(self->clapHost(), self->timerId);
    self->timerRegistered = false;
    self->timerId = CLAP_INVALID_ID;
    self->adapter()->closeEditor();
    self->adapter()->setEditorResizeHandler(nullptr);
    self->guiCreated = false;
}

// The host's scale picks the window's zoom unless the user chose one; an unusable one is
// refused, and the desktop's scale decides.
bool setScale(const clap_plugin_t* record, double scale)
{
    ClapPlugin* self = mainThreadPlugin(record);
    if (self == nullptr || !std::isfinite(scale) || scale <= 0.0)
        return false;
    if (!guarded(false, [&] { return self->adapter()->setEditorScale(scale); }))
        return false;
    self->guiScale = scale;
    return true;
}

bool getSize(const clap_plugin_t* record, uint32_t* width, uint32_t* height)
{
    ClapPlugin* self = mainThreadPlugin(record);
    return self != nullptr && width != nullptr && height != nullptr && self->adapter()->editorSize(*width, *height);
}

bool canResize(const clap_plugin_t* /*record*/)
{
    return false;
}

bool resizeHints(const clap_plugin_t* /*record*/, clap_gui_resize_hints_t* /*hints*/)
{
    return false;
}

// The window has one size: any size asked for becomes that one.
bool adjustSize(const clap_plugin_t* record, uint32_t* width, uint32_t* height)
{
    return getSize(record, width, height);
}

bool setSize(const clap_plugin_t* record, uint32_t width, uint32_t height)
{
    uint32_t w = 0;
    uint32_t h = 0;
    return getSize(record, &w, &h) && w == width && h == height;
}

bool setParent(const clap_plugin_t* record, const clap_window_t* window)
{
    ClapPlugin* self = mainThreadPlugin(record);
    if (self == nullptr || !self->guiCreated || window == nullptr || !isSystemApi(window->api) ||
        nativeWindowHandle(*window) == 0 || self->adapter()->editorIsOpen())
        return false;
    if (!guarded(false, [&] { return self->adapter()->openEditor(nativeWindowHandle(*window)); }))
        return false;
    // Hosts look their timer extension up again for each timer; so does this.
    const clap_host_t* host = self->clapHost();
    const auto* timer = static_cast<const clap_host_timer_support_t*>(host->get_extension(host, CLAP_EXT_TIMER_SUPPORT));
    if (timer != nullptr && timer->register_timer != nullptr)
        self->hostTimer = timer;
    clap_id id = CLAP_INVALID_ID;
    if (self->hostTimer->register_timer(host, ClapPlugin::kEditorTimerMs, &id)) {
        self->timerId = id;
        self->timerRegistered = true;
        return true;
    }
    self->adapter()->closeEditor();
    return false;
}

// Only embedded windows are offered.
bool setTransient(const clap_plugin_t* /*record*/, const clap_window_t* /*window*/)
{
    return false;
}

void suggestTitle(const clap_plugin_t* /*record*/, const char* /*title*/) {}

// The window is a child of the host's: it shows and hides with its parent.
bool show(const clap_plugin_t* record)
{
    ClapPlugin* self = mainThreadPlugin(record);
    return self != nullptr && self->guiCreated;
}

bool hide(const clap_plugin_t* record)
{
    ClapPlugin* self = mainThreadPlugin(record);
    return self != nullptr && self->guiCreated;
}

void onTimer(const clap_plugin_t* record, clap_id id)
{
    ClapPlugin* self = mainThreadPlugin(record);
    if (self != nullptr && self->timerRegistered && id == self->timerId)
        guarded([&] { self->adapter()->idleEditor(); });
}

}  // namespace

const clap_plugin_gui_t kGuiExtension = {isApiSupported, preferredApi, create,    destroy,      setScale,
                                         getSize,        canResize,    resizeHints, adjustSize, setSize,
                                         setParent,      setTransient, suggestTitle, show,      hide};

const clap_plugin_timer_support_t kTimerExtension = {onTimer};

}  // namespace formats::clap
