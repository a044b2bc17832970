// A DLL that contains the Windows platform backend and reports what the backend learnt
// from its DllMain: the tests load copies of it under plug-in-like names.

#include <cstring>
#include <string>

#include "platform/ModulePath.h"
#include "platform/win32/Win32Module.h"

extern "C" {

/// Copies the backend's module path into `buffer` (at most `size` bytes with the
/// terminating zero) and answers its full length.
__declspec(dllexport) size_t testModulePath(char* buffer, size_t size)
{
    const std::string path = platform::modulePath();
    if (size > 0) {
        const size_t copied = std::min(path.size(), size - 1);
        std::memcpy(buffer, path.data(), copied);
        buffer[copied] = '\0';
    }
    return path.size();
}

/// The module handle the backend keeps.
__declspec(dllexport) HMODULE testModuleInstance()
{
    return platform::moduleInstance();
}

} // extern "C"
