/*
 * Plays the host's half of a VST3 session inside the test process. Vst3Module loads the library
 * and holds its factory; Vst3Instance makes one object from that factory and calls it through
 * three interface pointers. Calls in the other direction arrive at objects built on HostObject,
 * whose static functions turn the raw `self` back into the object and, through `owner`, reach the
 * struct that records the call. Their reference counts are kept but free nothing, so these objects
 * must outlive the plug-in's use of them. An instance is started before it processes and stopped
 * before it is started again.
 */
#pragma once
// A small VST3 host for the tests, written from the plain-C VST3 headers: loads a built
// bundle's module (with the platform layer's module loader: the system's own, as this
// system's hosts load plug-ins), makes instances through its factory, and offers the host
// objects a real host does (application, component handler, streams, parameter changes, a
// plug-in frame with a run loop), each recording what the plug-in asks of it.

#include <travesty/audio_processor.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/factory.h>
#include <travesty/host.h>
#include <travesty/view.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/PluginModule.h"

namespace vst3_test {

/// UTF-16 text of a VST3 string, as plain ASCII/UTF-8 for the checks (the texts are ASCII).
inline std::string narrow(const int16_t* text, size_t units = 128)
{
    std::string out;
    // Stops at the first zero or after `units`, so a field without a final zero isn't overrun.
    // Units beyond one byte lose their upper half: 0x20AC would come out as the byte 0xAC.
    for (size_t i = 0; i < units && text[i] != 0; ++i)
        out.push_back(static_cast<char>(text[i]));
    return out;
}

// Cuts text that doesn't fit and always ends it with a zero: of 200 characters, 127 are written
// and the zero goes to index 127. `units` must be at least one, as the zero is written in any
// case.
inline void widen(const std::string& text, int16_t* out, size_t units = 128)
{
    size_t i = 0;
    // Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes 0x00E9 and not a
    // negative unit.
    for (; i + 1 < units && i < text.size(); ++i)
        out[i] = static_cast<int16_t>(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}

/// The host side of an object: one interface table, a reference count that starts at one
/// (the test's), and queryInterface for the ids given.
template <typename Table> struct HostObject {
    // Must stay the first member, and the struct must have no virtual functions: the plug-in takes
    // the object's address as a pointer to a table pointer, so the table has to lie at offset
    // zero.
    const Table* table;
    // Atomic, since a plug-in may count from more than one thread. It also makes the object
    // impossible to copy, so the `owner` pointers in the derived objects can't end up in a copy.
    std::atomic<int32_t> references{1};
    // Holds pointers to the ids, not copies, so they have to be constants that live as long as the
    // object.
    std::vector<const uint8_t*> ids;

    HostObject(const Table* t, std::vector<const uint8_t*> answered) : table(t), ids(std::move(answered))
    {
        // The base interface is added here, so callers list just the specific ids.
        ids.push_back(v3_funknown_iid);
    }
    void** pointer() { return reinterpret_cast<void**>(this); }

    // Valid only for an address handed out by pointer(). Derived objects have this struct as their
    // single base, so their address is the same.
    static HostObject* of(void* self) { return static_cast<HostObject*>(self); }
    // One table serves all the ids, so a match returns the object itself and adds a reference that
    // the caller has to give back: a fresh object goes from 1 to 2. For other ids the result is
    // set to null and the count stays.
    static v3_result V3_API query(void* self, const v3_tuid iid, void** out)
    {
        for (const uint8_t* id : of(self)->ids) {
            if (v3_tuid_match(iid, id)) {
                of(self)->references++;
                *out = self;
                return V3_OK;
            }
        }
        *out = nullptr;
        return V3_NO_INTERFACE;
    }
    static uint32_t V3_API ref(void* self) { return static_cast<uint32_t>(++of(self)->references); }
    // Reaching zero destroys nothing; the test owns the object and reads `references` afterwards
    // to see whether the plug-in gave back what it took.
    static uint32_t V3_API unref(void* self) { return static_cast<uint32_t>(--of(self)->references); }
};

/// The host's application object, given to initialize.
struct HostApplication {
    struct Object : HostObject<v3_host_application_cpp> {
        using HostObject::HostObject;
    };
    // The output is a field of 128 units, which is widen's default limit.
    static v3_result V3_API name(void*, v3_str_128 out)
    {
        widen("Edgeform Test Host", out);
        return V3_OK;
    }
    // Plug-ins ask here for messages and attribute lists. This host has none, so a plug-in under
    // test has to manage without them.
    static v3_result V3_API create(void*, v3_tuid, v3_tuid, void** obj)
    {
        *obj = nullptr;
        return V3_NOT_IMPLEMENTED;
    }
    // The braces follow the field order of the C structs: the three base functions first, then the
    // interface's own. A swapped pair of the same type would compile and call the wrong function.
    static constexpr v3_host_application_cpp kTable{{Object::query, Object::ref, Object::unref}, {name, create}};
    Object object{&kTable, {v3_host_application_iid}};
    v3_funknown** context() { return reinterpret_cast<v3_funknown**>(&object); }
};

/// What the plug-in told the host through IComponentHandler.
struct Edit {
    // Entries are stored in the order of the calls, so a complete gesture reads kBegin, one or
    // more kPerform, kEnd.
    enum Kind { kBegin, kPerform, kEnd } kind;
    v3_param_id id;
    // Only kPerform carries a value; the other two kinds store 0.0.
    double value;
};

struct ComponentHandler {
    // Base functions first, handler functions directly after them: this is the layout the plug-in
    // expects behind the interface pointer.
    struct Table : v3_funknown {
        v3_component_handler handler;
    };
    struct Object : HostObject<Table> {
        using HostObject::HostObject;
        // Leads from the object the plug-in knows to the struct with the records. Null until the
        // constructor of ComponentHandler sets it.
        ComponentHandler* owner = nullptr;
    };
    static ComponentHandler& me(void* self) { return *static_cast<Object*>(self)->owner; }
    static v3_result V3_API begin(void* self, v3_param_id id)
    {
        me(self).edits.push_back({Edit::kBegin, id, 0.0});
        return V3_OK;
    }
    static v3_result V3_API perform(void* self, v3_param_id id, double value)
    {
        me(self).edits.push_back({Edit::kPerform, id, value});
        return V3_OK;
    }
    static v3_result V3_API end(void* self, v3_param_id id)
    {
        me(self).edits.push_back({Edit::kEnd, id, 0.0});
        return V3_OK;
    }
    // The flags are a mask, so one call can announce several things; the mask is stored whole and
    // taken apart in restartsWith.
    static v3_result V3_API restart(void* self, int32_t flags)
    {
        me(self).restarts.push_back(flags);
        return V3_OK;
    }
    static constexpr Table kTable{{Object::query, Object::ref, Object::unref}, {begin, perform, end, restart}};
    Object object{&kTable, {v3_component_handler_iid}};
    // Written without a lock by whichever thread calls the handler, so read the records after
    // those calls have finished.
    std::vector<Edit> edits;
    std::vector<int32_t> restarts;

    ComponentHandler() { object.owner = this; }
    v3_component_handler** pointer() { return reinterpret_cast<v3_component_handler**>(&object); }
    // Counts calls, not flags: with restarts of 2 and 6, asking for 2 gives 2 and asking for 4
    // gives 1.
    int restartsWith(int32_t flag) const
    {
        return static_cast<int>(
            std::count_if(restarts.begin(), restarts.end(), [&](int32_t f) { return (f & flag) != 0; }));
    }
};

/// A stream over a byte vector that moves at most `step` bytes per call, as some hosts'
/// streams do; once `failAfter` bytes have passed, each call fails.
struct MemoryStream {
    struct Table : v3_funknown {
        v3_bstream stream;
    };
    struct Object : HostObject<Table> {
        using HostObject::HostObject;
        MemoryStream* owner = nullptr;
    };
    static MemoryStream& me(void* self) { return *reinterpret_cast<Object*>(self)->owner; }
    // At the end of the data a read succeeds with zero bytes done, so callers have to look at
    // `done` and not only at the result. Ten bytes with a step of 4 arrive as 4, 4, 2, then 0.
    static v3_result V3_API read(void* self, void* buffer, int32_t size, int32_t* done)
    {
        MemoryStream& s = me(self);
        s.calls++;
        // The limit is tested before copying, so a call that starts below `failAfter` may run past
        // it. A negative size is refused here because the cast below would turn it into a huge
        // one.
        if (s.position >= s.failAfter || size < 0)
            return V3_INTERNAL_ERR;
        // `position` can't exceed the size: reads add at most the remainder and seek clamps. The
        // subtraction therefore can't wrap around.
        const size_t n = std::min({static_cast<size_t>(size), s.step, s.bytes.size() - s.position});
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (n > 0)
            std::memcpy(buffer, s.bytes.data() + s.position, n);
        s.position += n;
        if (done != nullptr)
            *done = static_cast<int32_t>(n);
        return V3_OK;
    }
    // Appends at the end whatever `position` says, and doesn't move it; bytes written can be read
    // back from the start.
    static v3_result V3_API write(void* self, void* buffer, int32_t size, int32_t* done)
    {
        MemoryStream& s = me(self);
        s.calls++;
        // For writes the limit applies to the bytes held, starting content included. With
        // `failAfter` at 0 the first call fails.
        if (s.bytes.size() >= s.failAfter || size < 0)
            return V3_INTERNAL_ERR;
        // A short write is a success that reports the smaller count in `done`; the caller has to
        // send the rest itself.
        const size_t n = std::min(static_cast<size_t>(size), s.step);
        const auto* data = static_cast<const uint8_t*>(buffer);
        s.bytes.insert(s.bytes.end(), data, data + n);
        if (done != nullptr)
            *done = static_cast<int32_t>(n);
        return V3_OK;
    }
    static v3_result V3_API seek(void* self, int64_t position, int32_t mode, int64_t* result)
    {
        MemoryStream& s = me(self);
        // With 10 bytes and the position at 4, +3 from the current place gives 7, -2 from the end
        // gives 8, and 50 from the start is clamped to 10. A mode other than the first two counts
        // from the end.
        const int64_t base = mode == V3_SEEK_SET   ? 0
                             : mode == V3_SEEK_CUR ? static_cast<int64_t>(s.position)
                                                   : static_cast<int64_t>(s.bytes.size());
        // The clamp keeps the position between 0 and the size, which the subtraction in read
        // depends on.
        s.position = static_cast<size_t>(std::clamp<int64_t>(base + position, 0, static_cast<int64_t>(s.bytes.size())));
        if (result != nullptr)
            *result = static_cast<int64_t>(s.position);
        return V3_OK;
    }
    static v3_result V3_API tell(void* self, int64_t* position)
    {
        *position = static_cast<int64_t>(me(self).position);
        return V3_OK;
    }
    static constexpr Table kTable{{Object::query, Object::ref, Object::unref}, {read, write, seek, tell}};

    // With the defaults this is an empty stream that takes everything in one call, as needed for a
    // save without a step.
    explicit MemoryStream(std::vector<uint8_t> content = {}, size_t stepSize = SIZE_MAX)
        : bytes(std::move(content)), step(stepSize)
    {
        object.owner = this;
    }
    v3_bstream** pointer() { return reinterpret_cast<v3_bstream**>(&object); }

    Object object{&kTable, {v3_bstream_iid}};
    std::vector<uint8_t> bytes;
    // Moved by read and seek only.
    size_t position = 0;
    size_t step = SIZE_MAX;
    // Compared with `position` when reading and with the number of bytes held when writing; the
    // default disables it.
    size_t failAfter = SIZE_MAX;
    // Counts reads and writes, failed ones included, but not seek or tell.
    int calls = 0;
};

/// The parameter points of one process call.
class ParameterChanges {
public:
    ParameterChanges() { object.owner = this; }
    // A copy would hold objects whose `owner` still pointed into the original.
    ParameterChanges(const ParameterChanges&) = delete;
    ParameterChanges& operator=(const ParameterChanges&) = delete;

    /// Adds a point; points of one id must come in time order.
    void add(v3_param_id id, int32_t offset, double value)
    {
        // The first queue with this id takes the point at its end. Nothing is sorted, so the order
        // within a queue is the order of the calls.
        for (Queue& queue : queues) {
            if (queue.id == id) {
                queue.points.push_back({offset, value});
                return;
            }
        }
        // First point of this id: adding points for ids 2, 0 and 77 makes three queues with one
        // point each, in that order.
        queues.emplace_back();
        queues.back().id = id;
        queues.back().points.push_back({offset, value});
        // Possible only now, because the address of the queue is known once it is in its place.
        queues.back().object.owner = &queues.back();
    }
    /// Empties every queue, keeping the queues and their room: nothing is allocated for
    /// the next block's points while they fit.
    void clearPoints()
    {
        // Emptied queues still count in queueCount, so the plug-in may meet a queue with zero
        // points and has to skip it.
        for (Queue& queue : queues)
            queue.points.clear();
    }
    v3_param_changes** pointer() { return reinterpret_cast<v3_param_changes**>(&object); }

private:
    struct Point {
        // In samples from the start of the block. It isn't checked against the block length, so a
        // test can place a point beyond it.
        int32_t offset;
        double value;
    };
    // Declared ahead because the two types need each other: the object points to its queue, and
    // the queue contains the object.
    struct Queue;
    struct QueueObject : HostObject<v3_param_value_queue_cpp> {
        using HostObject::HostObject;
        Queue* owner = nullptr;
    };
    struct Queue {
        v3_param_id id = 0;
        std::vector<Point> points;
        QueueObject object{&kQueueTable, {v3_param_value_queue_iid}};
    };
    struct ChangesObject : HostObject<v3_param_changes_cpp> {
        using HostObject::HostObject;
        ParameterChanges* owner = nullptr;
    };

    static Queue& queueOf(void* self) { return *static_cast<QueueObject*>(self)->owner; }
    static v3_param_id V3_API queueId(void* self) { return queueOf(self).id; }
    static int32_t V3_API pointCount(void* self) { return static_cast<int32_t>(queueOf(self).points.size()); }
    // Index 0 is the earliest point when they were added in time order. Outside the range the
    // outputs are left untouched.
    static v3_result V3_API point(void* self, int32_t index, int32_t* offset, double* value)
    {
        const std::vector<Point>& points = queueOf(self).points;
        if (index < 0 || static_cast<size_t>(index) >= points.size())
            return V3_INVALID_ARG;
        *offset = points[static_cast<size_t>(index)].offset;
        *value = points[static_cast<size_t>(index)].value;
        return V3_OK;
    }
    // These are inputs, which the plug-in may only read; adding a point or a queue is turned down.
    static v3_result V3_API addPoint(void*, int32_t, double, int32_t*) { return V3_NOT_IMPLEMENTED; }
    static ParameterChanges& changesOf(void* self) { return *static_cast<ChangesObject*>(self)->owner; }
    static int32_t V3_API queueCount(void* self) { return static_cast<int32_t>(changesOf(self).queues.size()); }
    // Hands out a borrowed pointer: no reference is added, so the plug-in must not release it. It
    // stays valid while this object lives, also when more queues are added.
    static v3_param_value_queue** V3_API queueAt(void* self, int32_t index)
    {
        auto& queues = changesOf(self).queues;
        if (index < 0 || static_cast<size_t>(index) >= queues.size())
            return nullptr;
        return reinterpret_cast<v3_param_value_queue**>(&queues[static_cast<size_t>(index)].object);
    }
    static v3_param_value_queue** V3_API addQueue(void*, v3_param_id*, int32_t*) { return nullptr; }

    static constexpr v3_param_value_queue_cpp kQueueTable{{QueueObject::query, QueueObject::ref, QueueObject::unref},
                                                          {queueId, pointCount, point, addPoint}};
    static constexpr v3_param_changes_cpp kChangesTable{
        {ChangesObject::query, ChangesObject::ref, ChangesObject::unref}, {queueCount, queueAt, addQueue}};

    ChangesObject object{&kChangesTable, {v3_param_changes_iid}};
    // A deque keeps every queue where it was made.
    std::deque<Queue> queues;
};

/// The host's frame of a view, offering a run loop (unless withheld) whose timers and
/// descriptors the test fires itself.
struct PlugFrame {
    struct Object : HostObject<v3_plugin_frame_cpp> {
        using HostObject::HostObject;
        PlugFrame* owner = nullptr;
    };
    struct LoopObject : HostObject<v3_run_loop_cpp> {
        using HostObject::HostObject;
        PlugFrame* owner = nullptr;
    };
    // One registered timer. The period is recorded but doesn't drive anything; run() calls the
    // timer whatever its period.
    struct Timer {
        v3_timer_handler** handler;
        uint64_t period;
    };
    // The frame and the loop are two objects with separate tables, so each function has to use the
    // cast for the table it is listed in.
    static PlugFrame& frameOf(void* self) { return *static_cast<Object*>(self)->owner; }
    static PlugFrame& loopOf(void* self) { return *static_cast<LoopObject*>(self)->owner; }

    // The run loop is a separate object, so its own count goes up and the frame's stays. When the
    // loop is withheld, the query falls through to the ordinary one, which doesn't know that id
    // and refuses it.
    static v3_result V3_API frameQuery(void* self, const v3_tuid iid, void** out)
    {
        PlugFrame& me = frameOf(self);
        if (me.offersRunLoop && v3_tuid_match(iid, v3_run_loop_iid)) {
            me.loop.references++;
            *out = &me.loop;
            return V3_OK;
        }
        return Object::query(self, iid, out);
    }
    // Agrees to any size without recording it or calling the view back.
    static v3_result V3_API resize(void*, v3_plugin_view**, v3_view_rect*) { return V3_OK; }
    static constexpr v3_plugin_frame_cpp kFrameTable{{frameQuery, Object::ref, Object::unref}, {resize}};

    // One handler may be registered for several descriptors; each entry holds its own reference.
    static v3_result V3_API registerHandler(void* self, v3_event_handler** handler, int fd)
    {
        if (handler == nullptr || fd < 0)
            return V3_INVALID_ARG;
        v3_cpp_obj_ref(handler);
        loopOf(self).handlers.push_back({handler, fd});
        return V3_OK;
    }
    static v3_result V3_API unregisterHandler(void* self, v3_event_handler** handler)
    {
        auto& list = loopOf(self).handlers;
        // Removes the first entry of this handler only, so a handler with two descriptors needs
        // two calls. It returns at once, as erase ends the validity of the iterator.
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->first == handler) {
                v3_cpp_obj_unref(handler);
                list.erase(it);
                return V3_OK;
            }
        }
        return V3_INVALID_ARG;
    }
    static v3_result V3_API registerTimer(void* self, v3_timer_handler** handler, uint64_t ms)
    {
        // A period of zero is refused, so a plug-in that computes its period has to arrive at one
        // millisecond or more.
        if (handler == nullptr || ms == 0)
            return V3_INVALID_ARG;
        // Hosts keep a reference to what they call back.
        v3_cpp_obj_ref(handler);
        loopOf(self).timers.push_back({handler, ms});
        // Kept apart from `timers` so that a period can still be checked after its timer was
        // unregistered.
        loopOf(self).periods.push_back(ms);
        return V3_OK;
    }
    static v3_result V3_API unregisterTimer(void* self, v3_timer_handler** handler)
    {
        auto& list = loopOf(self).timers;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->handler == handler) {
                // Erased before the reference goes: the unref may destroy the handler, and the
                // list no longer names it by then.
                list.erase(it);
                v3_cpp_obj_unref(handler);
                return V3_OK;
            }
        }
        return V3_INVALID_ARG;
    }
    static constexpr v3_run_loop_cpp kLoopTable{{LoopObject::query, LoopObject::ref, LoopObject::unref},
                                                {registerHandler, unregisterHandler, registerTimer, unregisterTimer}};

    PlugFrame()
    {
        // Each object needs the way back to this struct, since the plug-in may call either.
        frame.owner = this;
        loop.owner = this;
    }
    v3_plugin_frame** pointer() { return reinterpret_cast<v3_plugin_frame**>(&frame); }

    /// Calls every live timer and every registered descriptor's handler once, as a host's
    /// run loop does when they are due.
    void run()
    {
        // Works on a copy because a callback may register or unregister timers, which would
        // invalidate iterators into the live list.
        const std::vector<Timer> live = timers;
        for (const Timer& timer : live)
            v3_cpp_obj(timer.handler)->on_timer(timer.handler);
        // Copied after the timers have run, so descriptors they registered are included and those
        // they removed are not.
        const auto fds = handlers;
        for (const auto& handler : fds)
            v3_cpp_obj(reinterpret_cast<v3_event_handler**>(handler.first))
                ->on_fd_is_set(handler.first, handler.second);
    }

    Object frame{&kFrameTable, {v3_plugin_frame_iid}};
    LoopObject loop{&kLoopTable, {v3_run_loop_iid}};
    // Set to false before the view asks, this shows how the plug-in copes with a host that has no
    // run loop.
    bool offersRunLoop = true;
    std::vector<Timer> timers;
    std::vector<uint64_t> periods;
    std::vector<std::pair<v3_event_handler**, int>> handlers;
};

