// Plug-in modules on Linux: the dynamic loader. Symbols are bound at load time so that a
// module with unresolved references is refused at once instead of failing mid-run, and
// kept local so two modules' equal names never bind to each other.

#include "platform/PluginModule.h"

#include <dlfcn.h>

#include <utility>

namespace platform {
namespace {

std::string lastLoaderError(const char* fallback)
{
    const char* text = dlerror();
    return text != nullptr ? std::string(text) : std::string(fallback);
}

} // namespace

PluginModule::~PluginModule()
{
    close();
}

PluginModule::PluginModule(PluginModule&& other) noexcept
    : handle(std::exchange(other.handle, nullptr)), error(std::move(other.error))
{
}

PluginModule& PluginModule::operator=(PluginModule&& other) noexcept
{
    if (this != &other) {
        close();
        handle = std::exchange(other.handle, nullptr);
        error = std::move(other.error);
    }
    return *this;
}

bool PluginModule::open(const std::string& path)
{
    close();
    dlerror();
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = lastLoaderError("the module could not be loaded");
        return false;
    }
    error.clear();
    return true;
}

void* PluginModule::findSymbol(const char* name)
{
    if (handle == nullptr || name == nullptr) {
        error = "no module is open";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(handle, name);
    if (address == nullptr) {
        error = lastLoaderError("the symbol is not exported");
        return nullptr;
    }
    error.clear();
    return address;
}

void PluginModule::close()
{
    if (handle != nullptr) {
        dlclose(handle);
        handle = nullptr;
    }
}

} // namespace platform
