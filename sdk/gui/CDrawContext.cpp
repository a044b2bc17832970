/*
 * Keeps colours, font, line width and pen position between calls and hands them to the canvas with
 * each drawing call, so a setter affects only what is drawn after it.
 */
#include "sdk/gui/CDrawContext.h"

void CDrawContext::setFont(int32_t fontId, int32_t fontSize, int32_t style)
{
    // Starting from the standard font drops any size or bold left by an earlier call.
    font = standardFont(fontId);
    if (fontSize > 0) {
        font.pixelSize = fontSize;
    }
    if ((style & kBoldFace) != 0) {
        font.bold = true;
    }
}

void CDrawContext::lineTo(const CPoint& point)
{
    canvas->drawLine(penPosition, point, frameColour, lineWidth);
    penPosition = point;
}

void CDrawContext::fillRect(const CRect& area)
{
    canvas->fillRect(area, fillColour);
}

void CDrawContext::drawRect(const CRect& area)
{
    canvas->frameRect(area, frameColour);
}

void CDrawContext::drawString(const char* text, const CRect& area, bool opaque, CHoriTxtAlign align)
{
    const gui::TextAlign textAlign = align == kLeftText    ? gui::TextAlign::kLeft
                                     : align == kRightText ? gui::TextAlign::kRight
                                                           : gui::TextAlign::kCenter;
    canvas->drawText(text, area, font, fontColour, textAlign, opaque ? &fillColour : nullptr);
}

int32_t CDrawContext::getStringWidth(const char* text)
{
    // Adding 0.5 before the cast rounds to nearest: 12.4 gives 12, 12.5 gives 13.
    return static_cast<int32_t>(canvas->textWidth(text, font) + 0.5);
}
