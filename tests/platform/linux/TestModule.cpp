// A stand-in plug-in module: the platform backend linked into a loadable object, with one
// exported function that reports what modulePath() says from inside the module.

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/ModulePath.h"

/// Copies modulePath() as seen from this module into `buffer` (always terminated when
/// `size` > 0) and answers the full length of the path. [any thread]
extern "C" __attribute__((visibility("default"))) std::size_t edgeformTestModulePath(char* buffer,
                                                                                     std::size_t size) {
    const std::string path = platform::modulePath();
    if (size > 0) {
        const std::size_t copied = path.size() < size ? path.size() : size - 1;
        std::memcpy(buffer, path.data(), copied);
        buffer[copied] = '\0';
    }
    return path.size();
}
