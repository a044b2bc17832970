// When memory runs out inside the CLAP or the VST3 module, the host lives on: a host makes
// an instance, initialises and activates it, saves and restores its state, opens its
// editor on a private X server and lets it draw, and closes it all again, while the n-th
// allocation the module asks for fails, for every n. Each run is a child process; it
// must end normally, whatever the module refused on the way.
//
// Every allocation in the process passes through the malloc family below, the module's
// own and its libraries' (cairo, libpng, xcb) included: they bind malloc from the
// process. Only allocations during calls into the module are counted, so the test host's
// own bookkeeping never fails. Built only without sanitizers, which bring their own
// malloc.

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>
#include <execinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "formats/clap/ClapTestHost.h"
#include "formats/vst3/Vst3TestHost.h"
#include "support/SavedEnvironment.h"
#include "support/ScratchFolder.h"
#include "support/XvfbServer.h"
#include "x11host/XcbHost.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {

std::atomic<bool> gCounting{false};
// Each child's data and settings folders are below this followed by its allocation's
// number, so that every child finds its presets folder missing and seeds it from the
// system's data folder.
std::string gDataHomeStem;
long gAllocations = 0;
long gFailAt = 0;
bool gFailed = false;

// Whether the allocation being made is left alone, as one no plug-in can answer for:
// - one the host makes itself (in a callback);
// - one made under a library that does not check what it allocates: libxcb waits for
//   ever for a reply it could not make room for, libxkbcommon reads a name it could not
//   copy, fontconfig's matching follows pointers it could not fill, cairo draws with
//   pixman images pixman could not make, and so does its text drawing with glyph images,
//   and cairo_save goes on with a drawing state it could not copy;
// - one made by the dynamic loader, which aborts when it cannot make a thread's block of
//   a module's thread-local data.
// cairo's other allocations, FreeType's and libpng's, which those libraries answer with
// an error, are swept with the module's own.
bool leftAlone()
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    // Past this program's malloc and the C and C++ runtimes, the first caller is the
    // module's code or a library's; the host's own (a callback's) is left alone too.
    Dl_info program{};
    dladdr(reinterpret_cast<void*>(&leftAlone), &program);
    int first = 0;
    for (Dl_info info{}; first < count && dladdr(frames[first], &info) != 0 && info.dli_fbase == program.dli_fbase;)
        ++first;
    for (Dl_info info{}; first < count && dladdr(frames[first], &info) != 0 && info.dli_fname != nullptr &&
                         (std::strstr(info.dli_fname, "/libstdc++") != nullptr ||
                          std::strstr(info.dli_fname, "/libc.so") != nullptr);)
        ++first;
    Dl_info caller{};
    if (first < count && dladdr(frames[first], &caller) != 0 && caller.dli_fbase == program.dli_fbase)
        return true;
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        if (dladdr(frames[i], &info) == 0 || info.dli_fname == nullptr)
            continue;
        for (const char* library : {"/libxcb", "/libxkbcommon", "/libX11", "/libfontconfig", "/libpixman", "/ld-linux"}) {
            if (std::strstr(info.dli_fname, library) != nullptr)
                return true;
        }
        for (const char* function : {"cairo_show_text", "cairo_save"}) {
            if (info.dli_sname != nullptr && std::strcmp(info.dli_sname, function) == 0)
                return true;
        }
    }
    return false;
}

// The status of a child whose allocation to fail was left alone: the rest of its run
// would be a run in which nothing fails, so it ends there.
constexpr int kLeftAlone = 2;

// Whether this allocation is the one to fail. Only the n-th is looked at.
bool failNow()
{
    // The stack walk's own allocations, if any, pass.
    static thread_local bool looking = false;
    if (!gCounting.load(std::memory_order_relaxed) || looking)
        return false;
    if (++gAllocations != gFailAt)
        return false;
    looking = true;
    if (leftAlone())
        _exit(kLeftAlone);
    looking = false;
    gFailed = true;
    return true;
}

}  // namespace

extern "C" {

void* malloc(size_t size)
{
    return failNow() ? nullptr : __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    return failNow() ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size)
{
    // A realloc to nothing frees: it cannot fail.
    return size > 0 && failNow() ? nullptr : __libc_realloc(pointer, size);
}

void* memalign(size_t alignment, size_t size)
{
    return failNow() ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    return failNow() ? nullptr : __libc_memalign(alignment, size);
}

int posix_memalign(void** answer, size_t alignment, size_t size)
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    if (failNow())
        return ENOMEM;
    void* made = __libc_memalign(alignment, size);
    if (made == nullptr)
        return ENOMEM;
    *answer = made;
    return 0;
}

}  // extern "C"

