#pragma once
// Drawing state over a canvas: colours, font, line width, pen position.

#include <cstdint>

#include "sdk/gui/CColor.h"
#include "sdk/gui/CFont.h"
#include "sdk/gui/CPoint.h"
#include "sdk/gui/CRect.h"
#include "sdk/gui/Canvas.h"

/// Text alignment of `drawString`.
enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };

/// A draw context: the window's, handed to views while they draw, or an offscreen one.
/// Coordinates are the canvas's units. [main thread]
class CDrawContext {
public:
    explicit CDrawContext(gui::Canvas* canvas) : canvas(canvas) {}
    virtual ~CDrawContext() = default;

    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    void setFrameColor(const CColor& colour) { frameColour = colour; }
    void setFillColor(const CColor& colour) { fillColour = colour; }
    void setFontColor(const CColor& colour) { fontColour = colour; }
    CColor getFrameColor() const { return frameColour; }
    CColor getFillColor() const { return fillColour; }
    CColor getFontColor() const { return fontColour; }
    /// A standard font; size 0 keeps the font's own size, style adds kBoldFace.
    void setFont(int32_t fontId, int32_t size = 0, int32_t style = 0);
    void setLineWidth(int32_t width) { lineWidth = width; }
    int32_t getLineWidth() const { return lineWidth; }

    void moveTo(const CPoint& point) { penPosition = point; }
    /// A line in the frame colour and line width from the pen position; the pen moves.
    void lineTo(const CPoint& point);
    void fillRect(const CRect& area);
    void drawRect(const CRect& area);
    /// Text in the font colour; `opaque` fills `area` with the fill colour first.
    void drawString(const char* text, const CRect& area, bool opaque = false, CHoriTxtAlign align = kCenterText);
    int32_t getStringWidth(const char* text);

    gui::Canvas& getCanvas() { return *canvas; }
    /// The size in units.
    int32_t getWidth() const { return static_cast<int32_t>(canvas->width() / canvas->scale() + 0.5); }
    int32_t getHeight() const { return static_cast<int32_t>(canvas->height() / canvas->scale() + 0.5); }

protected:
    gui::Canvas* canvas;

private:
    CColor frameColour = kBlackCColor;
    CColor fillColour = kWhiteCColor;
    CColor fontColour = kBlackCColor;
    FontDescription font = standardFont(kNormalFont);
    int32_t lineWidth = 1;
    CPoint penPosition;
};
