// The editor's window on X11, through its own xcb connection. Xlib is never used: its
// error handler and locale are process-wide and belong to the host.

#include "platform/NativeWindow.h"
#include "platform/linux/XcbKeyboard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>
#include <xcb/xcb.h>

namespace platform {

namespace {

// Used for the child window and for each popup. translate has a case for what these bits bring in;
// the structure events are what tell it of a resize and of the window's destruction.
constexpr uint32_t kEventMask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS |
                                XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE |
                                XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// A pointer grab may name only pointer events, or the server refuses it with a Value error. Keys
// come through the separate keyboard grab instead.
constexpr uint16_t kPointerGrabMask =
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;

// A PutImage request is 24 bytes before its data. Requests are cut to at most this many
// bytes of data even when the server takes more, so the row buffer stays small.
constexpr uint32_t kPutImageHeaderBytes = 24;
constexpr uint32_t kMaxChunkBytes = 256 * 1024;
constexpr uint8_t kBadWindowError = 3;

// xcb hands out replies, events and errors as malloc'd blocks that the caller must release with
// free; delete would be the wrong deallocator.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// How pixels of one depth are laid out in a ZPixmap image on this server.
struct PixelFormat {
    uint8_t depth = 0;
    // Zero until pixelFormatOf finds a match, so a default-constructed format is not usable and
    // putImage draws nothing with it.
    uint8_t bitsPerPixel = 0; // 24 or 32; anything else is not shown
    // In bits: each row of an image must fill a whole number of these units. A row of 5 pixels at
    // 24 bits is 15 bytes, and with a pad of 32 it is sent as 16.
    uint8_t scanlinePad = 32;
    bool lsbFirst = true;
    bool plainRgb = false;  // masks 0xff0000, 0xff00, 0xff: the kit's pixels as they are
    uint32_t masks[3] = {}; // red, green, blue
    // serverPixel sets these on every pixel. Otherwise a 32-bit visual would get an alpha of zero,
    // which a compositor may show as transparent.
    uint32_t alphaBits = 0; // depth bits outside the colour masks (a 32-bit visual's alpha)

    bool usable() const { return bitsPerPixel == 24 || bitsPerPixel == 32; }
};

// Visuals are listed under the depth they belong to, so the search walks both levels and learns
// the depth along with the visual. When nothing matches, `depth` is left untouched, which is why
// callers start it at 0.
xcb_visualtype_t* findVisual(const xcb_screen_t* screen, xcb_visualid_t id, uint8_t* depth)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == id) {
                *depth = depths.data->depth;
                return visuals.data;
            }
        }
    }
    return nullptr;
}

bool isTrueColor24or32(const xcb_visualtype_t* visual, uint8_t depth)
{
    return visual != nullptr && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && (depth == 24 || depth == 32);
}

// Any visual other than true colour at depth 24 or 32, a null one included, returns early with
// bitsPerPixel 0. The window then still opens and takes events, but putImage skips it.
PixelFormat pixelFormatOf(const xcb_setup_t* setup, const xcb_visualtype_t* visual, uint8_t depth)
{
    PixelFormat format;
    format.depth = depth;
    if (!isTrueColor24or32(visual, depth)) {
        return format;
    }
    // Depth and bits per pixel are separate matters: depth 24 is commonly stored in 32 bits, but a
    // server may pack it into 24. Only this list tells which.
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth) {
            format.bitsPerPixel = formats.data->bits_per_pixel;
            format.scanlinePad = formats.data->scanline_pad;
        }
    }
    // Three bytes cannot hold a pixel of depth 32, so such a format is marked as not usable.
    if (format.bitsPerPixel == 24 && depth == 32) {
        format.bitsPerPixel = 0;
    }
    format.lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    format.masks[0] = visual->red_mask;
    format.masks[1] = visual->green_mask;
    format.masks[2] = visual->blue_mask;
    format.plainRgb = visual->red_mask == 0xff0000u && visual->green_mask == 0xff00u && visual->blue_mask == 0xffu;
    // Shifting a 32-bit value by 32 is undefined in C++, hence the separate case. With the plain
    // RGB masks, depth 24 leaves no alpha bits and depth 32 leaves 0xff000000.
    const uint32_t depthBits = depth >= 32 ? 0xffffffffu : (1u << depth) - 1u;
    format.alphaBits = depthBits & ~(visual->red_mask | visual->green_mask | visual->blue_mask);
    return format;
}

