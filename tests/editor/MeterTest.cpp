// Meters and clip lights: segment rules, ballistics, hold modes and the editor's polling.

#include <gtest/gtest.h>

#include <memory>

#include "EditorFixture.h"
#include "editor/CClipLight.h"
#include "editor/CGainChangeMeter.h"
#include "editor/CMeterOverlay.h"
#include "editor/CPeakMeter.h"
#include "platform/stub/StubClock.h"
#include "sdk/gui/CBitmap.h"
#include "sdk/gui/COffscreenContext.h"

namespace editor_test {
namespace {

using namespace edgeform::layout;

// A linear peak level and the number of the meter's 20 segments it should light.
struct SegmentCase {
    float level;
    int32_t segments;
};

TEST(PeakMeterSegments, FollowTheScale)
{
    // Covers the places where the scale changes its step as well as the limits: zero and negative
    // levels light nothing, and 2.0 lights the same 20 segments as 1.0.
    const SegmentCase cases[] = {
        {1.0f, 20},     {0.5f, 17},    // about -6 dBFS: g = -5.52
        {0.1f, 10},     {0.03162f, 6},  // -20 dBFS: the 2-dB band's first segment; -30 dBFS: the 3-dB band's
        {0.01f, 4},     {0.002f, 1},   {0.001f, 0},   // -60 dBFS: g = -59.5
        {0.0f, 0},      {-1.0f, 0},    {2.0f, 20},
    };
    for (const SegmentCase& c : cases) {
        EXPECT_EQ(CPeakMeter::segmentsFor(c.level), c.segments) << c.level;
    }
}

struct GainCase {
    float reading;
    int32_t segments;
};

TEST(GainChangeMeterSegments, UpForBoostDownForCutLimitedAtTwelve)
{
    // Readings per decibel, used to write the cases in dB. A segment is worth 2 dB, so the limit
    // of 12 segments is reached at 24 dB, and a reading of 1.0 lies far beyond it.
    const double unitsPerDb = 0.0051905126489;
    const GainCase cases[] = {
        {0.0f, 0},
        {static_cast<float>(6.0 * unitsPerDb), 3},    // +6 dB: three 2-dB segments
        {static_cast<float>(-6.0 * unitsPerDb), -2},  // the rounding of a cut truncates toward zero
        {static_cast<float>(24.0 * unitsPerDb), 12},
        {1.0f, 12},
        {-1.0f, -12},
    };
    for (const GainCase& c : cases) {
        EXPECT_EQ(CGainChangeMeter::segmentsFor(c.reading), c.segments) << c.reading;
    }
}

// Draws meters without a window and compares the result with the two face images pixel by pixel.
class MeterDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        lit = new CBitmap(kPeakMeterLitImage);
        unlit = new CBitmap(kPeakMeterUnlitImage);
    }
    void TearDown() override
    {
        // Gives up the reference that came with new. The meters are locals of the test body, so
        // they are already gone when this runs.
        lit->forget();
        unlit->forget();
    }
    /// Rows of a drawn meter that show the lit image where it differs from the unlit one.
    int32_t litRows(CPeakMeter& meter)
    {
        // The canvas has the size of the whole window, so a meter can be drawn at its real place
        // and read back with window coordinates.
        COffscreenContext context(410, 337, kBlackCColor);
        meter.draw(&context);
        const CRect& area = meter.getViewSize();
        int32_t rows = 0;
        for (int32_t y = area.top; y < area.bottom; ++y) {
            bool same = true;
            bool differs = false;
            for (int32_t x = area.left; x < area.right; ++x) {
                // stride() counts bytes and a pixel takes four, so it is divided by 4 to index the
                // array of 32-bit pixels.
                const uint32_t drawn = context.getCanvas().pixels()[y * context.getCanvas().stride() / 4 + x];
                const int32_t row = y - area.top;
                const int32_t column = x - area.left;
                const uint32_t litPixel = lit->pixels().pixels()[row * lit->pixels().stride() / 4 + column];
                const uint32_t unlitPixel = unlit->pixels().pixels()[row * unlit->pixels().stride() / 4 + column];
                same = same && drawn == litPixel;
                differs = differs || litPixel != unlitPixel;
            }
            // A row counts only if each pixel matches the lit face and at least one differs from
            // the unlit face. Without the second condition the dark gaps between segments, equal
            // in both images, would count as lit.
            rows += same && differs ? 1 : 0;
        }
        return rows;
    }
    CBitmap* lit = nullptr;
    CBitmap* unlit = nullptr;
};

