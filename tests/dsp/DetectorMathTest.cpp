/*
 * Checks the arithmetic of a level detector: guarding the input, measuring its level, holding
 * peaks, following the envelope, applying the dead band, and turning the result into gain and
 * saturation. It also checks how settings and sample rates become coefficients. Nearly all of it
 * calls plain functions with known inputs and results; PeakHold is the exception, as it keeps
 * state and is reset before use. Exact comparison is used where a result must match to the last
 * bit or be a special value, and a tolerance elsewhere.
 */
#include "dsp/Coefficients.h"
#include "dsp/DetectorMath.h"
#include "dsp/PeakHold.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace dsp {
namespace {

// Attack is the fraction of the distance covered in one step. Rate is negative and is multiplied
// by the ramp, so a larger ramp means a faster fall.
struct FollowCase {
    double state;
    double target;
    double attack;
    double rate;
    double ramp;
    double expected;
};

class FollowEnvelopeTest : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FollowEnvelopeTest, RisesByTheAttackAndFallsByTheReleaseWithoutPassingTheTarget)
{
    const FollowCase& c = GetParam();
    // The offset of 7e-15 is far below this tolerance; the next test is the one that measures it.
    EXPECT_NEAR(followEnvelope(c.state, c.target, c.attack, c.rate, c.ramp), c.expected, 1e-12);
}

// A rise from 0 to 0.1 with attack 0.2083333 moves 0.02083333. A fall from 0.1 to 0.02 with rate
// -0.1 and ramp 3 covers 0.3 of the 0.08 distance. Rate -2 would overshoot to -0.1, so the result
// stops at the target 0.
INSTANTIATE_TEST_SUITE_P(
    Steps, FollowEnvelopeTest,
    ::testing::Values(FollowCase{0.0, 0.1, 0.2083333, -0.001, 1.0, 0.02083333 + 7e-15},
                      FollowCase{0.1, 0.0, 0.2, -0.5, 1.0, 0.05},
                      FollowCase{0.1, 0.02, 0.2, -0.1, 3.0, 0.1 - 0.3 * 0.08 + 7e-15}, // release times the ramp
                      FollowCase{0.1, 0.0, 0.2, -2.0, 1.0, 0.0},          // floored at the target
                      FollowCase{0.05, 0.05, 0.2, -0.5, 1.0, 0.05 + 7e-15}, // on target: only the offset
                      FollowCase{-0.3, -0.1, 1.0, -0.5, 1.0, -0.1 + 7e-15})); // attack 1 lands on it

TEST(FollowEnvelope, OnTargetAFollowerRisesByTheOffset)
{
    // The anti-denormal offset is the whole move of a settled follower, to within the
    // rounding of the multiply-add; it still rises, which restarts the release ramp.
    for (const double level : {0.0, 1e-9, 0.05, 0.41}) {
        const double next = followEnvelope(level, level, 0.2, -0.5, 1.0);
        EXPECT_GT(next, level) << level;
        // Near 0.41 neighbouring doubles are about 5.6e-17 apart, so the sum cannot hold the
        // offset exactly; 1e-16 covers that rounding.
        EXPECT_NEAR(next - level, kDenormalOffset, 1e-16) << level;
    }
}

struct GainCase {
    double change;
    double expected;
};

class GainFromChangeTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(GainFromChangeTest, MapsTheChangeToALinearGainCappedAtOne)
{
    EXPECT_NEAR(gainFromChange(GetParam().change), GetParam().expected, 1e-6);
}

// The rows fit 2^(32 * change - 4): no change gives 1/16, and 0.125 gives exactly 1, where the cap
// begins. A change of 0.0311431 is 6 dB, so it roughly doubles the gain and its negative roughly
// halves it. NaN also ends at the cap.
INSTANTIATE_TEST_SUITE_P(Changes, GainFromChangeTest,
                         ::testing::Values(GainCase{0.0, 0.0625}, GainCase{0.0311431, 0.124704},
                                           GainCase{-0.0311431, 0.0313242}, GainCase{0.125, 1.0},
                                           GainCase{0.5, 1.0}, GainCase{1e300, 1.0},
                                           GainCase{std::numeric_limits<double>::quiet_NaN(), 1.0}));