// One 8-bit channel scaled into `mask`'s bits.
uint32_t placeChannel(uint32_t value8, uint32_t mask)
{
    if (mask == 0) {
        return 0;
    }
    // The count of trailing zeros is undefined for 0, which the early return rules out.
    const int shift = __builtin_ctz(mask);
    const uint32_t maximum = mask >> shift;
    // Adding 127 rounds to the nearest step. For the ten-bit mask 0x3ff00000 the shift is 20 and
    // the maximum 1023: a value of 128 gives (130944 + 127) / 255 = 514, and 255 gives exactly
    // 1023.
    return ((value8 * maximum + 127) / 255) << shift;
}

uint32_t serverPixel(const PixelFormat& format, uint32_t argb)
{
    if (format.plainRgb) {
        // The top byte of the kit's pixel is dropped here, as it is in the slower path below, so
        // the source alpha never reaches the server.
        return (argb & 0xffffffu) | format.alphaBits;
    }
    return placeChannel((argb >> 16) & 0xff, format.masks[0]) | placeChannel((argb >> 8) & 0xff, format.masks[1]) |
           placeChannel(argb & 0xff, format.masks[2]) | format.alphaBits;
}

constexpr bool kHostLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Writes `count` kit pixels as server pixels at `out`; answers the end of what it wrote.
uint8_t* convertRow(const PixelFormat& format, const uint32_t* in, int32_t count, uint8_t* out)
{
    // When the server's byte order is the host's, a pixel can be stored as one word. This needs
    // `out` aligned to four bytes.
    if (format.bitsPerPixel == 32 && format.lsbFirst == kHostLittleEndian) {
        auto* words = reinterpret_cast<uint32_t*>(out);
        for (int32_t i = 0; i < count; ++i) {
            words[i] = serverPixel(format, in[i]);
        }
        return out + 4 * static_cast<size_t>(count);
    }
    // Otherwise bytes go out one at a time in the server's order. For pixel 0x112233 at 24 bits,
    // the least significant byte first gives 33 22 11, and the other order uses shifts 16, 8, 0
    // and gives 11 22 33.
    const int bytes = format.bitsPerPixel / 8;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t pixel = serverPixel(format, in[i]);
        for (int b = 0; b < bytes; ++b) {
            const int shift = format.lsbFirst ? 8 * b : 8 * (bytes - 1 - b);
            *out++ = static_cast<uint8_t>(pixel >> shift);
        }
    }
    return out;
}