TEST_F(MeterDrawing, ALevelLightsItsSegmentsFromTheBottom)
{
    CPeakMeter meter(kPeakMeters[0], lit, unlit, 1);
    // Each 4-pixel segment has 3 lit rows and a dark gap that both faces share.
    CPeakMeter quiet(kPeakMeters[0], lit, unlit, 1);
    EXPECT_EQ(litRows(quiet), 0);
    meter.setValue(0.5f);
    // A level of 0.5 lights 17 segments. Measuring the rows per segment here keeps the test
    // independent of the artwork, and the check that 17 times the result gives the whole count
    // catches a remainder lost in the division.
    const int32_t perSegment = litRows(meter) / 17;
    EXPECT_GE(perSegment, 1);
    EXPECT_EQ(litRows(meter), 17 * perSegment);
    meter.setValue(1.0f);
    EXPECT_EQ(litRows(meter), 20 * perSegment);
}

TEST_F(MeterDrawing, ThePeakMeterJumpsUpAndFallsByItsFactorPerRefresh)
{
    CPeakMeter meter(kPeakMeters[0], lit, unlit, 1);
    meter.setValue(0.5f);
    // 0.1 lies below the fallen value, so the meter shows kFall × 0.5 and not the new level. A
    // higher level such as 0.9 is taken at once.
    meter.setValue(0.1f);
    EXPECT_FLOAT_EQ(meter.getValue(), static_cast<float>(CPeakMeter::kFall * 0.5f));
    meter.setValue(0.9f);
    EXPECT_FLOAT_EQ(meter.getValue(), 0.9f);
    meter.setValue(-1.0f);
    EXPECT_LT(meter.getValue(), 0.9f);
}

TEST(GainChangeMeterBallistics, FollowsTheLargerDeflectionAndReturnsByThreeQuarters)
{
    // The meter gets no images because it is not drawn here: only its value is checked.
    CGainChangeMeter meter(kGainMeter, nullptr, nullptr);
    meter.setValue(0.08f);
    EXPECT_FLOAT_EQ(meter.getValue(), 0.08f);
    // A smaller reading lets the needle cover three quarters of the way: from 0.08 towards 0 it
    // stops at 0.08 × 0.25 = 0.02. The next reading, -0.5, deflects further and is taken whole
    // despite its other sign.
    meter.setValue(0.0f);
    EXPECT_FLOAT_EQ(meter.getValue(), 0.02f);
    meter.setValue(-0.5f);
    EXPECT_FLOAT_EQ(meter.getValue(), -0.5f);
    meter.setValue(-3.0f);
    EXPECT_FLOAT_EQ(meter.getValue(), -1.0f) << "limited to -1";
}

class MeterPolling : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        createEffect();
        ASSERT_TRUE(openWindow());
        idle();
    }
    /// One idle call `ms` later.
    void later(uint32_t ms)
    {
        platform::stubAdvanceTickCount(ms);
        idle();
    }
};

TEST_F(MeterPolling, AFullScalePeakLightsAllSegmentsAndTheClipLight)
{
    processBlock(1.0f, 2048);
    later(50);
    EXPECT_EQ(CPeakMeter::segmentsFor(editor->getPeakMeter(0)->getValue()), 20);
    EXPECT_TRUE(editor->getClipLight(0)->isLit());
    EXPECT_TRUE(editor->getClipLight(1)->isLit());
    writePng(std::string(EDGEFORM_RENDER_DIR) + "/window-clipping");
}

TEST_F(MeterPolling, TheMetersRefreshAtMostEveryFortyMilliseconds)
{
    processBlock(0.5f, 2048);
    later(50);
    const float shown = editor->getPeakMeter(0)->getValue();
    processBlock(0.05f);
    // Only 10 ms have passed since the last refresh, so this idle must leave the meters alone. The
    // 30 ms that follow complete the 40, at which a refresh is due.
    later(10);
    EXPECT_FLOAT_EQ(editor->getPeakMeter(0)->getValue(), shown) << "too soon";
    processBlock(0.05f);
    later(30);
    EXPECT_LT(editor->getPeakMeter(0)->getValue(), shown) << "falling";
}

TEST_F(MeterPolling, WhenAudioStopsTheMetersHoldThenFallAfterTheStaleTime)
{
    processBlock(0.5f, 2048);
    later(50);
    const float shown = editor->getPeakMeter(0)->getValue();
    for (int i = 0; i < 30; ++i) {
        later(40);   // 1.2 s without audio
    }
    // After 1200 ms without audio the value still stands. The two further idles reach 1340 ms, and
    // by then it must have begun to fall.
    EXPECT_FLOAT_EQ(editor->getPeakMeter(0)->getValue(), shown);
    later(100);
    later(40);
    EXPECT_LT(editor->getPeakMeter(0)->getValue(), shown);
}

