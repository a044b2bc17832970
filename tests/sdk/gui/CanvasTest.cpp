// The drawing contract every canvas implementation keeps: premultiplied pixels, the clip
// stack applied to every operation, copies that replace alpha, blends by alpha, lines and
// text that land where asked and keep an opaque canvas opaque.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/gui/Canvas.h"

namespace {

using gui::Canvas;

// The stride is in bytes and may be larger than four times the width, so a row starts at y times
// stride / 4 pixels. The value reads as alpha, red, green, blue from the top byte down.
uint32_t pixelAt(const Canvas& canvas, int32_t x, int32_t y)
{
    return canvas.pixels()[y * (canvas.stride() / 4) + x];
}

// Leaves out any padding at the end of the rows, so pixel x, y is entry y × width + x. The
// before-and-after comparisons index it that way.
std::vector<uint32_t> snapshot(const Canvas& canvas)
{
    std::vector<uint32_t> result;
    for (int32_t y = 0; y < canvas.height(); ++y) {
        for (int32_t x = 0; x < canvas.width(); ++x) {
            result.push_back(pixelAt(canvas, x, y));
        }
    }
    return result;
}

// Shift 24 gives alpha, 16 red, 8 green and 0 blue. The result is signed so that the difference of
// two channels can be negative.
int channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

/// Each of the four channels of `actual` within `tolerance` of `expected`.
::testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance)
{
    // Channels have to be compared one by one: 0xFF7F007F and 0xFF80007F are one step apart in
    // red, but 0x10000 apart as numbers.
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(channel(actual, shift) - channel(expected, shift)) > tolerance) {
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << actual << " is not 0x" << expected << " within " << std::dec << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

// A new canvas is transparent, so filling it with a translucent colour leaves just that colour,
// premultiplied, and a colour with alpha 0 leaves it transparent.
std::unique_ptr<Canvas> filledCanvas(int32_t width, int32_t height, const CColor& colour)
{
    auto canvas = gui::createCanvas(width, height);
    canvas->fillRect(CRect(0, 0, width, height), colour);
    return canvas;
}

constexpr CColor kOpaqueBlue{0, 0, 255, 255};
// Not premultiplied, as colours are passed in; drawn on a transparent canvas it becomes
// 0x80800000.
constexpr CColor kHalfRed{255, 0, 0, 128};

TEST(CanvasTest, NewCanvasIsTransparentAndHasTheAskedSize)
{
    auto canvas = gui::createCanvas(7, 3);
    ASSERT_EQ(canvas->width(), 7);
    ASSERT_EQ(canvas->height(), 3);
    // Only a lower bound, since an implementation may pad its rows.
    EXPECT_GE(canvas->stride(), 7 * 4);
    for (uint32_t pixel : snapshot(*canvas)) {
        EXPECT_EQ(pixel, 0u);
    }
}

struct FillCase {
    const char* name;
    CColor under; ///< the canvas before (alpha 0: left transparent)
    CColor colour;
    uint32_t expected;
    // Zero where the result must be exact; 1 where blending may round either way.
    int tolerance;
};

TEST(CanvasTest, FillRectWritesThePremultipliedColourInsideTheRectangleOnly)
{
    // In the half red over blue case red becomes 128, blue keeps 255 × 127 / 255 = 127, and alpha
    // returns to 255, which gives 0xFF80007F.
    const FillCase cases[] = {
        {"opaque", {0, 0, 0, 0}, {10, 200, 30, 255}, 0xFF0AC81E, 0},
        // 200 × 128 / 255 = 100.4, 100 × 128 / 255 = 50.2, 50 × 128 / 255 = 25.1
        {"half transparent", {0, 0, 0, 0}, {200, 100, 50, 128}, 0x80643219, 0},
        {"transparent", {0, 0, 0, 0}, {200, 100, 50, 0}, 0x00000000, 0},
        // A translucent colour is drawn over, not in place of, what is there.
        {"half red over blue", kOpaqueBlue, kHalfRed, 0xFF80007F, 1},
        // An opaque colour replaces a translucent canvas.
        {"opaque over translucent", kHalfRed, {0, 255, 0, 255}, 0xFF00FF00, 0},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = filledCanvas(6, 4, c.under);
        const std::vector<uint32_t> before = snapshot(*canvas);
        // Right and bottom are exclusive: columns 2 to 4 and rows 1 and 2 are filled, 6 of the 24
        // pixels.
        const CRect area(2, 1, 5, 3);
        canvas->fillRect(area, c.colour);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                if (area.pointInside(CPoint(x, y))) {
                    EXPECT_TRUE(near(pixelAt(*canvas, x, y), c.expected, c.tolerance)) << x << ", " << y;
                } else {
                    // No tolerance here: a fill may not touch its neighbours, not even by a
                    // rounding step.
                    EXPECT_EQ(pixelAt(*canvas, x, y), before[y * 6 + x]) << x << ", " << y;
                }
            }
        }
    }
}