PixelRect intersect(const PixelRect& a, const PixelRect& b)
{
    // Rectangles that do not meet give a left edge at or past the right one, or a top at or past
    // the bottom. The result must be tested with empty() before it is used, as present does.
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Mod1 and Mod4 are read as Alt and Super, the usual assignment on X11. Lock bits and held mouse
// buttons share the same state word and are left out.
uint32_t modifiersOf(uint16_t state)
{
    uint32_t modifiers = 0;
    if (state & XCB_MOD_MASK_SHIFT) {
        modifiers |= kModifierShift;
    }
    if (state & XCB_MOD_MASK_CONTROL) {
        modifiers |= kModifierControl;
    }
    if (state & XCB_MOD_MASK_1) {
        modifiers |= kModifierAlt;
    }
    if (state & XCB_MOD_MASK_4) {
        modifiers |= kModifierSuper;
    }
    return modifiers;
}

// Window id and size of one surface: the child window (id 0) or a popup.
struct Surface {
    uint32_t id = 0;
    xcb_window_t window = XCB_NONE;
    int32_t width = 0;
    int32_t height = 0;
    // Fixed when the popup opens. translatePointer subtracts them from root coordinates, so they
    // must match where the window really is.
    int32_t rootX = 0; // popups only: top-left corner on the root window
    int32_t rootY = 0;
};

class LinuxNativeWindow final : public NativeWindow {
public:
    ~LinuxNativeWindow() override;

    WindowStatus open(uintptr_t parent, int32_t width, int32_t height);

    void present(uint32_t surface, const PixelImage& image, const PixelRect& area) override;
    bool nextEvent(WindowEvent& event) override;
    uint32_t openPopup(const PixelRect& area) override;
    PixelRect screenArea() override;
    void closePopup(uint32_t surface) override;
    void takeKeyboardFocus() override;
    uintptr_t handle() const override { return window_.window; }

private:
    // Looks up by X window, for incoming events; findSurface looks up by the kit's id, for
    // outgoing requests. Both return pointers into this object or popups_, so a pointer does not
    // outlast an openPopup or closePopup.
    const Surface* surfaceOf(xcb_window_t window) const;
    const Surface* findSurface(uint32_t id) const;
    xcb_generic_event_t* takeEvent();
    bool translate(const xcb_generic_event_t* generic, WindowEvent& event);
    void translatePointer(xcb_window_t window, int16_t x, int16_t y, int16_t rootX, int16_t rootY, WindowEvent& event,
                          bool& known) const;
    void grabFor(const Surface& popup);
    void putImage(xcb_window_t window, xcb_gcontext_t gc, const PixelFormat& format, const PixelImage& image,
                  const PixelRect& area);

    // Owned by this object and closed in the destructor. screen_ points into setup data that
    // belongs to the connection and must not be used after it is closed.
    xcb_connection_t* connection_ = nullptr;
    const xcb_screen_t* screen_ = nullptr;
    Surface window_;
    // Set when the server reports the window destroyed or the connection breaks. From then on no
    // request may name the window, since its id is no longer valid.
    bool windowGone_ = false;
    // Ends the event stream: kClosed is delivered once, and every later nextEvent answers false.
    bool closedReported_ = false;
    xcb_gcontext_t windowGc_ = XCB_NONE;
    xcb_gcontext_t popupGc_ = XCB_NONE;
    PixelFormat windowFormat_;
    PixelFormat popupFormat_;
    uint32_t maxRequestBytes_ = 0;
    // In opening order, newest last. The last one is the popup that grabFor was asked to give the
    // grabs, and the one that events over the child window are passed to.
    std::vector<Surface> popups_;
    // Id 0 means the child window in present and failure in openPopup, so the counter steps over
    // it when it wraps around.
    uint32_t nextPopupId_ = 1;
    // Holds at most one event, owned here until takeEvent hands it on. The destructor frees it if
    // nobody asked for it.
    xcb_generic_event_t* pending_ = nullptr; // read ahead while compressing motion
    // Scratch space for putImage, kept between calls to save allocations. It grows as needed up to
    // one chunk and is not shrunk.
    std::vector<uint8_t> rows_;
    XcbKeyboard keyboard_;
};

LinuxNativeWindow::~LinuxNativeWindow()
{
    std::free(pending_);
    // Only an object on which open was never called has no connection. After a failed open it is
    // set, and the checks below release just what had been created by then.
    if (connection_ == nullptr) {
        return;
    }
    // Requests on a window the host already destroyed only earn error replies, which
    // nobody reads: the connection closes right after.
    if (!popups_.empty()) {
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    }
    for (const Surface& popup : popups_) {
        xcb_destroy_window(connection_, popup.window);
    }
    if (windowGc_ != XCB_NONE) {
        xcb_free_gc(connection_, windowGc_);
    }
    if (popupGc_ != XCB_NONE) {
        xcb_free_gc(connection_, popupGc_);
    }
    if (window_.window != XCB_NONE && !windowGone_) {
        xcb_destroy_window(connection_, window_.window);
    }
    // Requests are only queued until a flush, and xcb_disconnect does not send what is still in
    // the buffer.
    xcb_flush(connection_);
    xcb_disconnect(connection_);
}

WindowStatus LinuxNativeWindow::open(uintptr_t parent, int32_t width, int32_t height)
{
    int screenNumber = 0;
    // xcb_connect does not return null: on failure it gives a connection in an error state, which
    // still has to be passed to xcb_disconnect. The destructor does that.
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_)) {
        return WindowStatus::kNoDisplay;
    }
    // X window ids are 32-bit values, so a wider handle cannot be one and would be cut to some
    // other id by the cast below.
    if (parent == 0 || parent > 0xffffffffu) {
        return WindowStatus::kBadParent;
    }
    // X sizes are 16 bits wide but positions are signed. With this limit, every pixel position
    // inside the window still fits the int16_t coordinates that putImage sends.
    if (width <= 0 || height <= 0 || width > 0x7fff || height > 0x7fff) {
        return WindowStatus::kFailed;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    auto screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i) {
        xcb_screen_next(&screens);
    }
    if (!screens.rem) {
        return WindowStatus::kNoDisplay;
    }
    // Sends the question about long requests now and does not wait. The answer is collected
    // further down, where maxRequestBytes_ is set, so it costs no round trip of its own.
    xcb_prefetch_maximum_request_length(connection_);

    // Both questions go out before either answer is awaited: one round trip.
    const auto parentWindow = static_cast<xcb_window_t>(parent);
    const auto attributesCookie = xcb_get_window_attributes(connection_, parentWindow);
    const auto geometryCookie = xcb_get_geometry(connection_, parentWindow);
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_, attributesCookie, nullptr));
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection_, geometryCookie, nullptr));
    // A missing reply means the server answered with an error, such as for an id that is not a
    // window, or that the connection broke.
    if (!attributes || !geometry) {
        return WindowStatus::kBadParent;
    }
    // The parent may sit on another screen than $DISPLAY names.
    screens = xcb_setup_roots_iterator(setup);
    while (screens.rem && screens.data->root != geometry->root) {
        xcb_screen_next(&screens);
    }
    if (!screens.rem) {
        return WindowStatus::kBadParent;
    }
    screen_ = screens.data;

    uint8_t parentDepth = 0;
    const xcb_visualtype_t* parentVisual = findVisual(screen_, attributes->visual, &parentDepth);
    uint8_t rootDepth = 0;
    const xcb_visualtype_t* rootVisual = findVisual(screen_, screen_->root_visual, &rootDepth);

    // The parent's own visual when it is true colour; else the screen's default one
    // (which then needs a colormap and a border of its own); else whatever the parent has.
    uint8_t depth = XCB_COPY_FROM_PARENT;
    xcb_visualid_t visual = XCB_COPY_FROM_PARENT;
    const xcb_visualtype_t* shownVisual = parentVisual;
    uint8_t shownDepth = parentDepth;
    // The server reads `values` in ascending order of the mask bits: back pixel, border pixel,
    // event mask, colormap. That is why the colormap is added in a second test after the event
    // mask. Without the fallback the list has one entry; with it, all four.
    uint32_t valueMask = XCB_CW_EVENT_MASK;
    uint32_t values[4] = {};
    int count = 0;
    if (!isTrueColor24or32(parentVisual, parentDepth) && isTrueColor24or32(rootVisual, rootDepth)) {
        depth = rootDepth;
        visual = screen_->root_visual;
        shownVisual = rootVisual;
        shownDepth = rootDepth;
        // A new window copies its parent's colormap and border by default. With a visual or depth
        // that differs from the parent's, those do not fit and the server refuses the window with
        // a Match error.
        valueMask |= XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP;
        values[count++] = 0; // back pixel
        values[count++] = 0; // border pixel
    }
    values[count++] = kEventMask;
    if (valueMask & XCB_CW_COLORMAP) {
        values[count++] = screen_->default_colormap;
    }

    window_.window = xcb_generate_id(connection_);
    window_.width = width;
    window_.height = height;
    // The checked form keeps an error for xcb_request_check, so that it does not turn up later
    // among the events. Creation is the one request here whose failure decides the result.
    const auto created = xcb_create_window_checked(connection_, depth, window_.window, parentWindow, 0, 0,
                                                   static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                                                   XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, valueMask, values);
    static const char kName[] = "Edgeform";
    // WM_CLASS holds two strings, instance and class, each with its own terminating zero. So its
    // length is the full sizeof, while WM_NAME above leaves the terminator out.
    static const char kClass[] = "edgeform\0Edgeform";
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_.window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof kName - 1, kName);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_.window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof kClass, kClass);
    // Waits for the server's verdict. On an error the id is cleared so that the destructor does
    // not try to destroy a window that was never made.
    if (Reply<xcb_generic_error_t> error{xcb_request_check(connection_, created)}) {
        window_.window = XCB_NONE;
        // The parent answered the queries above but can be destroyed before the create request
        // arrives; a Window error means just that.
        return error->error_code == kBadWindowError ? WindowStatus::kBadParent : WindowStatus::kFailed;
    }

    windowFormat_ = pixelFormatOf(setup, shownVisual, shownDepth);
    popupFormat_ = pixelFormatOf(setup, rootVisual, rootDepth);
    const uint32_t gcValues[] = {0}; // no GraphicsExpose events from put_image
    windowGc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, windowGc_, window_.window, XCB_GC_GRAPHICS_EXPOSURES, gcValues);
    // A graphics context works only on drawables with the root and depth it was made for. Popups
    // use the root's visual, while the child window may have another depth, so each needs its own.
    popupGc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, popupGc_, screen_->root, XCB_GC_GRAPHICS_EXPOSURES, gcValues);

    // xcb counts the length in units of four bytes, so 65535 units are 262140 bytes. The product
    // is taken in 64 bits because a server with big requests can report a count that would
    // overflow 32 bits.
    maxRequestBytes_ = static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t{xcb_get_maximum_request_length(connection_)} * 4, 0xffffffffu));
    keyboard_.open(connection_);

    // Mapped last, once formats, contexts and keyboard are ready, so the first expose event finds
    // everything present needs.
    xcb_map_window(connection_, window_.window);
    xcb_flush(connection_);
    if (xcb_connection_has_error(connection_)) {
        return WindowStatus::kFailed;
    }
    return WindowStatus::kOk;
}