struct HoldCase {
    int32_t option;       // the hold mode, 0 to 2
    uint32_t stillLitAt;  // ms after the clip
    uint32_t outBy;       // ms after the clip; 0 = never by itself
};

TEST_F(MeterPolling, ClipLightsHoldByTheirMode)
{
    // The limit is inclusive: mode 1 is still lit at 2000 ms and out at 2001, mode 2 at 5000 and
    // 5001. Mode 0 is only watched for a minute, since it does not end by itself.
    const HoldCase cases[] = {{1, 2000, 2001}, {2, 5000, 5001}, {0, 60000, 0}};
    CClipLight& light = *editor->getClipLight(0);
    for (const HoldCase& c : cases) {
        light.setHoldMode(c.option);
        light.setValue(1.0f);   // a clip now
        ASSERT_TRUE(light.isLit());
        later(c.stillLitAt);
        light.setValue(0.0f);
        EXPECT_TRUE(light.isLit()) << "mode " << c.option;
        if (c.outBy != 0) {
            later(c.outBy - c.stillLitAt);
            light.setValue(0.0f);
            EXPECT_FALSE(light.isLit()) << "mode " << c.option;
        }
        // Mode 0 leaves the light on, so it is put out by hand and each case starts from an unlit
        // light.
        light.setLit(false);
    }
}

TEST_F(MeterPolling, AClipLightHoldsAcrossTheTickCountsWrap)
{
    platform::stubSetTickCount(0xFFFFFF00u);
    CClipLight& light = *editor->getClipLight(0);
    light.setHoldMode(1);
    light.setValue(1.0f);
    // The unsigned difference 0x00000100 - 0xFFFFFF00 is 0x200, or 512 ms, well within the 2000 ms
    // of mode 1. Comparing the two counts directly would place the clip in the future.
    platform::stubSetTickCount(0x00000100u);   // 512 ms later, past the wrap
    light.setValue(0.0f);
    EXPECT_TRUE(light.isLit());
}

TEST_F(MeterPolling, AResetCapOrAClipLightTurnsOffBothLightsOfItsGroup)
{
    struct Case {
        int32_t x, y;
        int32_t group;   // 0 left (lights 0, 1), 1 right (2, 3)
    };
    // Each group is clicked at three places: its reset cap and the light on either side of it.
    const Case cases[] = {{99, 83, 0}, {87, 83, 0}, {112, 83, 0}, {311, 83, 1}, {299, 83, 1}, {324, 83, 1}};
    for (const Case& c : cases) {
        for (int32_t i = 0; i < 4; ++i) {
            editor->getClipLight(i)->setLit(true);
        }
        click(c.x, c.y);
        for (int32_t i = 0; i < 4; ++i) {
            // With i / 2 lights 0 and 1 belong to group 0 and lights 2 and 3 to group 1. The
            // lights of the other group must stay on.
            EXPECT_EQ(editor->getClipLight(i)->isLit(), i / 2 != c.group) << c.x << ", light " << i;
        }
        for (int32_t i = 0; i < 4; ++i) {
            editor->getClipLight(i)->setLit(false);
        }
    }
}

TEST_F(MeterPolling, TheMetersStandStillWhileTheEngineIsNotReady)
{
    editor->engineReady(false);
    // Audio runs and more than 40 ms pass, so the engine's state is the only reason for the meters
    // to stay at zero.
    processBlock(0.5f, 2048);
    later(50);
    EXPECT_FLOAT_EQ(editor->getPeakMeter(0)->getValue(), 0.0f);
}

TEST_F(MeterPolling, OnlyTheMetersAreRedrawnWhileOnlyTheyMove)
{
    processBlock(0.5f);
    later(50);
    // Starts counting after the first refresh, so whatever the opening of the window still had to
    // draw is left out.
    window().presentedPixels = 0;
    processBlock(0.4f);
    // That makes 4690 pixels of the window's 138170. A larger figure means that background or
    // other controls are being redrawn with the meters.
    later(50);
    // Four peak meters, four clip lights and the gain meter: 4 × 810 + 4 × 60 + 1210.
    EXPECT_EQ(window().presentedPixels, 4 * 810 + 4 * 60 + 1210);
}

}  // namespace
}  // namespace editor_test
