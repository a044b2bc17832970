#pragma once
// A small CLAP host for the tests: loads a built .clap file through clap_entry (with the
// platform layer's module loader: the system's own, as this system's hosts load plug-ins),
// offers the host extensions a real host does (each can be withheld), records what the
// plug-in asks of it, and builds the event lists of a process call.

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/PluginModule.h"

namespace clap_test {

/// One loaded .clap file; its entry is initialised while loaded.
class ClapModule {
public:
    explicit ClapModule(const std::filesystem::path& file)
    {
        if (!library.open(file.string()))
            throw std::runtime_error("the module did not load: " + library.errorText());
        entry = static_cast<const clap_plugin_entry_t*>(library.findSymbol("clap_entry"));
        if (entry == nullptr || !entry->init(file.string().c_str()))
            throw std::runtime_error("no usable clap_entry");
        factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    }
    ~ClapModule()
    {
        if (entry != nullptr)
            entry->deinit();
        // Kept loaded, as hosts keep modules: the module's static C++ runtime lives for
        // the process.
        library.keepLoaded();
    }
    ClapModule(const ClapModule&) = delete;
    ClapModule& operator=(const ClapModule&) = delete;

    platform::PluginModule library;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;
};

/// Which host extensions the host offers.
struct HostOffers {
    bool params = true;
    bool timer = true;
    bool threadCheck = true;
    bool latency = true;
};

/// One event the plug-in sent to the host.
struct SentEvent {
    uint16_t type = 0;
    clap_id param = CLAP_INVALID_ID;
    double value = 0.0;
    uint32_t time = 0;
};

/// Input events of one call, in the order added (the host keeps them sorted by time).
class InputEvents {
public:
    InputEvents()
    {
        list.ctx = this;
        list.size = [](const clap_input_events_t* l) {
            return static_cast<uint32_t>(static_cast<const InputEvents*>(l->ctx)->events.size());
        };
        list.get = [](const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t* {
            const auto* self = static_cast<const InputEvents*>(l->ctx);
            return index < self->events.size() ? &self->events[index].header : nullptr;
        };
    }
    InputEvents(const InputEvents&) = delete;
    InputEvents& operator=(const InputEvents&) = delete;

    void value(clap_id param, double v, uint32_t time = 0)
    {
        clap_event_param_value_t event{};
        event.header = {sizeof(event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
        event.param_id = param;
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = v;
        events.push_back(event);
    }
    void clear() { events.clear(); }

    clap_input_events_t list{};
    std::vector<clap_event_param_value_t> events;
};

/// Output events of one call; refuses pushes beyond `capacity`.
class OutputEvents {
public:
    OutputEvents()
    {
        list.ctx = this;
        list.try_push = [](const clap_output_events_t* l, const clap_event_header_t* header) {
            auto* self = static_cast<OutputEvents*>(l->ctx);
            if (self->events.size() >= self->capacity || header == nullptr)
                return false;
            SentEvent sent;
            sent.type = header->type;
            sent.time = header->time;
            if (header->type == CLAP_EVENT_PARAM_VALUE) {
                const auto* event = reinterpret_cast<const clap_event_param_value_t*>(header);
                sent.param = event->param_id;
                sent.value = event->value;
            } else if (header->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header->type == CLAP_EVENT_PARAM_GESTURE_END) {
                sent.param = reinterpret_cast<const clap_event_param_gesture_t*>(header)->param_id;
            }
            self->events.push_back(sent);
            return true;
        };
    }
    OutputEvents(const OutputEvents&) = delete;
    OutputEvents& operator=(const OutputEvents&) = delete;

    clap_output_events_t list{};
    std::vector<SentEvent> events;
    size_t capacity = SIZE_MAX;
};

/// The host of one plug-in instance. The thread that makes it is the main thread; the
/// audio thread is the one named by `audioThread` (the main thread until set).
class ClapTestHost {
public:
    ClapTestHost(const ClapModule& module, const char* pluginId, HostOffers offers = {})
        : offered(offers), mainThread(std::this_thread::get_id()), audioThread(mainThread)
    {
        host.clap_version = CLAP_VERSION;
        host.host_data = this;
        host.name = "Edgeform Test Host";
        host.vendor = "Tests";
        host.url = "";
        host.version = "1.0";
        host.get_extension = &ClapTestHost::extension;
        host.request_restart = [](const clap_host_t* h) { self(h)->restartRequests++; };
        host.request_process = [](const clap_host_t* h) { self(h)->processRequests++; };
        host.request_callback = [](const clap_host_t* h) { self(h)->callbackRequests++; };

        params.rescan = [](const clap_host_t* h, clap_param_rescan_flags flags) {
            self(h)->rescans++;
            self(h)->lastRescanFlags = flags;
        };
        params.clear = [](const clap_host_t*, clap_id, clap_param_clear_flags) {};
        params.request_flush = [](const clap_host_t* h) { self(h)->flushRequests++; };
        latency.changed = [](const clap_host_t* h) { self(h)->latencyChanges++; };
        threads.is_main_thread = [](const clap_host_t* h) { return std::this_thread::get_id() == self(h)->mainThread; };
        threads.is_audio_thread = [](const clap_host_t* h) {
            return std::this_thread::get_id() == self(h)->audioThread;
        };
        timers.register_timer = [](const clap_host_t* h, uint32_t period, clap_id* id) {
            ClapTestHost* me = self(h);
            me->timerPeriods.push_back(period);
            *id = me->nextTimer++;
            me->liveTimers.push_back(*id);
            return true;
        };
        timers.unregister_timer = [](const clap_host_t* h, clap_id id) {
            auto& live = self(h)->liveTimers;
            for (auto it = live.begin(); it != live.end(); ++it) {
                if (*it == id) {
                    live.erase(it);
                    return true;
                }
            }
            return false;
        };

        plugin = module.factory->create_plugin(module.factory, &host, pluginId);
        if (plugin == nullptr || !plugin->init(plugin))
            throw std::runtime_error(std::string("the plug-in ") + pluginId + " did not start");
    }
    ~ClapTestHost()
    {
        if (plugin != nullptr)
            plugin->destroy(plugin);
    }
    ClapTestHost(const ClapTestHost&) = delete;
    ClapTestHost& operator=(const ClapTestHost&) = delete;

    template <typename Extension>
    const Extension* get(const char* id) const
    {
        return static_cast<const Extension*>(plugin->get_extension(plugin, id));
    }
    const clap_plugin_params_t* paramsExt() const { return get<clap_plugin_params_t>(CLAP_EXT_PARAMS); }
    const clap_plugin_state_t* stateExt() const { return get<clap_plugin_state_t>(CLAP_EXT_STATE); }
    const clap_plugin_gui_t* guiExt() const { return get<clap_plugin_gui_t>(CLAP_EXT_GUI); }

    /// Activates and starts processing.
    bool start(double rate = 48000.0, uint32_t maxFrames = 512)
    {
        return plugin->activate(plugin, rate, 1, maxFrames) && plugin->start_processing(plugin);
    }
    void stop()
    {
        plugin->stop_processing(plugin);
        plugin->deactivate(plugin);
    }

    /// One process call over `channels` buffers of `frames` each (in place when the
    /// pointers are the same). Allocates nothing once the event lists have room.
    clap_process_status process(std::vector<float*>& inputs, std::vector<float*>& outputs, uint32_t frames,
                                const InputEvents* in = nullptr, OutputEvents* out = nullptr)
    {
        static InputEvents none;
        static OutputEvents ignored;
        ignored.events.clear();
        clap_audio_buffer_t input{};
        input.data32 = inputs.data();
        input.channel_count = static_cast<uint32_t>(inputs.size());
        clap_audio_buffer_t output{};
        output.data32 = outputs.data();
        output.channel_count = static_cast<uint32_t>(outputs.size());
        clap_process_t block{};
        block.steady_time = -1;
        block.frames_count = frames;
        block.audio_inputs = &input;
        block.audio_outputs = &output;
        block.audio_inputs_count = 1;
        block.audio_outputs_count = 1;
        block.in_events = in != nullptr ? &in->list : &none.list;
        block.out_events = out != nullptr ? &out->list : &ignored.list;
        return plugin->process(plugin, &block);
    }

    /// Calls on_timer for every live timer, as a host's idle does.
    void fireTimers()
    {
        const auto* timer = get<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
        const std::vector<clap_id> live = liveTimers;
        for (clap_id id : live)
            timer->on_timer(plugin, id);
    }

    const clap_plugin_t* plugin = nullptr;
    clap_host_t host{};
    HostOffers offered;
    std::thread::id mainThread;
    std::thread::id audioThread;
    int restartRequests = 0;
    int processRequests = 0;
    int callbackRequests = 0;
    int rescans = 0;
    clap_param_rescan_flags lastRescanFlags = 0;
    int flushRequests = 0;
    int latencyChanges = 0;
    std::vector<uint32_t> timerPeriods;
    std::vector<clap_id> liveTimers;
    clap_id nextTimer = 7;
    /// Further host extensions a test offers, by id (the host does not own them).
    std::vector<std::pair<std::string, const void*>> moreExtensions;

private:
    static ClapTestHost* self(const clap_host_t* h) { return static_cast<ClapTestHost*>(h->host_data); }
    static const void* extension(const clap_host_t* h, const char* id)
    {
        ClapTestHost* me = self(h);
        if (std::strcmp(id, CLAP_EXT_PARAMS) == 0 && me->offered.params)
            return &me->params;
        if (std::strcmp(id, CLAP_EXT_LATENCY) == 0 && me->offered.latency)
            return &me->latency;
        if (std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0 && me->offered.threadCheck)
            return &me->threads;
        if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0 && me->offered.timer)
            return &me->timers;
        for (const auto& extra : me->moreExtensions) {
            if (extra.first == id)
                return extra.second;
        }
        return nullptr;
    }

    clap_host_params_t params{};
    clap_host_latency_t latency{};
    clap_host_thread_check_t threads{};
    clap_host_timer_support_t timers{};
};

/// A stream over a byte vector that moves at most `step` bytes per call, as some hosts'
/// streams do; `failAfter` bytes in, it reports an error.
struct MemoryStream {
    std::vector<uint8_t> bytes;
    size_t position = 0;
    size_t step = SIZE_MAX;
    size_t failAfter = SIZE_MAX;
    int calls = 0;

    clap_ostream_t output()
    {
        clap_ostream_t s{};
        s.ctx = this;
        s.write = [](const clap_ostream_t* st, const void* buffer, uint64_t size) -> int64_t {
            auto* me = static_cast<MemoryStream*>(st->ctx);
            me->calls++;
            if (me->bytes.size() >= me->failAfter)
                return -1;
            const size_t n = static_cast<size_t>(std::min<uint64_t>(size, me->step));
            const auto* data = static_cast<const uint8_t*>(buffer);
            me->bytes.insert(me->bytes.end(), data, data + n);
            return static_cast<int64_t>(n);
        };
        return s;
    }
    clap_istream_t input()
    {
        clap_istream_t s{};
        s.ctx = this;
        s.read = [](const clap_istream_t* st, void* buffer, uint64_t size) -> int64_t {
            auto* me = static_cast<MemoryStream*>(st->ctx);
            me->calls++;
            if (me->position >= me->failAfter)
                return -1;
            const size_t left = me->bytes.size() - me->position;
            const size_t n = static_cast<size_t>(std::min<uint64_t>(std::min<uint64_t>(size, me->step), left));
            // An empty stream has no bytes to copy from at all.
            if (n > 0)
                std::memcpy(buffer, me->bytes.data() + me->position, n);
            me->position += n;
            return static_cast<int64_t>(n);
        };
        return s;
    }
};

}  // namespace clap_test