// Answers null for a window that is no longer listed. Events for a popup can still be queued after
// closePopup, and callers drop them on that answer.
const Surface* LinuxNativeWindow::surfaceOf(xcb_window_t window) const
{
    if (window == window_.window) {
        return &window_;
    }
    for (const Surface& popup : popups_) {
        if (popup.window == window) {
            return &popup;
        }
    }
    return nullptr;
}

const Surface* LinuxNativeWindow::findSurface(uint32_t id) const
{
    if (id == 0) {
        // The child window keeps its entry after it is destroyed, so it is refused here; a closed
        // popup is simply not in the list.
        return windowGone_ ? nullptr : &window_;
    }
    for (const Surface& popup : popups_) {
        if (popup.id == id) {
            return &popup;
        }
    }
    return nullptr;
}

// Image and surface share one origin: pixel (x, y) of the image lands at (x, y) of the surface,
// and `area` only picks the part to send. The stride is in bytes and must cover a full row of
// 4-byte pixels.
void LinuxNativeWindow::present(uint32_t surface, const PixelImage& image, const PixelRect& area)
{
    const Surface* target = findSurface(surface);
    if (target == nullptr || image.pixels == nullptr || image.width <= 0 || image.height <= 0 ||
        image.stride < image.width * 4 || xcb_connection_has_error(connection_)) {
        return;
    }
    // Clipping to the image keeps putImage's reads within its rows. Clipping to the surface saves
    // sending pixels nobody would see, by the size last taken from a configure event.
    const PixelRect clipped =
        intersect(intersect(area, {0, 0, image.width, image.height}), {0, 0, target->width, target->height});
    if (clipped.empty()) {
        return;
    }
    const bool popup = surface != 0;
    // The context and the pixel format must both belong to the same kind of surface, because the
    // server checks the depth sent with an image against the window's.
    putImage(target->window, popup ? popupGc_ : windowGc_, popup ? popupFormat_ : windowFormat_, image, clipped);
    xcb_flush(connection_);
}