namespace {

/// Runs `call` into the module with its allocations counted.
template <typename Call>
auto intoModule(Call&& call)
{
    struct Counting {
        Counting() { gCounting.store(true, std::memory_order_relaxed); }
        ~Counting() { gCounting.store(false, std::memory_order_relaxed); }
    } counting;
    return call();
}

// The editor's window on the host's, and its turns: a few, so that it draws.
constexpr int kEditorTurns = 4;
// A child that takes longer than this has hung.
constexpr unsigned kChildSeconds = 10;
// The sweep's bound: far more allocations than the whole life of an instance makes.
constexpr long kMostPoints = 20000;

constexpr int kFailedAndLived = 1;        // the child's status after a failure it survived
constexpr int kExceptionReachedHost = 3;  // and when an exception left the module

struct SweepResult {
    long points = 0;                 ///< allocations swept
    long leftAlone = 0;              ///< of which not failed
    std::vector<std::string> faults; ///< the points where the child did not end normally
};

/// How the child run of `scenario` with the n-th allocation failing ended: its wait status.
int runFailing(const std::function<void()>& scenario, long n)
{
    const pid_t child = fork();
    if (child == 0) {
        alarm(kChildSeconds);
        setenv("XDG_DATA_HOME", (gDataHomeStem + std::to_string(n) + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (gDataHomeStem + std::to_string(n) + "/config").c_str(), 1);
        gAllocations = 0;
        gFailAt = n;
        gFailed = false;
        // A C++ exception out of a plug-in's C entry ends a real host.
        try {
            scenario();
        } catch (...) {
            _exit(kExceptionReachedHost);
        }
        _exit(gFailed ? kFailedAndLived : 0);
    }
    int status = 0;
    const bool waited = child >= 0 && waitpid(child, &status, 0) == child;
    std::error_code ignored;
    std::filesystem::remove_all(gDataHomeStem + std::to_string(n), ignored);
    return waited ? status : -1;
}

bool exitedWith(int status, int code)
{
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

/// Runs `scenario` in a child for n = 1, 2, ... with the module's n-th allocation failing,
/// until a run makes fewer than n allocations.
SweepResult sweep(const std::function<void()>& scenario)
{
    SweepResult result;
    for (long n = 1; n <= kMostPoints; ++n) {
        const int status = runFailing(scenario, n);
        result.points = n;
        if (status == -1) {
            result.faults.push_back("no child for allocation " + std::to_string(n));
            break;
        }
        if (exitedWith(status, 0))
            break;
        if (exitedWith(status, kLeftAlone)) {
            ++result.leftAlone;
            continue;
        }
        if (exitedWith(status, kFailedAndLived))
            continue;
        result.faults.push_back("allocation " + std::to_string(n) + ": " +
                                (exitedWith(status, kExceptionReachedHost) ? std::string("an exception reached the host")
                                 : WIFSIGNALED(status) ? std::string(strsignal(WTERMSIG(status)))
                                                       : "exit " + std::to_string(WEXITSTATUS(status))));
    }
    std::printf("%ld allocations swept, %ld of them left alone\n", result.points, result.leftAlone);
    return result;
}

std::string faultList(const SweepResult& result)
{
    std::string text;
    for (const std::string& fault : result.faults)
        text += "\n  " + fault;
    return text;
}

class ModuleAllocationFailure : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new testing_host::XvfbServer;
        if (server->running())
            environment.set("DISPLAY", server->display());
        home = new testing_host::ScratchFolder("edgeform-allocation-failure-");
        environment.set("HOME", home->path.string());
        environment.set("XDG_DATA_HOME", (home->path / "data").string());
        gDataHomeStem = (home->path / "child-").string();
        // A system-wide install's factory presets, which the editor copies into each
        // child's missing presets folder when it opens: that copy is swept too.
        const std::filesystem::path system = home->path / "system";
        const std::filesystem::path factory = system / "Tamrel/Corvel Plugins/Presets/Native/Corvel Edgeform";
        std::filesystem::create_directories(factory);
        for (const char* folder : {"Bass", "Drums", "Guitar", "Mix Bus", "Vocals"})
            std::filesystem::copy(std::filesystem::path(EDGEFORM_FACTORY_PRESETS) / folder, factory / folder,
                                  std::filesystem::copy_options::recursive);
        environment.set("XDG_DATA_DIRS", system.string());
        environment.set("XDG_CONFIG_HOME", (home->path / "config").string());
        // The process's font configuration is read once, before the sweep, as a host
        // with a window of its own has read it: the sweep is of the module's allocations,
        // not of the configuration files' parsing.
        FcInit();
        // The stack walk loads its unwinder on first use.
        void* frames[4];
        backtrace(frames, 4);
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
        delete home;
        home = nullptr;
        environment.restore();
    }
    void SetUp() override
    {
        if (!server->running())
            GTEST_SKIP() << "the editor needs a virtual X server: " << server->error();
    }

    static testing_host::XvfbServer* server;
    static testing_host::ScratchFolder* home;
    static testing_host::SavedEnvironment environment;
};

testing_host::XvfbServer* ModuleAllocationFailure::server = nullptr;
testing_host::ScratchFolder* ModuleAllocationFailure::home = nullptr;
testing_host::SavedEnvironment ModuleAllocationFailure::environment;

// -- CLAP: a host of the plainest kind, whose callbacks allocate nothing -------------------

struct ClapHost {
    ClapHost()
    {
        host.clap_version = CLAP_VERSION;
        host.host_data = this;
        host.name = "Allocation Failure Host";
        host.vendor = "Tests";
        host.url = "";
        host.version = "1.0";
        host.get_extension = [](const clap_host_t* h, const char* id) -> const void* {
            auto* me = static_cast<ClapHost*>(h->host_data);
            if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0)
                return &me->timers;
            if (std::strcmp(id, CLAP_EXT_PARAMS) == 0)
                return &me->params;
            if (std::strcmp(id, CLAP_EXT_LATENCY) == 0)
                return &me->latency;
            return nullptr;
        };
        host.request_restart = [](const clap_host_t*) {};
        host.request_process = [](const clap_host_t*) {};
        host.request_callback = [](const clap_host_t*) {};
        params.rescan = [](const clap_host_t*, clap_param_rescan_flags) {};
        params.clear = [](const clap_host_t*, clap_id, clap_param_clear_flags) {};
        params.request_flush = [](const clap_host_t*) {};
        latency.changed = [](const clap_host_t*) {};
        timers.register_timer = [](const clap_host_t* h, uint32_t, clap_id* id) {
            auto* me = static_cast<ClapHost*>(h->host_data);
            *id = 7;
            me->timerLive = true;
            return true;
        };
        timers.unregister_timer = [](const clap_host_t* h, clap_id) {
            static_cast<ClapHost*>(h->host_data)->timerLive = false;
            return true;
        };
    }