/// One loaded module of a bundle, its entry function called and its factory held. The
/// system's own pair is used: ModuleEntry and ModuleExit on Linux, InitDll and ExitDll on
/// Windows; the names found say which.
class Vst3Module {
public:
    // Loads the library, looks up the symbols, calls the entry function and only then asks for the
    // factory: a VST3 module has to be entered first. If a step fails it throws, and the
    // destructor of this class doesn't run.
    explicit Vst3Module(const std::filesystem::path& file)
    {
        if (!library.open(file.string()))
            throw std::runtime_error("the module did not load: " + library.errorText());
        auto getFactory = reinterpret_cast<void* (*)()>(library.findSymbol("GetPluginFactory"));
        auto moduleEntry = reinterpret_cast<bool (*)(void*)>(library.findSymbol("ModuleEntry"));
        auto initDll = reinterpret_cast<bool (*)()>(library.findSymbol("InitDll"));
        moduleExit = reinterpret_cast<bool (*)()>(library.findSymbol("ModuleExit"));
        exitDll = reinterpret_cast<bool (*)()>(library.findSymbol("ExitDll"));
        // The loader keeps its handle to itself; the module does not use the one it is given.
        const bool entered = moduleEntry != nullptr ? moduleEntry(nullptr) : initDll != nullptr && initDll();
        if (getFactory == nullptr || !entered)
            throw std::runtime_error("the module lacks its entry points");
        entryName = moduleEntry != nullptr ? "ModuleEntry" : "InitDll";
        // The factory arrives with one reference, held here until the destructor releases it.
        factory = static_cast<v3_plugin_factory_cpp**>(getFactory());
        if (factory == nullptr)
            throw std::runtime_error("no factory");
    }
    ~Vst3Module()
    {
        // Released before the exit function runs, since the module may take down what the factory
        // relies on.
        if (factory != nullptr)
            (*factory)->unref(factory);
        // Prefers the same system as the constructor does, so the exit function belongs to the
        // entry function that was called.
        if (moduleExit != nullptr)
            moduleExit();
        else if (exitDll != nullptr)
            exitDll();
        // Kept loaded, as hosts keep modules: the module's static C++ runtime lives for
        // the process.
        library.keepLoaded();
    }
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    // Needs no null check: the constructor throws when there is no factory.
    v3_plugin_factory_cpp& table() const { return **factory; }
    void* symbol(const char* name) { return library.findSymbol(name); }