void LinuxNativeWindow::putImage(xcb_window_t window, xcb_gcontext_t gc, const PixelFormat& format,
                                 const PixelImage& image, const PixelRect& area)
{
    if (!format.usable() || maxRequestBytes_ <= kPutImageHeaderBytes) {
        return;
    }
    const uint32_t bytesPerPixel = format.bitsPerPixel / 8;
    const uint32_t padBytes = std::max<uint32_t>(format.scanlinePad / 8, 1);
    const uint32_t chunkBytes = std::min(maxRequestBytes_ - kPutImageHeaderBytes, kMaxChunkBytes);
    // Columns first, in case one row of the area alone is longer than a request can carry.
    const int32_t maxColumns = static_cast<int32_t>((chunkBytes - padBytes) / bytesPerPixel);
    for (int32_t left = area.left; left < area.right; left += maxColumns) {
        const int32_t columns = std::min(maxColumns, area.right - left);
        // Rounds the row up to the pad: 15 bytes with a pad of 4 become 18 / 4 * 4 = 16.
        const uint32_t rowBytes = (columns * bytesPerPixel + padBytes - 1) / padBytes * padBytes;
        // For 800 columns of 4 bytes, a row is 3200 bytes and a chunk of 262144 holds 81 rows. An
        // area 600 rows high then takes eight requests, the last with 33 rows.
        const int32_t maxRows = static_cast<int32_t>(std::max<uint32_t>(chunkBytes / rowBytes, 1));
        for (int32_t top = area.top; top < area.bottom; top += maxRows) {
            const int32_t rows = std::min(maxRows, area.bottom - top);
            const size_t bytes = static_cast<size_t>(rowBytes) * rows;
            if (rows_.size() < bytes) {
                // Doubles to avoid many small reallocations, but stops at a chunk. `bytes` itself
                // never exceeds a chunk, because of how columns and rows were limited above, so
                // the cap cannot make the buffer too short.
                rows_.resize(std::min<size_t>(std::max<size_t>(bytes, rows_.size() * 2), chunkBytes));
            }
            for (int32_t row = 0; row < rows; ++row) {
                const auto* source = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(image.pixels) +
                                                                       static_cast<size_t>(top + row) *
                                                                           static_cast<size_t>(image.stride)) +
                                     left;
                uint8_t* out = rows_.data() + static_cast<size_t>(row) * rowBytes;
                uint8_t* end = convertRow(format, source, columns, out);
                // Clears the padding, which would otherwise carry bytes left from an earlier
                // image.
                std::memset(end, 0, static_cast<size_t>(out + rowBytes - end));
            }
            // xcb has copied or written out the data when this returns, so rows_ can be refilled
            // for the next chunk at once.
            xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<uint16_t>(columns),
                          static_cast<uint16_t>(rows), static_cast<int16_t>(left), static_cast<int16_t>(top), 0,
                          format.depth, static_cast<uint32_t>(bytes), rows_.data());
        }
    }
}