TEST(GainFromChange, HugeCutsStayAboveTheSubnormalRange)
{
    const double gain = gainFromChange(-1e300);
    EXPECT_GT(gain, 0.0);
    // Rules out zero and subnormal results, which a plain power of such a large cut would give.
    EXPECT_EQ(std::fpclassify(gain), FP_NORMAL);
    EXPECT_LT(gain, 1e-59);
}

TEST(DetectorLevel, FullScaleInputSitsAtMinusOneEighth)
{
    EXPECT_NEAR(detectorLevel(1.0 * kDetectorInputScale), -0.125, 1e-9);
    EXPECT_NEAR(detectorLevel(-1.0 * kDetectorInputScale), -0.125, 1e-9);
    EXPECT_EQ(detectorLevel(4.0), 0.0); // limited to the top of the range
    // Silence has a level of minus infinity, not a finite floor, so code that takes levels must
    // accept it; PeakHold is tested with it below.
    EXPECT_EQ(detectorLevel(0.0), -std::numeric_limits<double>::infinity());
}

TEST(SignalLevel, IsTheDetectorLevelOfEveryDcFreeSample)
{
    // The DC removal's sums with the offset are 0 or far above the subnormal range, even
    // where the signal cancels the offset to the last place: there the level without the
    // subnormal scaling must be the detector level exactly.
    for (const double dc : {0.0, 1e-300, kDenormalOffset, 2.5e-15, 0.3}) {
        // The second value cancels both the offset and the DC, the third misses that by one double
        // step, and 1e-310 is itself subnormal. 15.99 lies above the limited top of the range.
        for (const double value : {-kDenormalOffset, dc - kDenormalOffset, std::nextafter(dc, 1.0) - kDenormalOffset,
                                   1e-310, 1e-20, 0.001, 0.5, 15.99}) {
            const double sample = removeDc(value, dc);
            EXPECT_TRUE(sample == 0.0 || std::fabs(sample) > 1e-40) << value << " " << dc;
            // A sample of exactly 0 gives minus infinity on both sides, and equal infinities
            // compare equal.
            EXPECT_EQ(signalLevel(sample), detectorLevel(sample)) << value << " " << dc;
        }
    }
}

TEST(GuardInput, NonFiniteSamplesBecomeSilenceAndSilenceBecomesEpsilon)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(guardInput(std::numeric_limits<double>::quiet_NaN(), 7e-15), 7e-15);
    // The replacement is the epsilon as passed in, with its sign, so the caller chooses the
    // polarity.
    EXPECT_EQ(guardInput(inf, -7e-15), -7e-15);
    EXPECT_EQ(guardInput(-inf, 7e-15), 7e-15);
    EXPECT_EQ(guardInput(0.0, 7e-15), 7e-15);
    EXPECT_EQ(guardInput(-0.25, 7e-15), -0.25);
    // Negative zero counts as silence too.
    EXPECT_EQ(guardInput(-0.0, 7e-15), 7e-15);
}

TEST(GuardInput, FiniteSamplesAreLimitedToPlusSixtyDecibels)
{
    const double largest = std::numeric_limits<double>::max();
    EXPECT_EQ(guardInput(1000.0, 7e-15), 1000.0);
    EXPECT_EQ(guardInput(-999.5, 7e-15), -999.5);
    EXPECT_EQ(guardInput(1e6, 7e-15), 1000.0);
    EXPECT_EQ(guardInput(-1e30, 7e-15), -1000.0);
    // The largest finite value is limited and keeps its sign, while infinity is replaced by the
    // epsilon. 1000 is 60 dB, as 20 * log10(1000) = 60.
    EXPECT_EQ(guardInput(largest, 7e-15), 1000.0);
    EXPECT_EQ(guardInput(-largest, 7e-15), -1000.0);
}

TEST(ApplyDeadBand, RemovesDifferencesInsideTheBand)
{
    const double band = deadBandFromDecibels(6.0);
    EXPECT_NEAR(band, 0.0311431, 1e-7);
    EXPECT_EQ(applyDeadBand(0.03, band), 0.0);
    EXPECT_EQ(applyDeadBand(-0.03, band), 0.0);
    // Outside the band the difference is reduced by the band, not passed whole: 0.05 becomes about
    // 0.0188569. The result therefore starts from 0 at the edge, without a jump.
    EXPECT_NEAR(applyDeadBand(0.05, band), 0.05 - band, 1e-15);
    EXPECT_NEAR(applyDeadBand(-0.05, band), -0.05 + band, 1e-15);
}

