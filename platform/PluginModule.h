#pragma once
// Loading a plug-in module file the way a host does: open it, look up an entry point,
// close it again.

#include <string>

namespace platform {

/// One loaded module file. Closed on destruction; not copyable, movable. Not for the
/// audio thread (opening and closing allocate and run the module's initialisers).
/// [main thread]
class PluginModule {
public:
    PluginModule() = default;
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;
    PluginModule(PluginModule&& other) noexcept;
    PluginModule& operator=(PluginModule&& other) noexcept;

    /// Loads the module at `path` with all its symbols bound at once and kept local to
    /// it; a module already open in this object is closed first. Answers false and
    /// keeps a description in errorText() when the system refuses the file (missing,
    /// unreadable, not a module, unresolved symbols).
    bool open(const std::string& path);

    /// Address of the exported symbol `name`; null when no module is open or the
    /// module does not export it (errorText() then says why).
    void* findSymbol(const char* name);

    /// Unloads the module; nothing happens when none is open. Every address found
    /// through findSymbol becomes invalid.
    void close();

    /// Lets go of the module without unloading it: it stays loaded until the process
    /// ends, as hosts keep modules whose static runtime would leak its buffers on unload.
    /// Addresses found through findSymbol stay valid.
    void keepLoaded() { handle = nullptr; }

    bool isOpen() const { return handle != nullptr; }

    /// The system's description of the last failure of open or findSymbol; empty
    /// after a success.
    const std::string& errorText() const { return error; }

private:
    void* handle = nullptr; ///< the system's handle of the loaded module
    std::string error;
};

} // namespace platform
