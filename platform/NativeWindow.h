#pragma once
// The editor's native window: a child of the host's window that shows pixels the GUI kit
// drew and hands back small input event records. One backend per OS, and a stub for tests.

#include <cstdint>
#include <memory>

namespace platform {

/// A rectangle in pixels: left and top inclusive, right and bottom exclusive.
struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

/// A read-only image in memory: 32-bit pixels 0xAARRGGBB in native byte order (cairo's
/// ARGB32 layout), `stride` bytes from one row to the next. Alpha is ignored when shown.
struct PixelImage {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
};

/// Modifier bits of an input event.
enum ModifierBits : uint32_t {
    kModifierShift = 1u << 0,
    kModifierControl = 1u << 1,
    kModifierAlt = 1u << 2,
    kModifierSuper = 1u << 3,  ///< the "Windows" / command key
};

/// Keys that have no text of their own; printable keys arrive as text with kKeyNone.
enum class Key : uint8_t {
    kNone,
    kReturn,
    kEscape,
    kBackspace,
    kDelete,
    kTab,
    kLeft,
    kRight,
    kUp,
    kDown,
    kHome,
    kEnd,
};

/// One input or window event. Coordinates are in pixels relative to the surface that
/// received the event (its top-left corner is 0, 0).
struct WindowEvent {
    enum class Type : uint8_t {
        kButtonPress,    ///< button 1 left, 2 middle, 3 right
        kButtonRelease,
        kMotion,
        kScroll,         ///< scrollSteps: positive away from the user (wheel up)
        kKeyPress,
        kKeyRelease,
        kExpose,         ///< area must be shown again
        kFocusOut,       ///< the surface lost the keyboard focus
        kClosed,         ///< the surface is gone (the host destroyed its parent)
    };

    Type type = Type::kMotion;
    /// Which surface: 0 the window itself, else the id a popup was given at creation.
    uint32_t surface = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t button = 0;
    uint32_t modifiers = 0;  ///< ModifierBits held when the event happened
    float scrollSteps = 0.0f;
    Key key = Key::kNone;
    char text[8] = {};       ///< UTF-8 text of a key press, zero-terminated; "" when none
    PixelRect area;          ///< kExpose only
    /// Pointer and key events: when the window system saw the input, in milliseconds of
    /// its own clock (the X server's time, the message time on Windows). That clock has
    /// no fixed start and wraps at 2^32, so only the unsigned difference `later - earlier`
    /// of two events' times means anything; it is not comparable with tickCountMs().
    uint32_t time = 0;
};

/// What `createNativeWindow` reports.
enum class WindowStatus : uint8_t {
    kOk,
    kNoDisplay,       ///< no display is named, or the display refused the connection
    kBadParent,       ///< the parent window handle is null or does not exist
    kFailed,          ///< the window system refused to create the window
};

/// Short English text of a status ("ok", "no display", ...). Static text. [any thread]
inline const char* windowStatusText(WindowStatus status)
{
    switch (status) {
    case WindowStatus::kOk: return "ok";
    case WindowStatus::kNoDisplay: return "no display";
    case WindowStatus::kBadParent: return "bad parent window";
    case WindowStatus::kFailed: return "window could not be created";
    }
    return "unknown window status";
}

/// A window that shows kit pixels. Every call runs on the thread that created it (the
/// host's user-interface thread); nothing here blocks or waits for the window system.
class NativeWindow {
public:
    virtual ~NativeWindow() = default;

    /// Shows the pixels of `area` (in the image's and the surface's coordinates, clipped to
    /// both) on the surface `surface` (0 or a popup id).
    virtual void present(uint32_t surface, const PixelImage& image, const PixelRect& area) = 0;

    /// Takes the next pending event without waiting; false when none is pending. Reads
    /// whatever the window system has delivered since the last call.
    virtual bool nextEvent(WindowEvent& event) = 0;

    /// Opens a popup surface (an undecorated window above everything, used for menus)
    /// at `area`, given relative to the window's top-left corner; it may extend past the
    /// window. The pointer and the keyboard are grabbed for it, so clicks outside it
    /// arrive as button presses on the popup with coordinates outside its size. Answers
    /// the popup's id (never 0), or 0 when it could not be made.
    virtual uint32_t openPopup(const PixelRect& area) = 0;
    /// The screen (monitor) holding the window, in pixels relative to the window's
    /// top-left corner: where a popup shows whole. Empty when the system does not say.
    virtual PixelRect screenArea() { return PixelRect{}; }
    /// Closes a popup and releases its grab; unknown ids are ignored.
    virtual void closePopup(uint32_t surface) = 0;

    /// Asks for the keyboard focus on the window (for text entry). Hosts may refuse it;
    /// keys then reach the editor through the host instead.
    virtual void takeKeyboardFocus() = 0;

    /// The window system's handle of the window (an X window id, an HWND).
    virtual uintptr_t handle() const = 0;
};

/// What the desktop tells of the screen a window is on. Zero stands for "not known".
struct DisplayInfo {
    /// The desktop's scale for user interfaces (1.0 = 100 %): on Linux the X server's
    /// Xft.dpi resource over 96, else GDK_SCALE; on Windows the DPI of the monitor over 96.
    /// Values that are not numbers are left out (0).
    double scale = 0.0;
    int32_t screenWidth = 0; ///< the screen (monitor) holding the window, in pixels
    int32_t screenHeight = 0;
};

/// What the desktop tells of the screen that holds the host's window `parent` (0: the
/// default screen). Asks the window system once and does not wait on it for long; reads
/// no process-wide state but the environment, and changes none. [main thread]
DisplayInfo displayInfoFor(uintptr_t parent);

/// Creates a visible child window of `width` × `height` pixels at 0, 0 inside the
/// host's window `parent` (an X window id on Linux, an HWND on Windows). Answers null and
/// sets *status (when given) on failure; never throws, changes no process-wide state.
std::unique_ptr<NativeWindow> createNativeWindow(uintptr_t parent, int32_t width, int32_t height,
                                                 WindowStatus* status);

}  // namespace platform