struct SaturateCase {
    bool active;
    double overdrive;
    double gained;
    double expected;
};

class SaturateTest : public ::testing::TestWithParam<SaturateCase> {};

TEST_P(SaturateTest, ShapesTheGainedSample)
{
    const SaturateCase& c = GetParam();
    EXPECT_NEAR(saturate(c.gained, c.active, c.overdrive), c.expected, 1e-9);
}

// Inactive, the sample is doubled and cut at plus or minus 1: 0.3 gives 0.6 and -0.7 gives -1. The
// last row has an overdrive of 1, which must have no effect here.
INSTANTIATE_TEST_SUITE_P(
    HardClip, SaturateTest,
    ::testing::Values(SaturateCase{false, 0.0, 0.3, 0.6}, SaturateCase{false, 0.0, 0.6, 1.0},
                      SaturateCase{false, 1.0, -0.7, -1.0}));
// With full overdrive the curve folds back: it is near 1 at 0.5, down to 0.7457 at 0.75 and 0 at
// 1, and stays 0 beyond that. Negative input mirrors positive input.
INSTANTIATE_TEST_SUITE_P(
    SoftOverdrive, SaturateTest,
    ::testing::Values(SaturateCase{true, 0.0, 0.3, 0.5965659282}, SaturateCase{true, 0.0, 0.6, 1.0},
                      SaturateCase{true, 1.0, 0.25, 0.6212674862}, SaturateCase{true, 1.0, 0.5, 0.994276547},
                      SaturateCase{true, 1.0, 0.75, 0.7457074103}, SaturateCase{true, 1.0, 1.0, 0.0},
                      SaturateCase{true, 1.0, 1.5, 0.0}, SaturateCase{true, 1.0, -0.25, -0.6212674862},
                      SaturateCase{true, 0.5, 0.25, 0.5592028798}, SaturateCase{true, 0.5, 1.0, 0.994276547}));

TEST(PeakHold, FollowsRisesAtOnceAndFallsOneDecibelAboveTheNewLevelAfterSixSamples)
{
    PeakHold hold;
    hold.reset(-0.1);
    for (int i = 0; i < 20; ++i) {
        hold.process(-0.1);
    }
    for (int i = 0; i < 6; ++i) {
        // process returns the value held before the new level takes effect, so the fall shows on
        // the seventh call.
        EXPECT_EQ(hold.process(-0.2), -0.1) << "sample " << i;
    }
    // One decibel is about 0.0051905 on this level scale, so the hold lands at -0.2 + 0.0051905
    // and then stays there.
    EXPECT_NEAR(hold.process(-0.2), -0.194809487, 1e-12);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(hold.process(-0.2), -0.194809487, 1e-12);
    }
    hold.process(-0.05);                   // a rise is taken at once ...
    EXPECT_EQ(hold.process(-0.2), -0.05);  // ... one sample later
}

