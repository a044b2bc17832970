// The whole window rendered through the stub backend, checked at the pixels the layout
// fixes; the images are kept in the build folder for a look by eye.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EditorFixture.h"
#include "editor/CHandleSlider.h"
#include "editor/COptionsButton.h"
#include "editor/CPeakMeter.h"
#include "editor/CPointerKnob.h"
#include "effect/EdgeformParameters.h"
#include "platform/stub/StubClock.h"
#include "platform/stub/StubNativeWindow.h"
#include "sdk/gui/CBitmap.h"
#include "sdk/gui/Canvas.h"

namespace editor_test {
namespace {

using namespace edgeform::layout;

class EditorRender : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        createEffect();
        ASSERT_TRUE(openWindow());
    }
    void setAll(float value)
    {
        for (int32_t index = 0; index < edgeform::kEdgeformParameterCount; ++index) {
            effect->setParameterAutomated(index, value);
        }
        idle();
    }
    static std::string path(const char* name) { return std::string(EDGEFORM_RENDER_DIR) + "/" + name; }
};

TEST_F(EditorRender, WindowsForALookByEye)
{
    idle();
    for (int i = 0; i < 6; ++i) {
        processBlock(0.5f);
        platform::stubAdvanceTickCount(50);
        idle();
    }
    writePng(path("window-default"));
    setAll(0.0f);
    writePng(path("window-minimum"));
    setAll(1.0f);
    writePng(path("window-maximum"));
}

TEST_F(EditorRender, TheKnobPointerIsYellowWithAnOrangeOutlineAtItsComputedEnd)
{
    constexpr uint32_t kYellow = 0xFFFF00u;
    for (float value : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        effect->setParameterAutomated(edgeform::kThreshold, value);
        idle();
        CPoint outer;
        CPoint inner;
        editor->getKnob(0)->valueToPoint(outer, inner);
        const CRect& knob = kKnobs[0];
        EXPECT_EQ(pixel(knob.left + outer.x, knob.top + outer.y), kYellow) << value;
        EXPECT_EQ(pixel(knob.left + inner.x, knob.top + inner.y), kYellow) << value;
        // Two pixels past the outer end, along the pointer: the outline only.
        const double angle = (2.0 * value - 1.0) * 2.79256170996282 - 1.5707963269;
        const int32_t x = knob.left + outer.x + static_cast<int32_t>(std::lround(2.0 * std::cos(angle)));
        const int32_t y = knob.top + outer.y + static_cast<int32_t>(std::lround(2.0 * std::sin(angle)));
        const uint32_t beyond = pixel(x, y);
        EXPECT_NE(beyond, kYellow) << value;
        // Antialiased over the knob body: mostly the outline's orange.
        EXPECT_GT((beyond >> 16) & 0xFF, (beyond & 0xFF) + 60) << value << " " << std::hex << beyond;
    }
}

TEST_F(EditorRender, TheSliderHandleSitsAtItsValueWithoutMagentaFringes)
{
    for (float value : {0.0f, 0.5f, 1.0f}) {
        effect->setParameterAutomated(edgeform::kGain, value);
        idle();
        const CRect& slider = kSliders[0];
        const int32_t top = slider.top + static_cast<int32_t>((1.0f - value) * 146.0f);
        for (int32_t y = slider.top; y < slider.bottom; ++y) {
            for (int32_t x = slider.left; x < slider.right; ++x) {
                const uint32_t p = pixel(x, y);
                const uint32_t red = p >> 16;
                const uint32_t green = (p >> 8) & 0xFF;
                const uint32_t blue = p & 0xFF;
                // Magenta shows as strong red and blue with little green.
                ASSERT_FALSE(red > 120 && blue > 120 && green < red / 2) << x << "," << y << " at " << value;
            }
        }
        // The handle's centre line is bright and on the handle's middle row.
        const uint32_t centre = pixel(slider.left + 14, top + 21);
        EXPECT_GT(((centre >> 16) & 0xFF) + ((centre >> 8) & 0xFF) + (centre & 0xFF), 3u * 150u) << value;
    }
}

