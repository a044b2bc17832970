// The desktop's scale and the screen's size from the X server, on a short connection of
// its own.

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

#include "platform/NativeWindow.h"
#include "platform/linux/XResources.h"

namespace platform {
namespace {

// The resources the desktop set on the root window (xrdb); empty when none.
std::string rootResources(xcb_connection_t* connection, xcb_window_t root)
{
    // The property can be read whole in one request: 64 kB is far more than any desktop sets.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::string text;
    if (reply != nullptr) {
        if (reply->format == 8) {
            text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        static_cast<size_t>(xcb_get_property_value_length(reply)));
        }
        free(reply);
    }
    return text;
}

} // namespace

DisplayInfo displayInfoFor(uintptr_t parent)
{
    DisplayInfo info;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
        info.scale = gdkScale(std::getenv("GDK_SCALE"));
        return info;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    auto screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_screen_t* screen = screens.rem ? screens.data : nullptr;
    // The parent may sit on another screen than $DISPLAY names.
    if (parent != 0) {
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
            connection, xcb_get_geometry(connection, static_cast<xcb_window_t>(parent)), nullptr);
        if (geometry != nullptr) {
            for (auto each = xcb_setup_roots_iterator(setup); each.rem; xcb_screen_next(&each)) {
                if (each.data->root == geometry->root) {
                    screen = each.data;
                }
            }
            free(geometry);
        }
    }
    if (screen != nullptr) {
        info.screenWidth = screen->width_in_pixels;
        info.screenHeight = screen->height_in_pixels;
        // The resources live on the first screen's root, whichever screen the window is on.
        info.scale = xftDpiScale(rootResources(connection, xcb_setup_roots_iterator(setup).data->root));
    }
    if (info.scale == 0.0) {
        info.scale = gdkScale(std::getenv("GDK_SCALE"));
    }
    xcb_disconnect(connection);
    return info;
}

} // namespace platform