TEST(CanvasTest, FrameRectDrawsEachBorderPixelOnce)
{
    auto canvas = gui::createCanvas(8, 6);
    const CRect area(1, 1, 7, 5);
    // The translucent white makes overlaps visible: one pass gives 0x80 in each channel, a second
    // one would give about 0xC0.
    canvas->frameRect(area, CColor{255, 255, 255, 128});
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            // For this area the border is columns 1 and 6 and rows 1 and 4; the last column and
            // row lie one before right and bottom.
            const bool border = area.pointInside(CPoint(x, y)) &&
                                (x == area.left || x == area.right - 1 || y == area.top || y == area.bottom - 1);
            // A corner drawn twice would come out more opaque than the edges.
            EXPECT_EQ(pixelAt(*canvas, x, y), border ? 0x80808080u : 0u) << x << ", " << y;
        }
    }
}

TEST(CanvasTest, ClipsNestAsIntersectionsAndPopRestoresTheOuterOne)
{
    auto canvas = gui::createCanvas(10, 10);
    const uint32_t red = 0xFFFF0000;
    const uint32_t green = 0xFF00FF00;
    canvas->pushClip(CRect(0, 0, 6, 6));
    // Together with the outer clip this leaves columns and rows 3 to 5, so the red fill of the
    // whole canvas colours a 3 × 3 square only.
    canvas->pushClip(CRect(3, 3, 10, 10));
    canvas->fillRect(CRect(0, 0, 10, 10), CColor{255, 0, 0, 255});
    canvas->pushClip(CRect(8, 0, 10, 2)); // outside the clip so far: nothing is drawn
    canvas->fillRect(CRect(0, 0, 10, 10), CColor{0, 0, 255, 255});
    canvas->popClip();
    canvas->popClip();
    // Only the outer clip is left.
    canvas->fillRect(CRect(0, 0, 10, 3), CColor{0, 255, 0, 255});
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            uint32_t expected = 0;
            // The green fill is ten wide but the outer clip cuts it at column 6. It ends above row
            // 3, so the red square stays whole.
            if (x < 6 && y < 3) {
                expected = green;
            } else if (x >= 3 && x < 6 && y >= 3 && y < 6) {
                expected = red;
            }
            EXPECT_EQ(pixelAt(*canvas, x, y), expected) << x << ", " << y;
        }
    }
    // The last clip is gone after this, so pixel 9, 9, which the outer clip shut out, can be drawn
    // again.
    canvas->popClip();
    canvas->fillRect(CRect(9, 9, 10, 10), CColor{0, 255, 0, 255});
    EXPECT_EQ(pixelAt(*canvas, 9, 9), green);
}