xcb_generic_event_t* LinuxNativeWindow::takeEvent()
{
    // The event read ahead is older than anything still in the connection, so it has to go first
    // to keep the order.
    if (pending_ != nullptr) {
        xcb_generic_event_t* event = pending_;
        pending_ = nullptr;
        return event;
    }
    return xcb_poll_for_event(connection_);
}

bool LinuxNativeWindow::nextEvent(WindowEvent& event)
{
    if (connection_ == nullptr || closedReported_) {
        return false;
    }
    // Events that translate turns down are freed and the loop goes on, so false means nothing is
    // left to read just now, not that one event was ignored.
    while (xcb_generic_event_t* generic = takeEvent()) {
        // A run of motion events over one window becomes its last one; only events
        // already read from the socket are looked at, so this never waits.
        if ((generic->response_type & 0x7f) == XCB_MOTION_NOTIFY) {
            // takeEvent has just emptied pending_, so storing the event that ends the run cannot
            // overwrite one. Two motions followed by a press thus come out as the second motion,
            // then the press.
            while (xcb_generic_event_t* next = xcb_poll_for_queued_event(connection_)) {
                const bool sameWindow = (next->response_type & 0x7f) == XCB_MOTION_NOTIFY &&
                                        reinterpret_cast<xcb_motion_notify_event_t*>(next)->event ==
                                            reinterpret_cast<xcb_motion_notify_event_t*>(generic)->event;
                if (!sameWindow) {
                    pending_ = next;
                    break;
                }
                std::free(generic);
                generic = next;
            }
        }
        // Reset for each event, since translate may have filled in some fields before it turned
        // down the previous one.
        event = WindowEvent{};
        const bool taken = translate(generic, event);
        std::free(generic);
        if (taken) {
            return true;
        }
        if (closedReported_) {
            return false;
        }
    }
    // Polling gives null both for an empty queue and for a broken connection; this tells them
    // apart. A lost connection is reported as a closed window, once.
    if (xcb_connection_has_error(connection_)) {
        closedReported_ = true;
        windowGone_ = true;
        event = WindowEvent{};
        event.type = WindowEvent::Type::kClosed;
        return true;
    }
    return false;
}

// Pointer events over our own windows come to those windows (the grab's owner_events);
// while a popup is open, those over the child window are given to the newest popup in
// its coordinates, so that it sees every click outside itself.
void LinuxNativeWindow::translatePointer(xcb_window_t window, int16_t x, int16_t y, int16_t rootX, int16_t rootY,
                                         WindowEvent& event, bool& known) const
{
    const Surface* surface = surfaceOf(window);
    known = surface != nullptr;
    if (!known) {
        return;
    }
    // With the popup at (500, 300) on the root, a click at root (480, 310) gives x = -20, y = 10,
    // which is outside it. Events over an older popup are not redirected and keep that popup's id
    // and coordinates.
    if (surface == &window_ && !popups_.empty()) {
        const Surface& popup = popups_.back();
        event.surface = popup.id;
        event.x = rootX - popup.rootX;
        event.y = rootY - popup.rootY;
        return;
    }
    event.surface = surface->id;
    event.x = x;
    event.y = y;
}

