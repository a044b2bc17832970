// The drawing interface on GDI: a 32-bit top-down DIB section selected into a memory DC.
//
// The DIB's bits are the canvas pixels, premultiplied 0xAARRGGBB, the same layout as the
// cairo surfaces of the Linux build. GDI knows nothing of alpha and writes 0 into the alpha
// byte of every pixel it draws, so only the operations that handle alpha themselves draw
// into the canvas's DC: BitBlt copies whole pixels, AlphaBlend blends premultiplied pixels.
// Rectangles are written into the pixels directly. Lines and text are rasterised by GDI as
// coverage, white on black, into a small opaque scratch DIB, and the colour is composited
// into the canvas by that coverage here, so alpha stays right everywhere. The clip is
// applied by cutting every rectangle, GDI's included, to it.
//
// Drawing coordinates are units; a canvas of scale s places every edge by scaledLength,
// draws lines s times as wide and sets text at s times its size, at the DIB's own
// resolution, so a zoomed window is drawn, never stretched. At scale 1 units are pixels.

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sdk/gui/Canvas.h"

namespace gui {
namespace {

/// a × b / 255, rounded to the nearest integer, for 8-bit values.
uint32_t multiply(uint32_t a, uint32_t b)
{
    const uint32_t t = a * b + 0x80;
    return ((t >> 8) + t) >> 8;
}

/// `colour` with its alpha scaled by `coverage` (0 to 255), premultiplied.
uint32_t premultiplied(const CColor& colour, uint32_t coverage)
{
    const uint32_t alpha = multiply(colour.alpha, coverage);
    return (alpha << 24) | (multiply(colour.red, alpha) << 16) | (multiply(colour.green, alpha) << 8) |
           multiply(colour.blue, alpha);
}

/// The premultiplied pixel `source` drawn over `target`.
uint32_t over(uint32_t source, uint32_t target)
{
    const uint32_t remaining = 255 - (source >> 24);
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t channel = ((source >> shift) & 0xFF) + multiply((target >> shift) & 0xFF, remaining);
        result |= std::min<uint32_t>(channel, 255) << shift;
    }
    return result;
}

/// A top-down 32-bit DIB section selected into its own memory DC.
class DibSurface {
public:
    DibSurface(int32_t width, int32_t height)
    {
        dc = CreateCompatibleDC(nullptr);
        if (dc == nullptr) {
            return;
        }
        BITMAPINFO info;
        std::memset(&info, 0, sizeof info);
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // negative: the top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* data = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &data, nullptr, 0);
        if (bitmap == nullptr || data == nullptr) {
            return;
        }
        previous = SelectObject(dc, bitmap);
        bits = static_cast<uint32_t*>(data);
        std::memset(bits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint32_t));
    }
    ~DibSurface()
    {
        if (previous != nullptr) {
            SelectObject(dc, previous);
        }
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
        if (dc != nullptr) {
            DeleteDC(dc);
        }
    }
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t* bits = nullptr;
};

/// The Windows face drawn for a standard font family. The kit's fonts are the DejaVu
/// families; these faces are the common Windows ones nearest in width at the same em size.
const char* windowsFace(const char* family)
{
    const std::string name = family != nullptr ? family : "";
    if (name.find("Mono") != std::string::npos) {
        return "Courier New";
    }
    if (name.find("Condensed") != std::string::npos) {
        return "Tahoma";
    }
    return "Verdana";
}

std::wstring wideText(const char* text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 1) {
        return std::wstring();
    }
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &result[0], length);
    result.resize(static_cast<size_t>(length - 1));
    return result;
}

