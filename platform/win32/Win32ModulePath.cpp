// Module path and module handle on Windows, recorded by the module's entry DllMain.
//
// The loader calls DllMain with the module's own handle before the host can call into
// the module; GetModuleFileNameA then reports the full name under which the host loaded
// this file, which is what decides mono or stereo. DllMain runs under the loader lock,
// so it only stores values and pins a plug-in module: no allocation, no library loading.

#include "platform/ModulePath.h"
#include "platform/win32/Win32Module.h"

#include <windows.h>

namespace {

// Written by DllMain while the module loads; read-only afterwards. Plain zero-filled
// storage, valid before any constructor runs.
HMODULE gModuleInstance = nullptr;
char gModulePath[MAX_PATH];

// A byte inside this module, to find the module from an address when DllMain was never
// called (the code is linked into an executable).
const char kModuleAnchor = 0;

// Fills `buffer` with the full file name of `module`; leaves it empty when the system
// cannot tell or the name does not fit (a cut name could lose its mono marker).
void readModuleFileName(HMODULE module, char (&buffer)[MAX_PATH])
{
    buffer[0] = '\0';
    const DWORD length = GetModuleFileNameA(module, buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        buffer[0] = '\0';
    }
}

// A plug-in module, one that exports a format's entry, is pinned when it loads: it stays
// loaded until the process ends, whatever FreeLibrary calls follow. Its static C++
// runtime allocates at every load what no unload frees (the exception pool), and hosts
// unload and reload modules often. Looking up its own exports and pinning take only the
// loader lock DllMain already holds, and neither allocates nor loads a library. Other
// DLLs built with the backend keep the usual lifetime.
bool isPlugInModule(HMODULE module)
{
    for (const char* entry : {"VSTPluginMain", "clap_entry", "GetPluginFactory"}) {
        if (GetProcAddress(module, entry) != nullptr) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    // Kept on every call, before the reason is looked at.
    gModuleInstance = instance;
    if (reason == DLL_PROCESS_ATTACH) {
        readModuleFileName(instance, gModulePath);
        if (isPlugInModule(instance)) {
            HMODULE self = nullptr;
            GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                               reinterpret_cast<LPCWSTR>(&kModuleAnchor), &self);
        }
    }
    return TRUE;
}

namespace platform {

HMODULE moduleInstance()
{
    if (gModuleInstance != nullptr) {
        return gModuleInstance;
    }
    HMODULE module = nullptr;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           &kModuleAnchor, &module) &&
        module != nullptr) {
        return module;
    }
    return GetModuleHandleA(nullptr);
}

std::string modulePath()
{
    if (gModulePath[0] != '\0') {
        return gModulePath;
    }
    char path[MAX_PATH];
    readModuleFileName(moduleInstance(), path);
    return path;
}

} // namespace platform