// Turns one X event into at most one kit event; false means the caller should drop it. Some events
// yield nothing but still change state here, such as the window size or the key map, so every
// event has to pass through.
bool LinuxNativeWindow::translate(const xcb_generic_event_t* generic, WindowEvent& event)
{
    using Type = WindowEvent::Type;
    bool known = false;
    switch (generic->response_type & 0x7f) {
    case 0:
        // An error reply to a request whose answer nobody waits for (a window the host
        // destroyed, a refused focus): nothing to do about it.
        return false;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        // Press and release events have the same layout, so one type serves both; the key events
        // below do the same.
        const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(generic);
        const bool press = (generic->response_type & 0x7f) == XCB_BUTTON_PRESS;
        translatePointer(button->event, button->event_x, button->event_y, button->root_x, button->root_y, event, known);
        if (!known) {
            return false;
        }
        event.modifiers = modifiersOf(button->state);
        // The server's timestamp, not the time the editor reads the event: a press and a
        // release that wait in the queue together keep the time held between them.
        event.time = button->time;
        if (button->detail >= 1 && button->detail <= 3) {
            event.type = press ? Type::kButtonPress : Type::kButtonRelease;
            event.button = button->detail;
            return true;
        }
        // Wheel steps are presses of buttons 4 (up) and 5 (down); 6 and 7 are sideways.
        if (press && (button->detail == 4 || button->detail == 5)) {
            event.type = Type::kScroll;
            event.scrollSteps = button->detail == 4 ? 1.0f : -1.0f;
            return true;
        }
        return false;
    }
    case XCB_MOTION_NOTIFY: {
        const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(generic);
        translatePointer(motion->event, motion->event_x, motion->event_y, motion->root_x, motion->root_y, event, known);
        event.type = Type::kMotion;
        event.modifiers = modifiersOf(motion->state);
        event.time = motion->time;
        return known;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(generic);
        const Surface* surface = surfaceOf(key->event);
        if (surface == nullptr) {
            return false;
        }
        // Keys go to the popup that holds the keyboard grab, like the pointer.
        event.surface = popups_.empty() ? surface->id : popups_.back().id;
        const bool press = (generic->response_type & 0x7f) == XCB_KEY_PRESS;
        event.type = press ? Type::kKeyPress : Type::kKeyRelease;
        // X gives the state just before the event: pressing Shift itself arrives without
        // kModifierShift, and releasing it arrives with it.
        event.modifiers = modifiersOf(key->state);
        event.time = key->time;
        event.x = key->event_x;
        event.y = key->event_y;
        keyboard_.translate(key->detail, key->state, event.key, event.text);
        // Only a press types text. A release is passed on even when its key is unknown, whereas a
        // press with neither key nor text is dropped.
        if (!press) {
            event.text[0] = '\0';
        }
        return press ? (event.key != Key::kNone || event.text[0] != '\0') : true;
    }
    case XCB_EXPOSE: {
        const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(generic);
        const Surface* surface = surfaceOf(expose->window);
        if (surface == nullptr) {
            return false;
        }
        event.type = Type::kExpose;
        event.surface = surface->id;
        // X sends a corner and a size. The right and bottom edges lie one past the last pixel: x
        // 10 with width 20 gives 10 to 30.
        event.area = {expose->x, expose->y, expose->x + expose->width, expose->y + expose->height};
        return true;
    }
    case XCB_FOCUS_OUT: {
        const auto* focus = reinterpret_cast<const xcb_focus_out_event_t*>(generic);
        const Surface* surface = surfaceOf(focus->event);
        // Focus moving within the window's own children, and the keyboard grab of our
        // own popup, are not a loss of focus for the editor.
        if (surface == nullptr || focus->detail == XCB_NOTIFY_DETAIL_INFERIOR ||
            focus->detail == XCB_NOTIFY_DETAIL_POINTER || (focus->mode == XCB_NOTIFY_MODE_GRAB && !popups_.empty())) {
            return false;
        }
        event.type = Type::kFocusOut;
        event.surface = surface->id;
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(generic);
        // present clips to this size, so a resize by the host takes effect once its event has been
        // read. No kit event is made for it.
        if (configure->window == window_.window) {
            window_.width = configure->width;
            window_.height = configure->height;
        }
        return false;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(generic);
        // Popups report their destruction too, since they select the same events. Those are ours
        // from closePopup and are not passed on.
        if (destroy->window != window_.window || windowGone_) {
            return false;
        }
        windowGone_ = true;
        closedReported_ = true;
        event.type = Type::kClosed;
        return true;
    }
    case XCB_MAPPING_NOTIFY: {
        const auto* mapping = reinterpret_cast<const xcb_mapping_notify_event_t*>(generic);
        // The server sends this to every client unasked when the layout changes. A change of
        // pointer buttons does not affect the key tables.
        if (mapping->request == XCB_MAPPING_KEYBOARD || mapping->request == XCB_MAPPING_MODIFIER) {
            keyboard_.reload();
        }
        return false;
    }
    default: return false;
    }
}