TEST(CanvasTest, EveryOperationStaysInsideTheClip)
{
    auto source = filledCanvas(120, 40, CColor{255, 255, 255, 200});
    const FontDescription& font = standardFont(kNormalFontBig);
    const CColor background{8, 24, 82, 255};
    // Each operation must reach both sides of the clip. The frame is therefore smaller than the
    // canvas: its column 59 and row 24 cross the clip, while a frame along the canvas's edges
    // would put nothing inside it.
    const struct {
        const char* name;
        std::function<void(Canvas&)> draw;
    } operations[] = {
        {"fillRect", [](Canvas& c) { c.fillRect(CRect(0, 0, 120, 40), kHalfRed); }},
        {"frameRect", [](Canvas& c) { c.frameRect(CRect(0, 0, 60, 25), kWhiteCColor); }},
        {"drawLine", [](Canvas& c) { c.drawLine(CPoint(0, 0), CPoint(119, 39), kWhiteCColor, 5.0); }},
        {"copyFrom", [&](Canvas& c) { c.copyFrom(*source, CRect(0, 0, 120, 40), CPoint()); }},
        {"blendFrom", [&](Canvas& c) { c.blendFrom(*source, CRect(0, 0, 120, 40), CPoint(), 0.5); }},
        {"drawText",
         [&](Canvas& c) {
             c.drawText("Threshold", CRect(0, 0, 120, 40), font, kWhiteCColor, gui::TextAlign::kCenter, nullptr);
         }},
        {"drawText with background",
         [&](Canvas& c) {
             c.drawText("Threshold", CRect(0, 0, 120, 40), font, kWhiteCColor, gui::TextAlign::kCenter, &background);
         }},
    };
    const CRect clip(30, 10, 90, 30);
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.name);
        auto canvas = filledCanvas(120, 40, kBlackCColor);
        // Taken after the fill and before the clip, so any difference found later comes from the
        // operation alone.
        const std::vector<uint32_t> before = snapshot(*canvas);
        canvas->pushClip(clip);
        operation.draw(*canvas);
        canvas->popClip();
        int changedInside = 0;
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < 120; ++x) {
                const uint32_t pixel = pixelAt(*canvas, x, y);
                if (clip.pointInside(CPoint(x, y))) {
                    changedInside += pixel != before[y * 120 + x] ? 1 : 0;
                } else {
                    ASSERT_EQ(pixel, before[y * 120 + x]) << x << ", " << y;
                }
            }
        }
        // Without this an operation that draws nothing at all, or a clip that shuts out
        // everything, would pass.
        EXPECT_GT(changedInside, 0);
    }
}

/// A 4 × 4 source of distinct premultiplied pixels with alphas from 15 to 255.
std::unique_ptr<Canvas> patternCanvas()
{
    auto canvas = gui::createCanvas(4, 4);
    uint32_t* pixels = canvas->mutablePixels();
    const int32_t stride = canvas->stride() / 4;
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            // Alpha rises by 16 from pixel to pixel, so each one can be told from the others. The
            // colours are fractions of alpha and never exceed it, as premultiplied pixels require:
            // the second pixel has alpha 31 and is 0x1F170F07.
            const uint32_t alpha = 15 + 16 * (y * 4 + x);
            pixels[y * stride + x] = (alpha << 24) | ((alpha * 3 / 4) << 16) | ((alpha / 2) << 8) | (alpha / 4);
        }
    }
    // Pixels written directly have to be announced before the canvas is used as a source; the
    // scaled copy test below keeps the same order.
    canvas->pixelsChanged();
    return canvas;
}

