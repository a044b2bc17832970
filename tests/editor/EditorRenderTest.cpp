// The whole window rendered through the stub backend, checked at the pixels the layout
// fixes; the images are kept in the build folder for a look by eye.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EditorFixture.h"
#include "editor/CPointerKnob.h"
#include "effect/EdgeformParameters.h"
#include "platform/stub/StubClock.h"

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

}  // namespace
}  // namespace editor_test
