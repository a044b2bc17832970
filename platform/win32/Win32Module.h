#pragma once
// The plug-in module's own handle, for Windows code that loads the module's resources.

#include <windows.h>

namespace platform {

/// The handle of the module that contains this code, as the loader passed it to the
/// module's entry: the plug-in DLL, or the executable when the code is linked into a
/// program (whose entry the loader does not call). Never null. [any thread]
HMODULE moduleInstance();

} // namespace platform