TEST(CanvasTest, CopyFromReplacesPixelsAlphaIncluded)
{
    auto source = patternCanvas();
    auto canvas = filledCanvas(8, 8, kOpaqueBlue);
    // The offset names the source pixel that lands on the area's top left corner: target 2, 3
    // takes source 1, 1, and target 4, 5 takes source 3, 3.
    canvas->copyFrom(*source, CRect(2, 3, 5, 6), CPoint(1, 1));
    // Reaching past the source's edge: the part beyond it is copied as transparent.
    canvas->copyFrom(*source, CRect(6, 6, 8, 8), CPoint(3, 3));
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            uint32_t expected = 0xFF0000FF;
            if (x >= 2 && x < 5 && y >= 3 && y < 6) {
                expected = pixelAt(*source, x - 1, y - 2);
            } else if (x == 6 && y == 6) {
                // Source 3, 3 is the last pixel of the 4 × 4 pattern, so only the first pixel of
                // the second area has a source.
                expected = pixelAt(*source, 3, 3);
            } else if (x >= 6 && y >= 6) {
                // The other three pixels lose the blue that was there, because a copy replaces
                // alpha and does not blend.
                expected = 0;
            }
            EXPECT_EQ(pixelAt(*canvas, x, y), expected) << x << ", " << y;
        }
    }
}

TEST(CanvasTest, BlendFromDrawsTheSourceByItsAlphaTimesTheGivenAlpha)
{
    // Left half red at alpha 128 (premultiplied 0x80800000), right half opaque green.
    auto source = gui::createCanvas(4, 2);
    source->fillRect(CRect(0, 0, 2, 2), kHalfRed);
    source->fillRect(CRect(2, 0, 4, 2), kGreenCColor);
    // For green at a quarter, 255 × 0.25 gives about 64 green and 255 × 0.75 leaves about 191
    // blue, hence 0xFF0040BF.
    const struct {
        const char* name;
        CPoint offset;
        double alpha;
        uint32_t expected;
    } cases[] = {
        // 128 + 0 × 127 / 255 red; 255 × 127 / 255 blue left.
        {"half red", CPoint(0, 0), 1.0, 0xFF80007F},
        // By half again: red 64, blue 255 × 191 / 255.
        {"half red at half", CPoint(0, 0), 0.5, 0xFF4000BF},
        {"nothing", CPoint(0, 0), 0.0, 0xFF0000FF},
        {"opaque green", CPoint(2, 0), 1.0, 0xFF00FF00},
        {"green at a quarter", CPoint(2, 0), 0.25, 0xFF0040BF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto canvas = filledCanvas(6, 4, kOpaqueBlue);
        // The area is 2 × 2, so offset 0, 0 picks the red half of the source and offset 2, 0 the
        // green half.
        canvas->blendFrom(*source, CRect(3, 1, 5, 3), c.offset, c.alpha);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                const bool inside = x >= 3 && x < 5 && y >= 1 && y < 3;
                // Two steps are allowed where the blend rounds; outside the area the blue must be
                // exact.
                EXPECT_TRUE(near(pixelAt(*canvas, x, y), inside ? c.expected : 0xFF0000FF, inside ? 2 : 0))
                    << x << ", " << y;
            }
        }
    }
}

