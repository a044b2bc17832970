#include "sdk/gui/CFont.h"

namespace {

// One family on every machine, so the window reads the same everywhere. Sizes are
// pixel heights; the small fonts use the condensed cut to fit the read-outs.
constexpr FontDescription kStandardFonts[kNumStandardFonts] = {
    {"DejaVu Sans", 12.0, true},           // system
    {"DejaVu Sans", 18.0, true},           // very big
    {"DejaVu Sans", 14.0, false},          // big
    {"DejaVu Sans", 11.0, false},          // normal
    {"DejaVu Sans", 10.0, false},          // small
    {"DejaVu Sans Condensed", 9.0, false}, // smaller
    {"DejaVu Sans Condensed", 8.0, false}, // very small
    {"DejaVu Sans", 12.0, false},          // symbol
};

}  // namespace

const FontDescription& standardFont(int32_t fontId)
{
    if (fontId < 0 || fontId >= kNumStandardFonts) {
        return kStandardFonts[kNormalFont];
    }
    return kStandardFonts[fontId];
}
