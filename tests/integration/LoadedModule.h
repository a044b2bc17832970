#pragma once
// Loads a built plug-in module the way a host does and drives instances through the
// AEffect record only.

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "formats/vst2/AEffect.h"
#include "support/HostRequests.h"

namespace testing_host {

using EntryPoint = AEffect* (*)(audioMasterCallback);

/// One dlopen'ed module file; unloaded on destruction.
class LoadedModule {
public:
    explicit LoadedModule(const std::filesystem::path& file)
    {
        // Kept mapped after dlclose, as hosts keep modules: the module's static C++ runtime
        // holds buffers for the life of the process, which unloading would turn into leaks.
        handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (handle == nullptr)
            throw std::runtime_error(std::string("dlopen failed: ") + dlerror());
    }
    ~LoadedModule()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    EntryPoint entry(const char* name) const { return reinterpret_cast<EntryPoint>(dlsym(handle, name)); }

    AEffect* create(audioMasterCallback host, const char* name = "VSTPluginMain") const
    {
        EntryPoint main = entry(name);
        return main != nullptr ? main(host) : nullptr;
    }

private:
    void* handle = nullptr;
};

/// A scratch folder holding copies of the built module under chosen names.
class ModuleCopies {
public:
    ModuleCopies()
    {
        char pattern[] = "/tmp/edgeform-modules-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr)
            throw std::runtime_error("mkdtemp failed");
        folder = made;
    }
    ~ModuleCopies()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ModuleCopies(const ModuleCopies&) = delete;
    ModuleCopies& operator=(const ModuleCopies&) = delete;

    /// Copies the built module to folder/relative and answers the full path. An existing
    /// copy is kept: overwriting a loaded module would corrupt its mapping.
    std::filesystem::path copy(const std::filesystem::path& built, const std::string& relative) const
    {
        const std::filesystem::path target = folder / relative;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(built, target, std::filesystem::copy_options::skip_existing);
        return target;
    }

private:
    std::filesystem::path folder;
};

}  // namespace testing_host
