#pragma once
// The DejaVu faces the skin is lettered in, loaded straight from their font files so
// that no machine's font settings change the rendering.

#include <cairo.h>

#include <array>

namespace skin {

/// The faces the skin uses.
enum class FontStyle { kSans, kSansBold, kCondensed, kCondensedBold };

/// Owns the FreeType library and the four DejaVu faces, found through fontconfig and
/// checked to be the DejaVu files themselves (a substitute face would change every
/// image). Text is rendered antialiased in grey levels with light hinting and whole-pixel
/// advances, set here rather than taken from the machine's font settings.
class SkinFonts {
public:
    /// Loads the faces; throws std::runtime_error naming the missing face.
    SkinFonts();
    ~SkinFonts();
    SkinFonts(const SkinFonts&) = delete;
    SkinFonts& operator=(const SkinFonts&) = delete;

    /// Selects `style` at `pixelSize` on `cr`, with the fixed rendering options.
    void select(cairo_t* cr, FontStyle style, double pixelSize) const;

private:
    std::array<cairo_font_face_t*, 4> cairoFaces{};
    cairo_font_options_t* options = nullptr;
};

} // namespace skin
