#pragma once
// The kit's standard fonts, chosen by number.

#include <cstdint>

/// Standard font numbers. Every machine renders them with the same installed family.
enum CFontId : int32_t {
    kSystemFont = 0,
    kNormalFontVeryBig = 1,
    kNormalFontBig = 2,
    kNormalFont = 3,
    kNormalFontSmall = 4,
    kNormalFontSmaller = 5,
    kNormalFontVerySmall = 6,
    kSymbolFont = 7,
    kNumStandardFonts = 8,
};

/// Font style bits.
enum CFontStyle : int32_t {
    kNormalFace = 0,
    kBoldFace = 1,
    kItalicFace = 2,
};

/// How one standard font is drawn: family name, size in pixels, weight.
struct FontDescription {
    const char* family;
    double pixelSize;
    bool bold;
};

/// The description of a standard font; unknown numbers give the normal font. [any thread]
const FontDescription& standardFont(int32_t fontId);
