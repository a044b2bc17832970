/*
 * Draws one line of text in a light, framed field, centred when it fits and shifted left when it
 * does not, so that its end stays in view. setText asks for a repaint only when the text differs,
 * and draw clears that request once it has painted.
 */
#include "presets/CNameDisplay.h"

namespace {

constexpr CColor kFieldColour{199, 210, 226, 255};
constexpr CColor kFieldEdge{96, 104, 118, 255};
constexpr CColor kTextColour{18, 18, 18, 255};

}  // namespace

CNameDisplay::CNameDisplay(const CRect& viewSize) : CView(viewSize)
{
    setMouseEnabled(false);
}

void CNameDisplay::setText(const std::string& newText)
{
    if (newText != text) {
        text = newText;
        setDirty();
    }
}

void CNameDisplay::draw(CDrawContext* context)
{
    gui::Canvas& canvas = context->getCanvas();
    canvas.fillRect(size, kFieldColour);
    canvas.frameRect(size, kFieldEdge);
    CRect inside = size;
    inside.left += 3;
    inside.right -= 3;
    const FontDescription& description = standardFont(font);
    const double width = canvas.textWidth(text.c_str(), description);
    canvas.pushClip(inside);
    if (width <= inside.width()) {
        canvas.drawText(text.c_str(), inside, description, kTextColour, gui::TextAlign::kCenter, nullptr);
    } else {
        // Too long: the end, where the preset's own name is, stays visible.
        CRect shifted = inside;
        // A text 300.4 pixels wide in a field ending at 357 starts at 357 - 300 - 1 = 56 and ends
        // at 356.4; the extra pixel covers the fraction the cast drops.
        shifted.left = inside.right - static_cast<int32_t>(width) - 1;
        canvas.drawText(text.c_str(), shifted, description, kTextColour, gui::TextAlign::kLeft, nullptr);
    }
    canvas.popClip();
    setDirty(false);
}
