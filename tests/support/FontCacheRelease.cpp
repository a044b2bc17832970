// Linked into every test program that draws text with cairo: the text drawing fills
// cairo's and fontconfig's caches, which live as long as the process, and releasing them
// after the last test lets the leak checker see only our own allocations.

#include <gtest/gtest.h>

#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace {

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
