// Render files of the editor tests, and the font caches' release, where the kit draws
// with cairo.

#include "EditorFixture.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace editor_test {
namespace {

// The text drawing fills cairo's and fontconfig's caches, which live as long as the
// process; releasing them after the last test lets the leak checker see only our own.
class FontCacheRelease : public ::testing::Environment {
public:
    void TearDown() override
    {
        cairo_debug_reset_static_data();
        FcFini();
    }
};

[[maybe_unused]] ::testing::Environment* const fontCacheRelease =
    ::testing::AddGlobalTestEnvironment(new FontCacheRelease);

}  // namespace

bool writeImagePng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride)
{
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), CAIRO_FORMAT_RGB24, width, height, stride);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

}  // namespace editor_test