    platform::PluginModule library;
    const char* entryName = "";
    bool (*moduleExit)() = nullptr;
    bool (*exitDll)() = nullptr;
    v3_plugin_factory_cpp** factory = nullptr;
};

/// One instance of a class, initialised with the host's application and handler; its
/// component, processor and controller interfaces. Released, with every reference, at
/// scope exit; `lastRelease` says what the final release answered.
class Vst3Instance {
public:
    // Makes one object and asks it for its other two interfaces, so the instance holds three
    // references to it.
    Vst3Instance(const Vst3Module& module, const uint8_t* classId, bool withHandler = true)
    {
        void* made = nullptr;
        if (module.table().v1.create_instance(module.factory, classId, v3_component_iid, &made) != V3_OK ||
            made == nullptr)
            throw std::runtime_error("the class made no instance");
        component = static_cast<v3_component_cpp**>(made);
        // The application is a member, so it is still there when the destructor calls terminate.
        if ((*component)->base.initialize(component, application.context()) != V3_OK)
            throw std::runtime_error("the instance did not initialise");
        void* found = nullptr;
        (*component)->query_interface(component, v3_audio_processor_iid, &found);
        processor = static_cast<v3_audio_processor_cpp**>(found);
        // Cleared so that a failed query can't leave the processor's pointer to be taken for the
        // controller.
        found = nullptr;
        (*component)->query_interface(component, v3_edit_controller_iid, &found);
        controller = static_cast<v3_edit_controller_cpp**>(found);
        if (processor == nullptr || controller == nullptr)
            throw std::runtime_error("no processor or controller");
        (*controller)->base.initialize(controller, application.context());
        // The handler comes last, after initialisation. Without it the plug-in has nobody to
        // notify and `handler` records nothing.
        if (withHandler)
            (*controller)->ctrl.set_component_handler(controller, handler.pointer());
    }
    // Follows the order hosts use: deactivate, take the handler away, terminate, then release one
    // reference per interface. The host objects are members and are destroyed after this body, so
    // the plug-in can still call them during it.
    ~Vst3Instance()
    {
        if (component == nullptr)
            return;
        (*component)->comp.set_active(component, 0);
        (*controller)->ctrl.set_component_handler(controller, nullptr);
        (*controller)->base.terminate(controller);
        (*component)->base.terminate(component);
        (*controller)->unref(controller);
        (*processor)->unref(processor);
        (*component)->unref(component);
    }
    Vst3Instance(const Vst3Instance&) = delete;
    Vst3Instance& operator=(const Vst3Instance&) = delete;

