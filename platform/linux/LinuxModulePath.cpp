// Module path on Linux: the dynamic loader's name for the object that holds this code.
//
// The loader keeps the name it was asked to open (only the search is resolved), so a
// symbolic link keeps its own name, which is what decides mono or stereo. It does not
// make a relative name absolute, so the name is taken while the module loads, when the
// working directory is still the one the name is relative to.

#include "platform/ModulePath.h"

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace platform {
namespace {

// An address inside this module. A file-local function cannot be interposed by a
// same-named symbol of another module (or of a second copy of this one loaded with
// RTLD_GLOBAL), so the loader always maps it back to our own file.
void moduleAnchor() {}

std::string executablePath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) {
        return {};
    }
    return std::string(buffer, static_cast<size_t>(length));
}

std::string absoluteName(const char* name) {
    if (name[0] == '/') {
        return name;
    }
    char directory[PATH_MAX];
    if (getcwd(directory, sizeof directory) == nullptr) {
        // Still better than nothing: the name alone carries the mono marker.
        return name;
    }
    while (name[0] == '.' && name[1] == '/') {
        name += 2;
    }
    std::string path = directory;
    if (path.back() != '/') {
        path += '/';
    }
    return path + name;
}

std::string lookUpModulePath() {
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&moduleAnchor), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) == 0
        || map == nullptr || map->l_name == nullptr) {
        return {};
    }
    // The main program's entry has an empty name.
    if (map->l_name[0] == '\0') {
        return executablePath();
    }
    return absoluteName(map->l_name);
}

// Written once while the module loads, before the host can call into it; read-only after.
// A plain zero-initialised array, so it is valid even before any constructor runs.
char gPathAtLoad[PATH_MAX];

__attribute__((constructor)) void capturePathAtLoad() {
    try {
        const std::string path = lookUpModulePath();
        if (path.size() < sizeof gPathAtLoad) {
            std::memcpy(gPathAtLoad, path.c_str(), path.size() + 1);
        }
    } catch (...) {
        // Out of memory while loading: modulePath() looks the name up again later.
    }
}

} // namespace

std::string modulePath() {
    if (gPathAtLoad[0] != '\0') {
        return gPathAtLoad;
    }
    // Called before the load-time capture ran (from another static initialiser), or the
    // capture failed.
    return lookUpModulePath();
}

} // namespace platform
