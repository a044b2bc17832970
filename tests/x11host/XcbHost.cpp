/*
 * Drives an X server from a test over one XCB connection: it makes and inspects windows, injects
 * pointer and key input through XTEST, and reads back pixels. The constructor fills in the screen
 * and the XTEST flag, and ok() should be true before anything else is used, since several methods
 * dereference the screen unchecked. Methods that change server state end in a round trip through
 * sync(), so their effect is in place on the server when they return. Queries report failure
 * through an empty or zero result, while errors from requests without a reply queue up until
 * takeErrors() counts them.
 */
#include "XcbHost.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xtest.h>

namespace x11host_test {
namespace {

// XCB allocates replies with malloc, so they must go back through free, not delete.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// The server lays depth-24 pixels out as 32-bit words in its own byte order; only the
// layout of this machine is read, which is what Xvfb on it uses.
bool pixelsAreHostWords(const xcb_setup_t* setup)
{
    constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    // True on both sides or false on both sides means server and host agree; a mismatch would
    // leave the bytes of each word reversed.
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != kLittleEndian) {
        return false;
    }
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == 24) {
            return formats.data->bits_per_pixel == 32;
        }
    }
    return false;
}

} // namespace

XcbHost::XcbHost(const std::string& display)
{
    connection_ = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns an object even on failure, so this needs an error check rather than a
    // null check, and the destructor still has to disconnect it.
    if (xcb_connection_has_error(connection_)) {
        return;
    }
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    Reply<xcb_test_get_version_reply_t> version(
        xcb_test_get_version_reply(connection_, xcb_test_get_version(connection_, 2, 2), nullptr));
    hasXtest_ = version != nullptr;
}

XcbHost::~XcbHost()
{
    xcb_disconnect(connection_);
}

bool XcbHost::ok() const
{
    return !xcb_connection_has_error(connection_) && screen_ != nullptr && hasXtest_;
}

xcb_window_t XcbHost::root() const
{
    return screen_ != nullptr ? screen_->root : XCB_NONE;
}

void XcbHost::sync()
{
    // The server handles a connection's requests in order, so once this reply arrives, everything
    // sent earlier has been processed. The reply itself is of no interest.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

xcb_window_t XcbHost::createWindow(int x, int y, int width, int height)
{
    const xcb_window_t window = xcb_generate_id(connection_);
    const uint32_t values[] = {screen_->black_pixel};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
    xcb_map_window(connection_, window);
    sync();
    return window;
}

void XcbHost::resizeWindow(xcb_window_t window, int width, int height)
{
    const uint32_t values[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    sync();
}

void XcbHost::setResources(const std::string& text)
{
    // Empty text removes the property altogether, rather than leaving one of zero length.
    if (text.empty()) {
        xcb_delete_property(connection_, screen_->root, XCB_ATOM_RESOURCE_MANAGER);
    } else {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, screen_->root, XCB_ATOM_RESOURCE_MANAGER,
                            XCB_ATOM_STRING, 8, static_cast<uint32_t>(text.size()), text.data());
    }
    sync();
}

void XcbHost::destroyWindow(xcb_window_t window)
{
    xcb_destroy_window(connection_, window);
    sync();
}

std::vector<xcb_window_t> XcbHost::children(xcb_window_t window)
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!tree) {
        return {};
    }
    // The list points into the reply, so it is copied out before the reply is freed. Children come
    // in stacking order, bottom first.
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(first, first + xcb_query_tree_children_length(tree.get()));
}

bool XcbHost::geometry(xcb_window_t window, WindowGeometry& answer)
{
    // Both requests go out before either reply is awaited, which costs one round trip instead of
    // two.
    const auto geometryCookie = xcb_get_geometry(connection_, window);
    const auto attributesCookie = xcb_get_window_attributes(connection_, window);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection_, geometryCookie, nullptr));
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_, attributesCookie, nullptr));
    if (!geometry || !attributes) {
        return false;
    }
    // Written only when both replies arrived, so a failed call leaves the caller's value
    // untouched. Position is relative to the parent, and viewable means that the window and all
    // its ancestors are mapped.
    answer = {geometry->x, geometry->y, geometry->width, geometry->height,
              attributes->map_state == XCB_MAP_STATE_VIEWABLE};
    return true;
}

xcb_window_t XcbHost::focus()
{
    Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    return reply ? reply->focus : XCB_NONE;
}

bool XcbHost::pointerIsFree()
{
    // Tests for a grab by trying to take one: the server refuses while another client holds the
    // pointer.
    Reply<xcb_grab_pointer_reply_t> grab(xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, screen_->root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                         XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    const bool free = grab != nullptr && grab->status == XCB_GRAB_STATUS_SUCCESS;
    if (free) {
        // The trial grab must be gone before returning, or it would itself block other clients.
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        sync();
    }
    return free;
}

void XcbHost::moveTo(int rootX, int rootY)
{
    // For motion, a detail of 0 makes the coordinates absolute within the given root.
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen_->root, static_cast<int16_t>(rootX),
                        static_cast<int16_t>(rootY), 0);
    sync();
}

void XcbHost::button(bool press, int number)
{
    xcb_test_fake_input(connection_, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, static_cast<uint8_t>(number),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void XcbHost::key(bool press, xcb_keycode_t keycode)
{
    xcb_test_fake_input(connection_, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
    sync();
}

// Returns 0 when nothing matches, which cannot be a real keycode because X keycodes start at 8.
xcb_keycode_t XcbHost::keycodeOf(xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<uint8_t>(count)), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0) {
        return 0;
    }
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    for (int code = 0; code < count; ++code) {
        // Looks only at the first, unshifted symbol of each key, so a keysym that needs Shift is
        // not found. With a minimum keycode of 8 and 7 symbols per key, a match at index 210 is
        // code 30, hence keycode 38.
        if (symbols[code * mapping->keysyms_per_keycode] == keysym) {
            return static_cast<xcb_keycode_t>(setup->min_keycode + code);
        }
    }
    return 0;
}

std::vector<uint32_t> XcbHost::readPixels(xcb_window_t window, int width, int height)
{
    if (!pixelsAreHostWords(xcb_get_setup(connection_))) {
        return {};
    }
    Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(connection_,
                            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
                            nullptr));
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Each pixel takes 4 bytes, so a 10 by 4 area needs at least 160 bytes; checking this first
    // keeps the copy below inside the reply.
    if (!image || image->depth != 24 || static_cast<size_t>(xcb_get_image_data_length(image.get())) < count * 4) {
        return {};
    }
    std::vector<uint32_t> pixels(count);
    std::memcpy(pixels.data(), xcb_get_image_data(image.get()), count * 4);
    for (uint32_t& pixel : pixels) {
        // Clears the unused top byte so that pixels compare by colour alone: 0xff123456 becomes
        // 0x123456.
        pixel &= 0xffffffu;
    }
    return pixels;
}

int XcbHost::takeErrors()
{
    // Waits until errors from all earlier requests have reached the queue; without it, late ones
    // would be missed.
    sync();
    int errors = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // Response type 0 marks an error. Ordinary events are dropped as well, so the queue is
        // drained and a second call counts only newer errors.
        if (event->response_type == 0) {
            ++errors;
        }
        std::free(event);
    }
    return errors;
}

} // namespace x11host_test