class GdiCanvas final : public Canvas {
public:
    GdiCanvas(int32_t width, int32_t height, double pixelsPerUnit)
        : canvasWidth(std::max(width, 1)), canvasHeight(std::max(height, 1)),
          unitScale(pixelsPerUnit > 0.0 ? pixelsPerUnit : 1.0), surface(canvasWidth, canvasHeight)
    {
        if (surface.bits == nullptr) {
            // Without GDI the canvas still holds pixels; GDI's own operations draw nothing.
            fallback.assign(static_cast<size_t>(canvasWidth) * static_cast<size_t>(canvasHeight), 0u);
        }
    }
    ~GdiCanvas() override
    {
        // Every drawing selects its font out again, so none is in use here.
        for (const CachedFont& entry : fonts) {
            DeleteObject(entry.font);
        }
    }

    int32_t width() const override { return canvasWidth; }
    int32_t height() const override { return canvasHeight; }
    double scale() const override { return unitScale; }
    const uint32_t* pixels() const override
    {
        GdiFlush();
        return bits();
    }
    int32_t stride() const override { return canvasWidth * 4; }
    uint32_t* mutablePixels() override
    {
        GdiFlush();
        return bits();
    }
    void pixelsChanged() override {}

    void pushClip(const CRect& area) override { clips.push_back(clip().intersection(toPixels(area))); }
    void popClip() override
    {
        if (!clips.empty()) {
            clips.pop_back();
        }
    }

    void fillRect(const CRect& area, const CColor& colour) override
    {
        // An opaque colour replaces, any other is drawn over, as on the other systems.
        const CRect pixels = toPixels(area);
        if (colour.alpha == 255) {
            replace(pixels.intersection(clip()), premultiplied(colour, 255));
        } else {
            blend(pixels.intersection(clip()), colour);
        }
    }

    void frameRect(const CRect& area, const CColor& colour) override
    {
        // The unit-wide line in whole pixels, as on the other systems.
        const CRect pixels = toPixels(area);
        const int32_t line = std::max(1, scaledLength(1, unitScale));
        if (pixels.width() <= 2 * line || pixels.height() <= 2 * line) {
            blend(pixels.intersection(clip()), colour);
            return;
        }
        // Four strips that do not overlap, so that a translucent colour is drawn once.
        const CRect strips[] = {
            CRect(pixels.left, pixels.top, pixels.right, pixels.top + line),
            CRect(pixels.left, pixels.bottom - line, pixels.right, pixels.bottom),
            CRect(pixels.left, pixels.top + line, pixels.left + line, pixels.bottom - line),
            CRect(pixels.right - line, pixels.top + line, pixels.right, pixels.bottom - line),
        };
        for (const CRect& strip : strips) {
            blend(strip.intersection(clip()), colour);
        }
    }

