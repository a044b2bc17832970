// Plug-in modules on Windows: LoadLibraryA and GetProcAddress, as Windows hosts load them.
// The loader binds every import at load time, so a module that needs a missing DLL or
// entry is refused at once; each module's exports are its own, looked up by its handle.

#include "platform/PluginModule.h"

#include <windows.h>

#include <string>
#include <utility>

namespace platform {
namespace {

// The system's text for `code` (one line, without the trailing line break), or `fallback`
// with the code when the system has none.
std::string systemErrorText(DWORD code, const char* fallback)
{
    char buffer[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                                  sizeof buffer, nullptr);
    while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r' || buffer[length - 1] == ' ')) {
        --length;
    }
    if (length == 0) {
        return std::string(fallback) + " (error " + std::to_string(code) + ")";
    }
    return std::string(buffer, length);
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
    // No dialog about a missing DLL: the answer is this call's result.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryA(path.c_str());
    const DWORD code = GetLastError();
    SetErrorMode(previousMode);
    if (module == nullptr) {
        error = systemErrorText(code, "the module could not be loaded");
        return false;
    }
    handle = module;
    error.clear();
    return true;
}

void* PluginModule::findSymbol(const char* name)
{
    if (handle == nullptr || name == nullptr) {
        error = "no module is open";
        return nullptr;
    }
    void* address = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
    if (address == nullptr) {
        error = systemErrorText(GetLastError(), "the symbol is not exported");
        return nullptr;
    }
    error.clear();
    return address;
}

void PluginModule::close()
{
    if (handle != nullptr) {
        FreeLibrary(static_cast<HMODULE>(handle));
        handle = nullptr;
    }
}

} // namespace platform