/// The window opened at a zoom (the desktop's scale): the same checks at the pixels the
/// layout fixes, scaled, and the images drawn at the zoom, never stretched.
class ZoomedRender : public EditorFixture, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        platform::DisplayInfo display;
        display.scale = GetParam() / 100.0;
        platform::stubSetDisplayInfo(display);
        createEffect();
        ASSERT_TRUE(openWindow());
        idle();
    }
    double scale() const { return GetParam() / 100.0; }
    int32_t px(int32_t units) const { return gui::scaledLength(units, scale()); }
    /// The pixel at the centre of the unit square at `x`, `y`.
    uint32_t unitPixel(int32_t x, int32_t y)
    {
        return pixel(static_cast<int32_t>(std::floor((x + 0.5) * scale())),
                     static_cast<int32_t>(std::floor((y + 0.5) * scale())));
    }
    /// Rows of the lower half of peak meter 0 that differ from `image` at this zoom.
    int32_t rowsUnlike(int32_t imageId)
    {
        CBitmap* bitmap = new CBitmap(imageId);
        const gui::Canvas& zoomed = bitmap->pixelsFor(scale());
        EXPECT_EQ(zoomed.width(), px(bitmap->getWidth())) << "the image drawn for this zoom";
        const CRect area = gui::scaledRect(kPeakMeters[0], scale());
        int32_t differing = 0;
        for (int32_t y = px(41); y < std::min(area.height(), zoomed.height()); ++y) {
            bool same = true;
            for (int32_t x = 0; x < std::min(area.width(), zoomed.width()); ++x) {
                const uint32_t expected = zoomed.pixels()[y * zoomed.stride() / 4 + x] & 0xFFFFFFu;
                same = same && pixel(area.left + x, area.top + y) == expected;
            }
            differing += same ? 0 : 1;
        }
        bitmap->forget();
        return differing;
    }
};

TEST_P(ZoomedRender, TheWindowHasTheZoomedSizeAndIsKeptForALookByEye)
{
    EXPECT_EQ(window().width(), px(410));
    EXPECT_EQ(window().height(), px(337));
    for (int i = 0; i < 6; ++i) {
        processBlock(0.5f);
        platform::stubAdvanceTickCount(50);
        idle();
    }
    writePng(std::string(EDGEFORM_RENDER_DIR) + "/window-default-" + std::to_string(GetParam()));
}

TEST_P(ZoomedRender, TheKnobPointerAndTheSliderHandleAreWhereTheirValuesPutThem)
{
    constexpr uint32_t kYellow = 0xFFFF00u;
    for (float value : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        SCOPED_TRACE(value);
        effect->setParameterAutomated(edgeform::kThreshold, value);
        effect->setParameterAutomated(edgeform::kGain, value);
        idle();
        CPoint outer;
        CPoint inner;
        editor->getKnob(0)->valueToPoint(outer, inner);
        const CRect& knob = kKnobs[0];
        EXPECT_EQ(unitPixel(knob.left + outer.x, knob.top + outer.y), kYellow);
        EXPECT_EQ(unitPixel(knob.left + inner.x, knob.top + inner.y), kYellow);

        // The handle's bright centre line in the pixel rows of its middle row (at 150 %
        // a unit row covers one pixel and a half).
        const CRect& slider = kSliders[0];
        const int32_t row = slider.top + static_cast<int32_t>((1.0f - value) * 146.0f) + 21;
        uint32_t brightest = 0;
        for (int32_t y = px(row); y < std::max(px(row + 1), px(row) + 1); ++y) {
            const uint32_t p = pixel(px(slider.left + 14) + px(1) / 2, y);
            brightest = std::max(brightest, ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
        }
        EXPECT_GT(brightest, 3u * 150u);
    }
}

TEST_P(ZoomedRender, TheMetersShowTheirZoomedImagesLitByTheLevel)
{
    EXPECT_EQ(rowsUnlike(kPeakMeterUnlitImage), 0) << "at rest";
    EXPECT_GT(rowsUnlike(kPeakMeterLitImage), 0);
    processBlock(1.0f, 2048);
    platform::stubAdvanceTickCount(50);
    idle(2);
    ASSERT_EQ(CPeakMeter::segmentsFor(editor->getPeakMeter(0)->getValue()), 20);
    EXPECT_EQ(rowsUnlike(kPeakMeterLitImage), 0) << "every segment lit";
}

TEST_P(ZoomedRender, TheAboutBoxBandIsDarkBlueAcrossTheZoomedWindow)
{
    editor->getOptionsButton()->showAbout();
    idle();
    // The text band (units 213 to 253) is white on dark blue from edge to edge.
    EXPECT_EQ(unitPixel(2, 215), 0x081852u);
    EXPECT_EQ(pixel(px(410) - 1, px(215)), 0x081852u);
    writePng(std::string(EDGEFORM_RENDER_DIR) + "/window-about-" + std::to_string(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Zooms, ZoomedRender, ::testing::Values(100, 150, 200, 300),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return std::to_string(info.param) + "percent";
                         });

}  // namespace
}  // namespace editor_test
