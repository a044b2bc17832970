// Render files of the editor tests where the kit draws with cairo.

#include "EditorFixture.h"

#include <cairo.h>

namespace editor_test {

bool writeImagePng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride)
{
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), CAIRO_FORMAT_RGB24, width, height, stride);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

}  // namespace editor_test