TEST(PeakHold, AfterResetToSilenceTheFirstLevelIsHeldAtOnce)
{
    PeakHold hold;
    hold.reset(-std::numeric_limits<double>::infinity());
    // The first call still returns the reset value because the output lags by one sample. Any
    // finite level is a rise from minus infinity, so no hold time applies.
    EXPECT_EQ(hold.process(-0.3), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(hold.process(-0.3), -0.3);
}

struct FamilyCase {
    double sampleRate;
    int factor;
};

class RateFamilyTest : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(RateFamilyTest, GroupsRatesIntoFamilies)
{
    EXPECT_EQ(rateFactor(GetParam().sampleRate), GetParam().factor);
    // The delay grows with the family: 20, 40 or 80 samples.
    EXPECT_EQ(delayLengthFor(GetParam().sampleRate), 20 * GetParam().factor);
}

// The families change at 51001, 102001 and 204001; 51000.9 still belongs to the first. Rates above
// the last family, negative rates and NaN fall back to factor 1.
INSTANTIATE_TEST_SUITE_P(Rates, RateFamilyTest,
                         ::testing::Values(FamilyCase{8000.0, 1}, FamilyCase{44100.0, 1}, FamilyCase{48000.0, 1},
                                           FamilyCase{51000.9, 1}, FamilyCase{51001.0, 2}, FamilyCase{88200.0, 2},
                                           FamilyCase{96000.0, 2}, FamilyCase{102000.5, 2},
                                           FamilyCase{102001.0, 4}, FamilyCase{176400.0, 4},
                                           FamilyCase{192000.0, 4}, FamilyCase{204000.0, 4},
                                           FamilyCase{204001.0, 1}, FamilyCase{250000.0, 1}, FamilyCase{1e12, 1},
                                           FamilyCase{-48000.0, 1},
                                           FamilyCase{std::numeric_limits<double>::quiet_NaN(), 1}));

// The name selects the conversion in coefficientAt48k and with it the unit of the value:
// milliseconds for rise and recovery, decibels for the others.
struct SetterCase {
    const char* what;
    double value;
    double expected;
};

class CoefficientAt48kTest : public ::testing::TestWithParam<SetterCase> {};

double coefficientAt48k(const SetterCase& c)
{
    // Made a std::string so that the comparisons below look at the text and not at the pointer.
    const std::string what = c.what;
    if (what == "rise") {
        // attackFraction takes seconds, whereas releaseCoefficient below is given milliseconds.
        return attackFraction(48000.0, c.value * kMillisecondsToSeconds);
    }
    if (what == "recovery") {
        return releaseCoefficient(48000.0, c.value);
    }
    if (what == "gain") {
        return outputGainFromDecibels(c.value);
    }
    if (what == "threshold") {
        return thresholdOffsetFromDecibels(c.value);
    }
    // Every other name ends here, so a new kind of setting needs its own branch above.
    return deadBandFromDecibels(c.value);
}

TEST_P(CoefficientAt48kTest, ConvertsTheSetting)
{
    EXPECT_NEAR(coefficientAt48k(GetParam()), GetParam().expected, 5e-8) << GetParam().what << " " << GetParam().value;
}

// A rise of 0.1 ms is 4.8 samples, and 1 / 4.8 is 0.2083333. A recovery of 30 ms is 1440 samples,
// giving -1 / 1440. The output gain is scaled so that +24 dB is 1, which puts 0 dB at 0.0630957,
// or -24 dB.
INSTANTIATE_TEST_SUITE_P(Settings, CoefficientAt48kTest,
                         ::testing::Values(SetterCase{"rise", 0.1, 0.2083333}, SetterCase{"recovery", 30.0, -0.000694444},
                                           SetterCase{"recovery", 200.0, -0.000104167},
                                           SetterCase{"gain", -24.0, 0.00398107}, SetterCase{"gain", 0.0, 0.0630957},
                                           SetterCase{"gain", 24.0, 1.0}, SetterCase{"threshold", -80.0, 0.53981304},
                                           SetterCase{"threshold", 0.0, 0.12457224},
                                           SetterCase{"deadband", 6.0, 0.0311431}));

TEST(RampIncrement, ReachesOneSixMillisecondsAfterTheLastRise)
{
    // Compared exactly, so regrouping the factors in the function may fail this by a last-bit
    // difference.
    EXPECT_EQ(rampIncrementFor(48000.0), (1.0 / 48000.0) * 0.5 * 333.3333333333333);
    EXPECT_NEAR(1.0 / rampIncrementFor(48000.0), 288.0, 1e-9); // 6 ms at 48 kHz
}

TEST(SmoothingCoefficient, TakesTheSameTimeInEveryFamily)
{
    // The divisor is multiplied by the rate factor: 256 samples at 48 kHz and 512 at 96 kHz both
    // last about 5.33 ms. At 250 kHz the factor is 1 again.
    EXPECT_EQ(smoothingCoefficientFor(48000.0, 256.0), 1.0 / 256.0);
    EXPECT_EQ(smoothingCoefficientFor(96000.0, 256.0), 1.0 / 512.0);
    EXPECT_EQ(smoothingCoefficientFor(192000.0, 256.0), 1.0 / 1024.0);
    EXPECT_EQ(smoothingCoefficientFor(250000.0, 256.0), 1.0 / 256.0);
}

} // namespace
} // namespace dsp