    void drawLine(const CPoint& from, const CPoint& to, const CColor& colour, double lineWidth) override
    {
        const int penWidth = std::max(1, static_cast<int>(std::lround(lineWidth * unitScale)));
        const int32_t margin = penWidth / 2 + 2;
        // The pixels holding the centres of the two unit squares.
        const POINT a{centrePixel(from.x), centrePixel(from.y)};
        const POINT b{centrePixel(to.x), centrePixel(to.y)};
        const CRect bounds(std::min(a.x, b.x) - margin, std::min(a.y, b.y) - margin, std::max(a.x, b.x) + margin + 1,
                           std::max(a.y, b.y) + margin + 1);
        const CRect target = bounds.intersection(clip());
        if (target.isEmpty() || surface.bits == nullptr) {
            return;
        }
        DibSurface scratch(target.width(), target.height());
        if (scratch.bits == nullptr) {
            return;
        }
        // GDI's coordinates are pixel centres, as the interface's points are.
        const POINT start{a.x - target.left, a.y - target.top};
        const POINT end{b.x - target.left, b.y - target.top};
        if (start.x == end.x && start.y == end.y) {
            // A line of no length is its round end alone, a dot of the pen's width.
            HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
            HPEN pen = CreatePen(PS_NULL, 0, 0);
            HGDIOBJ oldBrush = SelectObject(scratch.dc, brush);
            HGDIOBJ oldPen = SelectObject(scratch.dc, pen);
            const int low = penWidth / 2;
            const int high = penWidth - low;
            // A null pen leaves the right and bottom edges out, hence one more pixel there.
            Ellipse(scratch.dc, start.x - low, start.y - low, start.x + high + 1, start.y + high + 1);
            SelectObject(scratch.dc, oldPen);
            SelectObject(scratch.dc, oldBrush);
            DeleteObject(pen);
            DeleteObject(brush);
        } else {
            LOGBRUSH brush{BS_SOLID, RGB(255, 255, 255), 0};
            HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                                    static_cast<DWORD>(penWidth), &brush, 0, nullptr);
            if (pen == nullptr) {
                return;
            }
            HGDIOBJ oldPen = SelectObject(scratch.dc, pen);
            MoveToEx(scratch.dc, start.x, start.y, nullptr);
            LineTo(scratch.dc, end.x, end.y);
            SelectObject(scratch.dc, oldPen);
            DeleteObject(pen);
        }
        composite(scratch, target, colour);
    }

    void copyFrom(const Canvas& source, const CRect& area, const CPoint& sourceOffset) override
    {
        const auto& other = static_cast<const GdiCanvas&>(source);
        const CRect box = toPixels(area);
        const CRect target = box.intersection(clip());
        if (target.isEmpty()) {
            return;
        }
        // What the source does not cover becomes transparent: the copy replaces everything.
        if (&other != this) {
            replace(target, 0u);
        }
        if (other.unitScale != unitScale) {
            sampleFrom(other, area, sourceOffset, target, 255, false);
            return;
        }
        const CPoint origin(box.left - scaledLength(sourceOffset.x, unitScale),
                            box.top - scaledLength(sourceOffset.y, unitScale));
        const CRect covered = sourceArea(other, origin).intersection(target);
        if (covered.isEmpty() || surface.bits == nullptr || other.surface.bits == nullptr) {
            return;
        }
        BitBlt(surface.dc, covered.left, covered.top, covered.width(), covered.height(), other.surface.dc,
               covered.left - origin.x, covered.top - origin.y, SRCCOPY);
    }

    void blendFrom(const Canvas& source, const CRect& area, const CPoint& sourceOffset, double alpha) override
    {
        const auto& other = static_cast<const GdiCanvas&>(source);
        const long constantAlpha = std::lround(std::min(std::max(alpha, 0.0), 1.0) * 255.0);
        const CRect box = toPixels(area);
        if (other.unitScale != unitScale) {
            if (constantAlpha != 0) {
                sampleFrom(other, area, sourceOffset, box.intersection(clip()), static_cast<uint32_t>(constantAlpha),
                           true);
            }
            return;
        }
        const CPoint origin(box.left - scaledLength(sourceOffset.x, unitScale),
                            box.top - scaledLength(sourceOffset.y, unitScale));
        // Outside the source there is nothing to draw; AlphaBlend refuses rectangles that
        // reach beyond its source.
        const CRect covered = sourceArea(other, origin).intersection(box.intersection(clip()));
        if (covered.isEmpty() || constantAlpha == 0 || surface.bits == nullptr || other.surface.bits == nullptr) {
            return;
        }
        BLENDFUNCTION function{AC_SRC_OVER, 0, static_cast<BYTE>(constantAlpha), AC_SRC_ALPHA};
        AlphaBlend(surface.dc, covered.left, covered.top, covered.width(), covered.height(), other.surface.dc,
                   covered.left - origin.x, covered.top - origin.y, covered.width(), covered.height(), function);
    }

    void drawText(const char* text, const CRect& area, const FontDescription& font, const CColor& colour,
                  TextAlign align, const CColor* background) override
    {
        if (text == nullptr) {
            return;
        }
        const CRect box = toPixels(area);
        const CRect target = box.intersection(clip());
        if (target.isEmpty()) {
            return;
        }
        if (background != nullptr) {
            replace(target, premultiplied(*background, 255));
        }
        const std::wstring wide = wideText(text);
        if (wide.empty() || surface.bits == nullptr) {
            return;
        }
        DibSurface scratch(target.width(), target.height());
        if (scratch.bits == nullptr) {
            return;
        }
        HGDIOBJ oldFont = SelectObject(scratch.dc, fontFor(font));
        SetTextColor(scratch.dc, RGB(255, 255, 255));
        SetBkMode(scratch.dc, TRANSPARENT);
        // The whole area in the scratch's coordinates: the line is placed in it and the
        // scratch, the visible part of the area, cuts it.
        RECT line{box.left - target.left, box.top - target.top, box.right - target.left, box.bottom - target.top};
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP;
        format |= align == TextAlign::kCenter ? DT_CENTER : align == TextAlign::kRight ? DT_RIGHT : DT_LEFT;
        DrawTextW(scratch.dc, wide.c_str(), static_cast<int>(wide.size()), &line, format);
        SelectObject(scratch.dc, oldFont);
        composite(scratch, target, colour);
    }

    double textWidth(const char* text, const FontDescription& font) override
    {
        if (text == nullptr || surface.bits == nullptr) {
            return 0.0;
        }
        const std::wstring wide = wideText(text);
        if (wide.empty()) {
            return 0.0;
        }
        HGDIOBJ oldFont = SelectObject(surface.dc, fontFor(font));
        SIZE size{0, 0};
        const BOOL measured = GetTextExtentPoint32W(surface.dc, wide.c_str(), static_cast<int>(wide.size()), &size);
        SelectObject(surface.dc, oldFont);
        return measured ? size.cx / unitScale : 0.0;
    }