    clap_host_t host{};
    clap_host_params_t params{};
    clap_host_latency_t latency{};
    clap_host_timer_support_t timers{};
    bool timerLive = false;
};

TEST_F(ModuleAllocationFailure, ClapHostLivesThroughEveryFailedAllocation)
{
    clap_test::ClapModule module(EDGEFORM_CLAP_PATH);
    const SweepResult result = sweep([&] {
        x11host_test::XcbHost xhost(server->display());
        const xcb_window_t parent = xhost.createWindow(10, 10, 480, 400);
        ClapHost host;
        const clap_plugin_t* plugin = intoModule([&] {
            return module.factory->create_plugin(module.factory, &host.host, "com.keltplugins.corvel.edgeform");
        });
        if (plugin == nullptr)
            return;
        if (intoModule([&] { return plugin->init(plugin); })) {
            if (intoModule([&] { return plugin->activate(plugin, 48000.0, 1, 512); }))
                intoModule([&] { plugin->deactivate(plugin); });
            const auto* state = static_cast<const clap_plugin_state_t*>(
                intoModule([&] { return plugin->get_extension(plugin, CLAP_EXT_STATE); }));
            clap_test::MemoryStream saved;
            saved.bytes.reserve(1 << 20);
            const clap_ostream_t out = saved.output();
            if (state != nullptr && intoModule([&] { return state->save(plugin, &out); })) {
                const clap_istream_t in = saved.input();
                intoModule([&] { return state->load(plugin, &in); });
            }
            const auto* gui = static_cast<const clap_plugin_gui_t*>(
                intoModule([&] { return plugin->get_extension(plugin, CLAP_EXT_GUI); }));
            const auto* timer = static_cast<const clap_plugin_timer_support_t*>(
                intoModule([&] { return plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT); }));
            if (gui != nullptr && intoModule([&] { return gui->create(plugin, CLAP_WINDOW_API_X11, false); })) {
                clap_window_t window{};
                window.api = CLAP_WINDOW_API_X11;
                window.x11 = parent;
                if (intoModule([&] { return gui->set_parent(plugin, &window); })) {
                    for (int turn = 0; turn < kEditorTurns && host.timerLive && timer != nullptr; ++turn)
                        intoModule([&] { timer->on_timer(plugin, 7); });
                }
                intoModule([&] { gui->destroy(plugin); });
            }
        }
        intoModule([&] { plugin->destroy(plugin); });
    });
    EXPECT_TRUE(result.faults.empty()) << result.faults.size() << " of " << result.points
                                       << " failed allocations ended the host:" << faultList(result);
    EXPECT_LT(result.points, kMostPoints) << "the sweep did not reach the end";
    EXPECT_GT(result.points, 100) << "the module's allocations were not counted";
}

// -- VST3 ---------------------------------------------------------------------------------