double distanceToSegment(double px, double py, const CPoint& a, const CPoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // The position of the nearest point along the line, 0 at a and 1 at b. A segment without
    // length counts as the point a, which avoids a division by zero.
    double t = length2 > 0.0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0.0;
    // Points past an end are measured to that end: for 4, 10 to 20, 10 the point 24, 10 gives
    // 1.25, held at 1, and so a distance of 4.
    t = std::min(std::max(t, 0.0), 1.0);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

TEST(CanvasTest, DrawLineCoversItsWidthAroundTheAxisAndKeepsTheCanvasOpaque)
{
    const struct {
        CPoint from;
        CPoint to;
        double width;
    } lines[] = {
        {CPoint(4, 10), CPoint(20, 10), 3.0},
        {CPoint(12, 3), CPoint(12, 24), 3.0},
        {CPoint(3, 20), CPoint(22, 6), 3.0},
        {CPoint(5, 14), CPoint(19, 14), 5.0},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(::testing::Message() << line.from.x << "," << line.from.y << " to " << line.to.x << ","
                                          << line.to.y << " width " << line.width);
        auto canvas = filledCanvas(28, 28, kBlackCColor);
        // White on black makes the colour channels equal, so the checks below read green alone as
        // the coverage.
        canvas->drawLine(line.from, line.to, kWhiteCColor, line.width);
        for (int32_t y = 0; y < 28; ++y) {
            for (int32_t x = 0; x < 28; ++x) {
                const uint32_t pixel = pixelAt(*canvas, x, y);
                ASSERT_EQ(pixel >> 24, 255u) << x << ", " << y;
                // Pixel coordinates are used as they are, so the axis of a line runs through the
                // pixels named by its end points and not along their edges.
                const double distance = distanceToSegment(x, y, line.from, line.to);
                // Pixels between the two limits are not judged, since smoothing and the shape of
                // the line's ends may differ there. At width 3 a pixel must be black only when it
                // is more than 3 away.
                if (distance < 0.5) {
                    EXPECT_GE(channel(pixel, 8), 200) << "on the axis at " << x << ", " << y;
                } else if (distance > line.width / 2.0 + 1.5) {
                    EXPECT_EQ(pixel, 0xFF000000u) << "far from the line at " << x << ", " << y;
                }
            }
        }
        // Across the middle, the pixels within half the width are covered.
        const int32_t midX = (line.from.x + line.to.x) / 2;
        const int32_t midY = (line.from.y + line.to.y) / 2;
        // Whole pixels covered on each side of the axis: 1 at width 3 and 2 at width 5.
        const int32_t half = static_cast<int32_t>(line.width - 1) / 2;
        // The slanted line fits neither branch and is checked by its distances alone.
        if (line.from.y == line.to.y) {
            EXPECT_GE(channel(pixelAt(*canvas, midX, midY - half), 8), 128);
            EXPECT_GE(channel(pixelAt(*canvas, midX, midY + half), 8), 128);
        } else if (line.from.x == line.to.x) {
            EXPECT_GE(channel(pixelAt(*canvas, midX - half, midY), 8), 128);
            EXPECT_GE(channel(pixelAt(*canvas, midX + half, midY), 8), 128);
        }
    }
}

struct InkBounds {
    int count = 0;
    // The limits start the wrong way round so that the first pixel found sets both. With a count
    // of 0 they mean nothing, so check the count first.
    int32_t left = 1 << 30;
    int32_t right = -1;
};

/// The pixels of `area` whose red, the text's colour, is at least half on.
InkBounds inkIn(const Canvas& canvas, const CRect& area)
{
    InkBounds ink;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            if (channel(pixelAt(canvas, x, y), 16) >= 128) {
                ++ink.count;
                ink.left = std::min(ink.left, x);
                // One past the last column, so right - left is the width and can be compared with
                // a rectangle's right edge.
                ink.right = std::max(ink.right, x + 1);
            }
        }
    }
    return ink;
}

TEST(CanvasTest, DrawTextInksOnlyItsAreaAtItsAlignmentAndKeepsTheCanvasOpaque)
{
    const CRect area(10, 8, 150, 32);
    const struct {
        gui::TextAlign align;
        const char* name;
    } alignments[] = {
        {gui::TextAlign::kLeft, "left"}, {gui::TextAlign::kCenter, "centre"}, {gui::TextAlign::kRight, "right"}};
    const FontDescription& font = standardFont(kNormalFont);
    for (const auto& alignment : alignments) {
        SCOPED_TRACE(alignment.name);
        // The background has no red and the yellow text has full red, so the red channel shows how
        // far a glyph covers a pixel.
        auto canvas = filledCanvas(160, 40, CColor{0, 0, 60, 255});
        const std::vector<uint32_t> before = snapshot(*canvas);
        canvas->drawText("Threshold", area, font, CColor{255, 255, 0, 255}, alignment.align, nullptr);
        for (int32_t y = 0; y < 40; ++y) {
            for (int32_t x = 0; x < 160; ++x) {
                const uint32_t pixel = pixelAt(*canvas, x, y);
                // The smoothed edges of glyphs are partly transparent; they must be blended in
                // without lowering the canvas's alpha.
                ASSERT_EQ(pixel >> 24, 255u) << x << ", " << y;
                if (!area.pointInside(CPoint(x, y))) {
                    ASSERT_EQ(pixel, before[y * 160 + x]) << x << ", " << y;
                }
            }
        }
        const InkBounds ink = inkIn(*canvas, area);
        // Stops here when there is no ink, because the limits used below would still hold their
        // starting values.
        ASSERT_GT(ink.count, 20);
        // Glyphs start or end a pixel or two inside their advance.
        if (alignment.align == gui::TextAlign::kLeft) {
            EXPECT_NEAR(ink.left, area.left, 3);
        } else if (alignment.align == gui::TextAlign::kRight) {
            EXPECT_NEAR(ink.right, area.right, 3);
        } else {
            EXPECT_NEAR((ink.left + ink.right) / 2.0, (area.left + area.right) / 2.0, 3.0);
        }
    }
}