private:
    struct CachedFont {
        std::string family;
        double pixelSize;
        bool bold;
        HFONT font;
    };

    uint32_t* bits() const { return surface.bits != nullptr ? surface.bits : const_cast<uint32_t*>(fallback.data()); }

    CRect clip() const { return clips.empty() ? CRect(0, 0, canvasWidth, canvasHeight) : clips.back(); }

    /// The pixels `area` (in units) covers.
    CRect toPixels(const CRect& area) const { return scaledRect(area, unitScale); }

    /// The pixel holding the centre of the unit square at `unit` on one axis.
    int32_t centrePixel(int32_t unit) const
    {
        return unitScale == 1.0 ? unit : static_cast<int32_t>(std::floor((unit + 0.5) * unitScale));
    }

    /// Draws `source`, a canvas of another scale whose top-left corner is at
    /// `area.left - sourceOffset.x`, `area.top - sourceOffset.y` units, into `target`
    /// (pixels, clipped), each pixel taken from the source pixel nearest to its centre:
    /// replacing, or over what is there by its alpha times `alpha` (0 to 255).
    void sampleFrom(const GdiCanvas& source, const CRect& area, const CPoint& sourceOffset, const CRect& target,
                    uint32_t alpha, bool blendOver)
    {
        if (target.isEmpty()) {
            return;
        }
        const uint32_t* from = source.pixels();
        uint32_t* out = mutablePixels();
        const double ratio = source.unitScale / unitScale;
        const double originX = (area.left - sourceOffset.x) * source.unitScale;
        const double originY = (area.top - sourceOffset.y) * source.unitScale;
        for (int32_t y = target.top; y < target.bottom; ++y) {
            const auto sy = static_cast<int32_t>(std::floor((y + 0.5) * ratio - originY));
            if (sy < 0 || sy >= source.canvasHeight) {
                continue;
            }
            for (int32_t x = target.left; x < target.right; ++x) {
                const auto sx = static_cast<int32_t>(std::floor((x + 0.5) * ratio - originX));
                if (sx < 0 || sx >= source.canvasWidth) {
                    continue;
                }
                uint32_t pixel = from[sy * source.canvasWidth + sx];
                uint32_t& into = out[y * canvasWidth + x];
                if (!blendOver) {
                    into = pixel;
                    continue;
                }
                if (alpha != 255) {
                    uint32_t faded = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        faded |= multiply((pixel >> shift) & 0xFF, alpha) << shift;
                    }
                    pixel = faded;
                }
                into = over(pixel, into);
            }
        }
    }

    /// Where `source`'s pixels land when its top-left corner is at `origin`.
    static CRect sourceArea(const GdiCanvas& source, const CPoint& origin)
    {
        return CRect(origin.x, origin.y, origin.x + source.canvasWidth, origin.y + source.canvasHeight);
    }

    /// Sets every pixel of `area` (already clipped) to `pixel`.
    void replace(const CRect& area, uint32_t pixel)
    {
        if (area.isEmpty()) {
            return;
        }
        uint32_t* target = mutablePixels();
        for (int32_t y = area.top; y < area.bottom; ++y) {
            std::fill_n(&target[y * canvasWidth + area.left], area.width(), pixel);
        }
    }

    /// Draws `colour` over every pixel of `area` (already clipped).
    void blend(const CRect& area, const CColor& colour)
    {
        if (area.isEmpty() || colour.alpha == 0) {
            return;
        }
        const uint32_t source = premultiplied(colour, 255);
        uint32_t* target = mutablePixels();
        for (int32_t y = area.top; y < area.bottom; ++y) {
            for (int32_t x = area.left; x < area.right; ++x) {
                uint32_t& pixel = target[y * canvasWidth + x];
                pixel = over(source, pixel);
            }
        }
    }

    /// Draws `colour` over the canvas in `area` by the coverage GDI drew into `scratch`
    /// (white on black, the size of `area`, whose pixels are on the canvas and clipped).
    void composite(const DibSurface& scratch, const CRect& area, const CColor& colour)
    {
        GdiFlush();
        uint32_t* target = bits();
        for (int32_t y = 0; y < area.height(); ++y) {
            const uint32_t* row = &scratch.bits[y * area.width()];
            uint32_t* out = &target[(area.top + y) * canvasWidth + area.left];
            for (int32_t x = 0; x < area.width(); ++x) {
                // Grayscale coverage: the three channels are equal; take the largest anyway.
                const uint32_t pixel = row[x];
                const uint32_t coverage = std::max({(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFFu});
                if (coverage != 0) {
                    out[x] = over(premultiplied(colour, coverage), out[x]);
                }
            }
        }
    }

    /// The GDI font for `font`, made once per canvas.
    HFONT fontFor(const FontDescription& font)
    {
        const std::string family = font.family != nullptr ? font.family : "";
        for (const CachedFont& entry : fonts) {
            if (entry.family == family && entry.pixelSize == font.pixelSize && entry.bold == font.bold) {
                return entry.font;
            }
        }
        LOGFONTW description;
        std::memset(&description, 0, sizeof description);
        // A negative height is the em size in pixels, what cairo's font size is.
        // Set at the canvas's scale, so zoomed letters are hinted at their own size.
        description.lfHeight = -std::max(1L, std::lround(font.pixelSize * unitScale));
        description.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
        description.lfCharSet = DEFAULT_CHARSET;
        description.lfOutPrecision = OUT_TT_PRECIS;
        description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        // Grayscale antialiasing gives one coverage per pixel; ClearType's coloured
        // fringes would not composite.
        description.lfQuality = ANTIALIASED_QUALITY;
        description.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
        const std::wstring face = wideText(windowsFace(font.family));
        face.copy(description.lfFaceName, LF_FACESIZE - 1);
        HFONT created = CreateFontIndirectW(&description);
        if (created == nullptr) {
            return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        }
        fonts.push_back(CachedFont{family, font.pixelSize, font.bold, created});
        return created;
    }

    int32_t canvasWidth;
    int32_t canvasHeight;
    double unitScale;
    DibSurface surface;
    std::vector<uint32_t> fallback; ///< the pixels when GDI gave no DIB
    std::vector<CRect> clips;       ///< each entry already cut to the one below
    std::vector<CachedFont> fonts;
};

} // namespace

std::unique_ptr<Canvas> createCanvas(int32_t width, int32_t height, double scale)
{
    return std::make_unique<GdiCanvas>(width, height, scale);
}

} // namespace gui
