#pragma once
// Where the plug-in module lives: its file name decides between the mono and the stereo
// effect, so it must be the name under which the host loaded the module.

#include <string>

namespace platform {

/// Full file name of the loaded module that contains this code: the plug-in module, or
/// the executable when the code is linked into a program. It is the name the host used
/// to load the module, so a copy or a symbolic link installed as "Edgeform Mono.so"
/// reports that name and not a link target; a relative load name is made absolute
/// against the working directory at load time. Empty when the system cannot tell.
/// Allocates, so not for the audio thread. [any thread]
std::string modulePath();

} // namespace platform