TEST(CanvasTest, DrawTextWithABackgroundFillsItsAreaFirst)
{
    // Left transparent, so the opaque pixels found inside the area must come from the background
    // fill.
    auto canvas = gui::createCanvas(100, 30);
    const CRect area(5, 5, 95, 25);
    const CColor background{8, 24, 82, 255};
    canvas->drawText("Threshold", area, standardFont(kNormalFont), kWhiteCColor, gui::TextAlign::kCenter, &background);
    int backgroundPixels = 0;
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 100; ++x) {
            const uint32_t pixel = pixelAt(*canvas, x, y);
            if (!area.pointInside(CPoint(x, y))) {
                EXPECT_EQ(pixel, 0u) << x << ", " << y;
            } else {
                EXPECT_EQ(pixel >> 24, 255u) << x << ", " << y;
                // An exact match counts only pixels that no glyph has touched, not even with a
                // smoothed edge.
                backgroundPixels += pixel == 0xFF081852 ? 1 : 0;
            }
        }
    }
    // The area holds 90 × 20 = 1800 pixels and more than 900 of them must still show the plain
    // background.
    EXPECT_GT(backgroundPixels, area.width() * area.height() / 2);
    // The background's red is 8, far below the 128 that inkIn() asks for, so only the text is
    // counted.
    EXPECT_GT(inkIn(*canvas, area).count, 20);
}

TEST(CanvasTest, TextWidthOfTheNormalFontIsNearTheLinuxRendering)
{
    // "Threshold" in the normal standard font (DejaVu Sans, 11 pixels) measures 56 pixels
    // with cairo on Linux; the other system's face must take about as much room.
    constexpr double kLinuxWidth = 56.0;
    // Measuring does not depend on the room available, so the smallest canvas will do.
    auto canvas = gui::createCanvas(1, 1);
    const double width = canvas->textWidth("Threshold", standardFont(kNormalFont));
    // 15 % of 56 is 8.4, so widths from 47.6 to 64.4 are accepted.
    EXPECT_NEAR(width, kLinuxWidth, kLinuxWidth * 0.15);
    EXPECT_GT(canvas->textWidth("Threshold Threshold", standardFont(kNormalFont)), width * 1.5);
    EXPECT_EQ(canvas->textWidth("", standardFont(kNormalFont)), 0.0);
}

/// The pixels of `canvas` that equal `value`, as the smallest rectangle holding them all
/// and their count.
struct Found {
    // Starts inside out, so the first matching pixel sets all four sides; without a match it stays
    // that way and the count is 0.
    CRect bounds{1 << 30, 1 << 30, -1, -1};
    int count = 0;
};
Found find(const Canvas& canvas, uint32_t value)
{
    Found found;
    for (int32_t y = 0; y < canvas.height(); ++y) {
        for (int32_t x = 0; x < canvas.width(); ++x) {
            if (pixelAt(canvas, x, y) == value) {
                ++found.count;
                found.bounds = CRect(std::min(found.bounds.left, x), std::min(found.bounds.top, y),
                                     std::max(found.bounds.right, x + 1), std::max(found.bounds.bottom, y + 1));
            }
        }
    }
    return found;
}

