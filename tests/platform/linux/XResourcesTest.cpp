/*
 * Checks the two parsers that turn desktop settings into a scale, the Xft.dpi resource and a GDK
 * scale text, where 0.0 means that there is no usable value.
 */
#include "platform/linux/XResources.h"

#include <gtest/gtest.h>

namespace {

TEST(XResources, XftDpiGivesTheScaleOver96AndAnythingElseNone)
{
    // The key must match whole and on any line, and blanks around key and value are ignored. The
    // number must be positive and fill the value: 144 / 96 gives 1.5, but 192dpi gives nothing.
    const struct {
        const char* resources;
        double scale;
    } cases[] = {
        {"Xft.dpi:\t192\n", 2.0},
        {"Xcursor.size:\t24\nXft.dpi:\t144\nXft.antialias:\t1\n", 1.5},
        {"  Xft.dpi :  96  ", 1.0},
        {"Xft.dpi:\t120.5\n", 120.5 / 96.0},
        {"Xft.dpi:\tlarge\n", 0.0},
        {"Xft.dpi:\t192dpi\n", 0.0},
        {"Xft.dpi:\t-96\n", 0.0},
        {"Xft.dpi:\t\n", 0.0},
        {"Xft.dpix:\t192\n", 0.0},
        {"MyXft.dpi:\t192\n", 0.0},
        {"", 0.0},
    };
    for (const auto& each : cases) {
        EXPECT_DOUBLE_EQ(platform::xftDpiScale(each.resources), each.scale) << each.resources;
    }
}

TEST(XResources, GdkScaleIsAPlainNumberOrNothing)
{
    EXPECT_DOUBLE_EQ(platform::gdkScale("2"), 2.0);
    EXPECT_DOUBLE_EQ(platform::gdkScale(nullptr), 0.0);
    EXPECT_DOUBLE_EQ(platform::gdkScale(""), 0.0);
    EXPECT_DOUBLE_EQ(platform::gdkScale("two"), 0.0);
    EXPECT_DOUBLE_EQ(platform::gdkScale("0"), 0.0);
}

} // namespace
