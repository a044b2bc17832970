#pragma once
// Image resources compiled into the module, looked up by number.

#include <cstddef>
#include <cstdint>

namespace gui {

/// The bytes of one PNG image resource; data is null when the module has no such image.
/// The bytes are static and live as long as the module.
struct ImageResource {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

/// The PNG image resource numbered `id`, or an empty one. Defined by the module's
/// resource library, which is generated at build time. [any thread]
ImageResource findImageResource(int32_t id);

}  // namespace gui