uint32_t LinuxNativeWindow::openPopup(const PixelRect& area)
{
    if (windowGone_ || area.empty() || area.width() > 0x7fff || area.height() > 0x7fff ||
        xcb_connection_has_error(connection_)) {
        return 0;
    }
    // `area` is in the child window's coordinates, but a popup is a child of the root, so the
    // server is asked where that corner lies. This waits for a reply.
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection_,
        xcb_translate_coordinates(connection_, window_.window, screen_->root, static_cast<int16_t>(area.left),
                                  static_cast<int16_t>(area.top)),
        nullptr));
    if (!origin) {
        return 0;
    }
    Surface popup;
    popup.id = nextPopupId_++;
    // After the last id the counter wraps to 0, which is reserved, and starts again from 1.
    if (nextPopupId_ == 0) {
        nextPopupId_ = 1;
    }
    popup.window = xcb_generate_id(connection_);
    popup.width = area.width();
    popup.height = area.height();
    popup.rootX = origin->dst_x;
    popup.rootY = origin->dst_y;
    // In ascending order of the mask bits again. Override-redirect keeps the window manager from
    // framing or moving the popup, so rootX and rootY stay true.
    const uint32_t values[] = {0, 0, 1, kEventMask}; // back pixel, border pixel, override-redirect, events
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, popup.window, screen_->root, static_cast<int16_t>(popup.rootX),
                      static_cast<int16_t>(popup.rootY), static_cast<uint16_t>(popup.width),
                      static_cast<uint16_t>(popup.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    static const char kClass[] = "edgeform-menu\0Edgeform";
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, popup.window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof kClass, kClass);
    const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection_, popup.window, XCB_CONFIG_WINDOW_STACK_MODE, above);
    xcb_map_window(connection_, popup.window);
    // Listed before the grab, so that by the time the grab's focus event is read, translate finds
    // a popup open and does not report a loss of focus.
    popups_.push_back(popup);
    grabFor(popup);
    xcb_flush(connection_);
    return popup.id;
}

PixelRect LinuxNativeWindow::screenArea()
{
    if (windowGone_ || xcb_connection_has_error(connection_)) {
        return PixelRect{};
    }
    // The window's screen is the one its parent is on; popups are made on its root.
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window_.window, screen_->root, 0, 0), nullptr));
    if (!origin) {
        return PixelRect{};
    }
    // The screen's edges as seen from the window's corner, in the coordinates openPopup takes.
    // With the window at (300, 200) on a 1920 by 1080 screen the result is -300, -200, 1620, 880.
    return PixelRect{-origin->dst_x, -origin->dst_y, screen_->width_in_pixels - origin->dst_x,
                     screen_->height_in_pixels - origin->dst_y};
}

// The grabs follow the map request, so the server sees a viewable window. Their answers
// are not awaited: when another client holds a grab the popup still works inside itself.
void LinuxNativeWindow::grabFor(const Surface& popup)
{
    // The 1 is owner_events: pointer events over our own windows still go to those windows, and
    // the rest go to the popup. A client that already holds the grab may ask again, which moves it
    // to the new window; closePopup relies on that.
    const auto pointer = xcb_grab_pointer(connection_, 1, popup.window, kPointerGrabMask, XCB_GRAB_MODE_ASYNC,
                                          XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    // Without this, xcb would keep each unread reply in memory until the connection closes.
    xcb_discard_reply(connection_, pointer.sequence);
    const auto keyboard =
        xcb_grab_keyboard(connection_, 1, popup.window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_discard_reply(connection_, keyboard.sequence);
}

void LinuxNativeWindow::closePopup(uint32_t surface)
{
    // Id 0 is the child window, which cannot be closed this way. An unknown or already closed id
    // is ignored too.
    const auto found = std::find_if(popups_.begin(), popups_.end(),
                                    [surface](const Surface& popup) { return surface != 0 && popup.id == surface; });
    if (found == popups_.end()) {
        return;
    }
    // Copied out first, because erase makes `found` invalid.
    const xcb_window_t window = found->window;
    popups_.erase(found);
    xcb_destroy_window(connection_, window);
    // An open parent menu gets the grab back; the last one gives it up.
    if (popups_.empty()) {
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    } else {
        // The server drops a grab when its window goes away, so the newest remaining popup has to
        // ask for it again.
        grabFor(popups_.back());
    }
    xcb_flush(connection_);
}

void LinuxNativeWindow::takeKeyboardFocus()
{
    if (windowGone_ || xcb_connection_has_error(connection_)) {
        return;
    }
    // A window not yet viewable earns an error reply, which nextEvent drops.
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window_.window, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

} // namespace

// Gives back a window only when the status is kOk; in every other case the result is null. The
// caller owns the window, and `status` may be null.
std::unique_ptr<NativeWindow> createNativeWindow(uintptr_t parent, int32_t width, int32_t height, WindowStatus* status)
{
    WindowStatus result = WindowStatus::kFailed;
    // The nothrow form yields null when memory runs out, and the result then stays kFailed.
    std::unique_ptr<LinuxNativeWindow> window(new (std::nothrow) LinuxNativeWindow);
    if (window) {
        result = window->open(parent, width, height);
        if (result != WindowStatus::kOk) {
            // Runs the destructor, which closes the connection and releases whatever a partly
            // completed open had made.
            window.reset();
        }
    }
    if (status != nullptr) {
        *status = result;
    }
    return window;
}

} // namespace platform