// Runs each test at every zoom listed at the end. Drawing calls take units, while width(),
// height() and the pixel access count in pixels; px() converts from the first to the second.
class ScaledCanvas : public ::testing::TestWithParam<double> {
protected:
    double scale() const { return GetParam(); }
    int32_t px(int32_t units) const { return gui::scaledLength(units, scale()); }
    std::unique_ptr<Canvas> canvas(int32_t widthUnits, int32_t heightUnits) const
    {
        return gui::createCanvas(px(widthUnits), px(heightUnits), scale());
    }
};

TEST_P(ScaledCanvas, RectanglesClipsAndFramesLandOnTheScaledPixels)
{
    auto target = canvas(20, 12);
    ASSERT_EQ(target->scale(), scale());
    target->pushClip(CRect(0, 0, 15, 12));
    // Reaches past the clip, so the right edge found must be the clip's, px(15), and not px(19).
    // At scale 2 the filled box is 6, 4, 30, 14.
    target->fillRect(CRect(3, 2, 19, 7), kOpaqueBlue);
    target->popClip();
    const Found fill = find(*target, 0xFF0000FFu);
    EXPECT_EQ(fill.bounds, CRect(px(3), px(2), px(15), px(7)));
    // find() matches exact values, so the count equals the box only if no pixel in it is missing
    // or blended at an edge.
    EXPECT_EQ(fill.count, fill.bounds.width() * fill.bounds.height());

    auto framed = canvas(20, 12);
    const CRect area(2, 3, 17, 11);
    framed->frameRect(area, CColor{255, 255, 255, 128});
    // One unit wide in whole pixels, each pixel drawn once.
    const int32_t line = std::max(1, px(1));
    const CRect outer = gui::scaledRect(area, scale());
    const CRect inner(outer.left + line, outer.top + line, outer.right - line, outer.bottom - line);
    const Found border = find(*framed, 0x80808080u);
    EXPECT_EQ(border.bounds, outer);
    // The outer box less the inner one: at scale 2 that is 30 × 16 - 26 × 12 = 168 pixels. A pixel
    // drawn twice would no longer match and would lower the count.
    EXPECT_EQ(border.count, outer.width() * outer.height() - inner.width() * inner.height());
}

TEST_P(ScaledCanvas, LinesAreDrawnAtTheirWidthInPixels)
{
    auto target = canvas(30, 20);
    target->fillRect(CRect(0, 0, 30, 20), kBlackCColor);
    target->drawLine(CPoint(5, 10), CPoint(25, 10), kWhiteCColor, 3.0);
    // Across the middle, about three units of pixels are lit, none far from the axis.
    const int32_t column = px(15);
    int lit = 0;
    for (int32_t y = 0; y < target->height(); ++y) {
        lit += channel(pixelAt(*target, column, y), 8) >= 128 ? 1 : 0;
    }
    // Counted in pixels: 4.5 are expected at scale 1.5, and the margin of 1.5 allows for edges
    // that fall within a pixel.
    EXPECT_NEAR(lit, 3.0 * scale(), 1.5);
    // The axis lies in the middle of unit row 10, so it is looked up at 10.5 units, which is pixel
    // row 21 at scale 2.
    EXPECT_GE(channel(pixelAt(*target, column, static_cast<int32_t>(10.5 * scale())), 8), 200);
}

