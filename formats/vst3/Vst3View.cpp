/*
 * Offers the effect's editor to the host through two interfaces of one object, a plug-in view and
 * a timer handler. The free functions recover the object from the face they are called on and
 * forward to its methods. The frame has to be set before attaching where the timer comes from it,
 * because attaching is when the turns are started. From then until removal, each timer turn
 * reaches the adapter's idle call.
 */
#include "formats/vst3/Vst3View.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "formats/common/Guarded.h"
#include "formats/vst3/Vst3Plugin.h"

namespace formats::vst3 {
namespace {

Vst3View* self(void* face)
{
    return objectOf<Vst3View>(face);
}

bool supported(const char* type)
{
    return type != nullptr && std::strcmp(type, view_platform::windowType()) == 0;
}

v3_result V3_API isPlatformTypeSupported(void* /*face*/, const char* type)
{
    return supported(type) ? V3_TRUE : V3_FALSE;
}

v3_result V3_API attached(void* face, void* parent, const char* type)
{
    return guarded<v3_result>(V3_FALSE, [&] { return self(face)->attach(parent, type); });
}

v3_result V3_API removed(void* face)
{
    return self(face)->remove();
}

// The window takes its own wheel and key input from the window system.
v3_result V3_API onWheel(void* /*face*/, float /*distance*/)
{
    return V3_FALSE;
}

v3_result V3_API onKey(void* /*face*/, int16_t /*character*/, int16_t /*code*/, int16_t /*modifiers*/)
{
    return V3_FALSE;
}

v3_result V3_API getSize(void* face, v3_view_rect* rect)
{
    return self(face)->size(rect);
}

// The window has one size.
v3_result V3_API onSize(void* face, v3_view_rect* rect)
{
    v3_view_rect own{};
    if (rect == nullptr || self(face)->size(&own) != V3_OK)
        return V3_INVALID_ARG;
    // Only the extent counts, not the position: size() starts at 0,0, so its right and bottom are
    // the width and height. For an 800 by 600 editor, {10, 20, 810, 620} is accepted.
    return rect->right - rect->left == own.right && rect->bottom - rect->top == own.bottom ? V3_OK : V3_FALSE;
}

v3_result V3_API onFocus(void* /*face*/, v3_bool /*state*/)
{
    return V3_OK;
}

v3_result V3_API setFrame(void* face, v3_plugin_frame** frame)
{
    return self(face)->setFrame(frame);
}

v3_result V3_API canResize(void* /*face*/)
{
    return V3_FALSE;
}

v3_result V3_API checkSizeConstraint(void* face, v3_view_rect* rect)
{
    v3_view_rect own{};
    if (rect == nullptr || self(face)->size(&own) != V3_OK)
        return V3_INVALID_ARG;
    // Keeps the proposed corner and replaces the extent: for an 800 by 600 editor, {10, 20, 500,
    // 500} becomes {10, 20, 810, 620}.
    rect->right = rect->left + own.right;
    rect->bottom = rect->top + own.bottom;
    return V3_OK;
}

void V3_API onTimer(void* face)
{
    guarded([&] { self(face)->timer(); });
}

} // namespace

// Entries are matched by position, so their order is the interface's own; onKey stands twice, for
// key down and key up.
const v3_plugin_view_cpp kViewTable = {
    kUnknownEntries,
    {isPlatformTypeSupported, attached, removed, onWheel, onKey, onKey, getSize, onSize, onFocus, setFrame, canResize,
     checkSizeConstraint},
};

const v3_timer_handler_cpp kTimerTable = {kUnknownEntries, {onTimer}};

v3_plugin_view** Vst3View::create(Vst3Plugin& plugin, const char* name)
{
    // "editor" is the standard name; hosts of the Carla 2.5 line ask for "view".
    const bool editorName = name != nullptr && (std::strcmp(name, "editor") == 0 || std::strcmp(name, "view") == 0);
    if (!editorName || plugin.adapter() == nullptr || !plugin.adapter()->hasEditor())
        return nullptr;
    auto* made = new (std::nothrow) Vst3View(plugin);
    // The host receives the address of the view member, not of the object; self() finds the way
    // back from it.
    return made != nullptr ? reinterpret_cast<v3_plugin_view**>(&made->view) : nullptr;
}

Vst3View::Vst3View(Vst3Plugin& owner) : plugin(owner)
{
    plugin.addReference();
}

Vst3View::~Vst3View()
{
    // Must come before the release: closing the editor goes through the plugin, which the release
    // may destroy. If the host has already removed the view, this does nothing.
    remove();
    plugin.release();
}

Interface* Vst3View::find(const v3_tuid iid)
{
    if (isOneOf(iid, {v3_funknown_iid, v3_plugin_view_iid}))
        return &view;
    if (isOneOf(iid, {v3_timer_handler_iid}))
        return &timerHandler;
    return nullptr;
}

v3_result Vst3View::attach(void* parent, const char* type)
{
    EffectAdapter* adapter = plugin.adapter();
    // An editor already open on this adapter, even through another view, refuses the attachment.
    if (parent == nullptr || !supported(type) || attached || adapter == nullptr || adapter->editorIsOpen())
        return V3_FALSE;
    // The turns first: without them there is no editor, and no window is made for nothing.
    std::unique_ptr<view_platform::Turns> started = view_platform::startTurns(*this, frame, Vst3Plugin::kEditorTimerMs);
    // If the editor fails to open, `started` goes out of scope and ends the turns, leaving the
    // view unattached.
    if (started == nullptr || !adapter->openEditor(reinterpret_cast<uintptr_t>(parent)))
        return V3_FALSE;
    turns = std::move(started);
    attached = true;
    return V3_OK;
}

v3_result Vst3View::remove()
{
    if (!attached)
        return V3_FALSE;
    // Cleared first, so that a turn arriving during the teardown finds nothing to do; the turns
    // then end before the editor they drive is closed.
    attached = false;
    turns.reset();
    if (EffectAdapter* adapter = plugin.adapter())
        adapter->closeEditor();
    return V3_OK;
}

v3_result Vst3View::size(v3_view_rect* rect) const
{
    uint32_t width = 0;
    uint32_t height = 0;
    EffectAdapter* adapter = plugin.adapter();
    if (rect == nullptr || adapter == nullptr || !adapter->editorSize(width, height))
        return V3_INVALID_ARG;
    rect->left = 0;
    rect->top = 0;
    rect->right = static_cast<int32_t>(width);
    rect->bottom = static_cast<int32_t>(height);
    return V3_OK;
}

// The frame is the host's and outlives the view's attachment; it is not counted.
v3_result Vst3View::setFrame(v3_plugin_frame** next)
{
    // Read only by attach(), so a frame set later leaves turns already running as they are.
    frame = next;
    return V3_OK;
}

void Vst3View::timer()
{
    EffectAdapter* adapter = plugin.adapter();
    if (attached && adapter != nullptr)
        adapter->idleEditor();
}

} // namespace formats::vst3