    // These three return the function table only; each call also needs the pointer of the same
    // interface as its first argument, `processor` with proc() and so on.
    v3_audio_processor& proc() { return (*processor)->proc; }
    v3_edit_controller& ctrl() { return (*controller)->ctrl; }
    v3_component& comp() { return (*component)->comp; }

    /// setupProcessing, setActive and setProcessing, as a host starts an instance.
    bool start(double rate = 48000.0, int32_t maxBlock = 512)
    {
        v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, maxBlock, rate};
        // The order is fixed by VST3, and the chain ends at the first refusal: when the setup is
        // turned down, the instance is not activated.
        return proc().setup_processing(processor, &setup) == V3_OK && comp().set_active(component, 1) == V3_OK &&
               proc().set_processing(processor, 1) == V3_OK;
    }
    void stop()
    {
        // The reverse of start. The answers are ignored, so it can also be called on an instance
        // that never started.
        proc().set_processing(processor, 0);
        comp().set_active(component, 0);
    }

    /// One process call over channel buffers (in place when the pointers are the same).
    v3_result process(std::vector<float*>& inputs, std::vector<float*>& outputs, int32_t frames,
                      ParameterChanges* changes = nullptr, int32_t sampleSize = V3_SAMPLE_32)
    {
        // Describes one bus each way with as many channels as the vectors have entries, so an
        // empty vector yields a bus without channels.
        v3_audio_bus_buffers in{};
        in.num_channels = static_cast<int32_t>(inputs.size());
        in.channel_buffers_32 = inputs.data();
        v3_audio_bus_buffers out{};
        out.num_channels = static_cast<int32_t>(outputs.size());
        out.channel_buffers_32 = outputs.data();
        // Zeroed, so output changes, events and the process context stay null and the plug-in has
        // to do without them.
        v3_process_data data{};
        data.process_mode = V3_REALTIME;
        // Changes the announcement only; the buffers remain floats even when 64-bit samples are
        // announced.
        data.symbolic_sample_size = sampleSize;
        // Passed on unchecked so that tests can send zero or negative counts.
        data.nframes = frames;
        data.num_input_buses = 1;
        data.num_output_buses = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.input_params = changes != nullptr ? changes->pointer() : nullptr;
        return proc().process(processor, &data);
    }

    std::vector<uint8_t> saveState(size_t step = SIZE_MAX)
    {
        MemoryStream stream({}, step);
        // An empty result means the plug-in refused or the stream failed; a saved state has at
        // least its header.
        if (comp().get_state(component, stream.pointer()) != V3_OK)
            return {};
        return stream.bytes;
    }
    v3_result loadState(const std::vector<uint8_t>& bytes, size_t step = SIZE_MAX)
    {
        // Works on a copy of the bytes, so the caller's vector is unchanged and can be compared
        // afterwards.
        MemoryStream stream(bytes, step);
        return comp().set_state(component, stream.pointer());
    }

    std::string text(v3_param_id id, double value)
    {
        v3_str_128 out = {};
        // A marker in place of an exception, so a test can expect a refusal with a plain text
        // comparison.
        if (ctrl().get_parameter_string_for_value(controller, id, value, out) != V3_OK)
            return "<refused>";
        return narrow(out);
    }

    HostApplication application;
    ComponentHandler handler;
    // Each of these three pointers owns one reference to the same object; the destructor gives
    // them back.
    v3_component_cpp** component = nullptr;
    v3_audio_processor_cpp** processor = nullptr;
    v3_edit_controller_cpp** controller = nullptr;
};

} // namespace vst3_test