TEST_P(ScaledCanvas, TextIsSetAtTheScaledSizeAndMeasuredInUnits)
{
    const FontDescription& font = standardFont(kNormalFont);
    auto plain = gui::createCanvas(160, 40);
    plain->fillRect(CRect(0, 0, 160, 40), kBlackCColor);
    // Red on black, as inkIn() looks at the red channel only. This unscaled line is the measure
    // for the zoomed one.
    plain->drawText("Threshold", CRect(0, 0, 160, 40), font, CColor{255, 0, 0, 255}, gui::TextAlign::kLeft, nullptr);
    const InkBounds plainInk = inkIn(*plain, CRect(0, 0, 160, 40));

    auto zoomed = canvas(160, 40);
    zoomed->fillRect(CRect(0, 0, 160, 40), kBlackCColor);
    zoomed->drawText("Threshold", CRect(0, 0, 160, 40), font, CColor{255, 0, 0, 255}, gui::TextAlign::kLeft, nullptr);
    // Searches the whole canvas in pixels, although the text's rectangle above is the same as for
    // the plain canvas, in units.
    const InkBounds ink = inkIn(*zoomed, CRect(0, 0, zoomed->width(), zoomed->height()));
    // Drawn at the larger size (more ink, as wide as the scale makes it), not the small
    // line spread out.
    EXPECT_NEAR(ink.right - ink.left, (plainInk.right - plainInk.left) * scale(), 3.0 * scale());
    // Ink covers an area and so grows with the square of the scale. At scale 2 at least 2.4 times
    // the plain count is required, less than the full 4, since smoothing changes how many pixels
    // pass the threshold.
    EXPECT_GT(ink.count, plainInk.count * scale() * scale() * 0.6);
    // The width is answered in units, so zooming must not multiply it; it may differ by 3 units at
    // most.
    EXPECT_NEAR(zoomed->textWidth("Threshold", font), plain->textWidth("Threshold", font), 3.0);
}

TEST_P(ScaledCanvas, ACopyFromACanvasOfTheSameScaleKeepsEveryPixel)
{
    // Larger than the copied part: at 150 % the part's edges and the offset's round apart.
    auto source = canvas(8, 6);
    uint32_t* pixels = source->mutablePixels();
    const int32_t stride = source->stride() / 4;
    for (int32_t y = 0; y < source->height(); ++y) {
        for (int32_t x = 0; x < source->width(); ++x) {
            // Each pixel holds its own position, y in green and x in blue. The largest index is
            // 23, at scale 3, so both fit in a byte. Full alpha makes a blend at 1.0 give the same
            // result as a copy.
            pixels[y * stride + x] = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);
        }
    }
    source->pixelsChanged();
    for (const bool blended : {false, true}) {
        SCOPED_TRACE(blended ? "blend" : "copy");
        auto target = canvas(10, 8);
        const CRect area(3, 2, 7, 5);
        const CPoint offset(1, 1);
        if (blended) {
            target->blendFrom(*source, area, offset, 1.0);
        } else {
            target->copyFrom(*source, area, offset);
        }
        // The offset's pixel at the area's corner, and the pixels after it as they are.
        const CRect box = gui::scaledRect(area, scale());
        for (int32_t y = box.top; y < box.bottom; ++y) {
            for (int32_t x = box.left; x < box.right; ++x) {
                // Counts on pixel by pixel from the scaled offset. Scaling each unit's position
                // separately could repeat or skip a pixel where the rounding differs.
                const uint32_t sx = static_cast<uint32_t>(x - box.left + px(1));
                const uint32_t sy = static_cast<uint32_t>(y - box.top + px(1));
                ASSERT_EQ(pixelAt(*target, x, y), 0xFF000000u | sy << 8 | sx) << x << ", " << y;
            }
        }
    }
}

// 1.5 is the one zoom here at which whole units can fall between pixels, so it is the one that
// exercises the rounding.
INSTANTIATE_TEST_SUITE_P(Zooms, ScaledCanvas, ::testing::Values(1.0, 1.5, 2.0, 3.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             // A test name may not contain a dot, so 1.5 becomes "150percent".
                             return std::to_string(static_cast<int>(info.param * 100)) + "percent";
                         });

} // namespace