constexpr v3_tuid kStereoClass = V3_ID(0x4BAC1418, 0xF78340EC, 0x99E4B5B7, 0xD3EC5E07);

TEST_F(ModuleAllocationFailure, Vst3HostLivesThroughEveryFailedAllocation)
{
    vst3_test::Vst3Module module(EDGEFORM_VST3_MODULE_PATH);
    const SweepResult result = sweep([&] {
        x11host_test::XcbHost xhost(server->display());
        const xcb_window_t parent = xhost.createWindow(10, 10, 480, 400);
        vst3_test::HostApplication application;
        vst3_test::PlugFrame frame;
        frame.timers.reserve(8);
        frame.periods.reserve(8);
        frame.handlers.reserve(8);
        void* made = nullptr;
        intoModule([&] {
            return module.table().v1.create_instance(module.factory, kStereoClass, v3_component_iid, &made);
        });
        if (made == nullptr)
            return;
        auto** component = static_cast<v3_component_cpp**>(made);
        if (intoModule([&] { return (*component)->base.initialize(component, application.context()); }) == V3_OK) {
            void* found = nullptr;
            intoModule([&] { return (*component)->query_interface(component, v3_audio_processor_iid, &found); });
            auto** processor = static_cast<v3_audio_processor_cpp**>(found);
            found = nullptr;
            intoModule([&] { return (*component)->query_interface(component, v3_edit_controller_iid, &found); });
            auto** controller = static_cast<v3_edit_controller_cpp**>(found);
            if (processor != nullptr && controller != nullptr) {
                intoModule([&] { return (*controller)->base.initialize(controller, application.context()); });
                v3_process_setup setup{};
                setup.process_mode = V3_REALTIME;
                setup.symbolic_sample_size = V3_SAMPLE_32;
                setup.max_block_size = 512;
                setup.sample_rate = 48000.0;
                if (intoModule([&] { return (*processor)->proc.setup_processing(processor, &setup); }) == V3_OK &&
                    intoModule([&] { return (*component)->comp.set_active(component, 1); }) == V3_OK)
                    intoModule([&] { return (*component)->comp.set_active(component, 0); });
                vst3_test::MemoryStream saved;
                saved.bytes.reserve(1 << 20);
                if (intoModule([&] { return (*component)->comp.get_state(component, saved.pointer()); }) == V3_OK) {
                    vst3_test::MemoryStream restored(saved.bytes);
                    intoModule([&] { return (*component)->comp.set_state(component, restored.pointer()); });
                    vst3_test::MemoryStream shown(saved.bytes);
                    intoModule([&] { return (*controller)->ctrl.set_component_state(controller, shown.pointer()); });
                }
                v3_plugin_view** view = intoModule([&] { return (*controller)->ctrl.create_view(controller, "editor"); });
                if (view != nullptr) {
                    intoModule([&] { return v3_cpp_obj(view)->set_frame(view, frame.pointer()); });
                    if (intoModule([&] {
                            return v3_cpp_obj(view)->attached(view, reinterpret_cast<void*>(uintptr_t{parent}),
                                                              V3_VIEW_PLATFORM_TYPE_X11);
                        }) == V3_OK) {
                        // The run loop's turns, without the copies its own run() makes.
                        for (int turn = 0; turn < kEditorTurns; ++turn) {
                            for (size_t i = 0; i < frame.timers.size(); ++i) {
                                v3_timer_handler** handler = frame.timers[i].handler;
                                intoModule([&] { v3_cpp_obj(handler)->on_timer(handler); });
                            }
                            for (size_t i = 0; i < frame.handlers.size(); ++i) {
                                v3_event_handler** handler = frame.handlers[i].first;
                                const int fd = frame.handlers[i].second;
                                intoModule([&] { v3_cpp_obj(handler)->on_fd_is_set(handler, fd); });
                            }
                        }
                        intoModule([&] { return v3_cpp_obj(view)->removed(view); });
                    }
                    intoModule([&] { return v3_cpp_obj_unref(view); });
                }
                intoModule([&] { return (*controller)->base.terminate(controller); });
            }
            if (controller != nullptr)
                intoModule([&] { return v3_cpp_obj_unref(controller); });
            if (processor != nullptr)
                intoModule([&] { return v3_cpp_obj_unref(processor); });
            intoModule([&] { return (*component)->base.terminate(component); });
        }
        intoModule([&] { return v3_cpp_obj_unref(component); });
    });
    EXPECT_TRUE(result.faults.empty()) << result.faults.size() << " of " << result.points
                                       << " failed allocations ended the host:" << faultList(result);
    EXPECT_LT(result.points, kMostPoints) << "the sweep did not reach the end";
    EXPECT_GT(result.points, 100) << "the module's allocations were not counted";
}

}  // namespace
