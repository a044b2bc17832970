/*
 * Checks the conversion of a parameter between its normalised position, 0 to 1, and its real
 * value, in both directions. Tables of cases feed parameterised tests: first the forward mapping
 * for each curve, then the stretching of the travel on its own, then the inverse. A last table
 * sends positions forward and back again, which catches the two directions drifting apart. The
 * expected numbers are worked out by hand or from a formula written in the case, so a change to a
 * curve needs its cases recalculated.
 */
#include "CommonPluginCode/ParameterCurves.h"

#include "CommonPluginCode/ParameterDescriptor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace corvel {
namespace {

// The switch curve is on only above this value, so 0.5 itself gives 0 and 0.51 gives 1.
constexpr float kThreshold = 0.5f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The inputs are float but the expected value is double. Expectations built from 0.1f therefore
// write double(0.1f), because the float is not exactly 0.1 and the formula has to start from the
// same number.
struct ForwardCase {
    const char* what;
    float v;
    float minValue;
    float maxValue;
    int16_t curve;
    bool stretch;
    double expected;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's description
// and not its raw bytes. It has to stay in the namespace of the type to be found.
std::ostream& operator<<(std::ostream& out, const ForwardCase& c)
{
    return out << c.what;
}

class ToRealValueTest : public testing::TestWithParam<ForwardCase> {};

TEST_P(ToRealValueTest, MapsNormalisedToReal)
{
    const ForwardCase& c = GetParam();
    EXPECT_NEAR(toRealValue(c.v, c.minValue, c.maxValue, c.curve, c.stretch, kThreshold), c.expected, 1e-6);
}

// Stretching scales the distance from 0.5 by 1.01 and affects the log and centre square cases:
// 0.75 becomes 0.7525, which is 0.505 of the way from centre to end, and 0.505 squared is
// 0.255025. Linear cases ignore it, so 0.25 on -80 to 0 is exactly -60. The increasing reciprocal
// is 1 / (1 - v): 0.5 gives 2, 0.95 gives 20 and is clamped to 10, and 1 must give the maximum
// despite the zero divisor.
INSTANTIATE_TEST_SUITE_P(
    Curves, ToRealValueTest,
    testing::Values(
        ForwardCase{"log stretched bottom", 0.0f, 0.1f, 30.0f, kCurveLogarithmic, true, 0.1},
        ForwardCase{"log stretch dead zone", 0.004f, 0.1f, 30.0f, kCurveLogarithmic, true, 0.1},
        ForwardCase{"log stretched top", 1.0f, 0.1f, 30.0f, kCurveLogarithmic, true, 30.0},
        ForwardCase{"log stretched near top", 0.996f, 0.1f, 30.0f, kCurveLogarithmic, true, 30.0},
        ForwardCase{"log middle is geometric mean", 0.5f, 0.1f, 30.0f, kCurveLogarithmic, true,
                    std::sqrt(double(0.1f) * 30.0)},
        ForwardCase{"log without stretch leaves the bottom", 0.004f, 0.1f, 30.0f, kCurveLogarithmic, false,
                    double(0.1f) * std::pow(30.0 / double(0.1f), double(0.004f))},
        ForwardCase{"log decreasing range starts at min", 0.0f, 200.0f, 30.0f, kCurveLogarithmic, true,
                    200.0},
        ForwardCase{"log decreasing range ends at max", 1.0f, 200.0f, 30.0f, kCurveLogarithmic, true, 30.0},
        ForwardCase{"centre square bottom clamps", 0.0f, -1.0f, 1.0f, kCurveCentreSquare, true, -1.0},
        ForwardCase{"centre square middle", 0.5f, -1.0f, 1.0f, kCurveCentreSquare, true, 0.0},
        ForwardCase{"centre square upper quarter", 0.75f, -1.0f, 1.0f, kCurveCentreSquare, true, 0.255025},
        ForwardCase{"centre square lower quarter", 0.25f, -1.0f, 1.0f, kCurveCentreSquare, true, -0.255025},
        ForwardCase{"centre square top clamps", 1.0f, -1.0f, 1.0f, kCurveCentreSquare, true, 1.0},
        ForwardCase{"centre square off-zero range", 0.75f, 10.0f, 20.0f, kCurveCentreSquare, true,
                    15.0 + 5.0 * 0.255025},
        ForwardCase{"linear middle", 0.5f, -24.0f, 24.0f, kCurveLinear, true, 0.0},
        ForwardCase{"linear quarter", 0.25f, -80.0f, 0.0f, kCurveLinear, true, -60.0},
        ForwardCase{"linear decreasing range is mirrored", 0.25f, 24.0f, -24.0f, kCurveLinear, true, 12.0},
        ForwardCase{"linear above 1 clamps", 1.5f, 0.0f, 100.0f, kCurveLinear, true, 100.0},
        ForwardCase{"linear below 0 clamps", -0.5f, 0.0f, 100.0f, kCurveLinear, true, 0.0},
        ForwardCase{"quadratic ease middle", 0.5f, 0.0f, 10.0f, kCurveQuadraticEase, true, 7.5},
        ForwardCase{"quadratic ease top", 1.0f, 0.0f, 10.0f, kCurveQuadraticEase, true, 10.0},
        ForwardCase{"quadratic ease decreasing", 0.25f, 10.0f, 0.0f, kCurveQuadraticEase, true, 9.375},
        ForwardCase{"reciprocal middle", 0.5f, 1.0f, 10.0f, kCurveReciprocal, true, 2.0},
        ForwardCase{"reciprocal clamps to max", 0.95f, 1.0f, 10.0f, kCurveReciprocal, true, 10.0},
        ForwardCase{"reciprocal at 1 is max", 1.0f, 1.0f, 10.0f, kCurveReciprocal, true, 10.0},
        ForwardCase{"reciprocal clamps to min", 0.0f, 2.0f, 10.0f, kCurveReciprocal, true, 2.0},
        ForwardCase{"switch at threshold is off", 0.5f, 0.0f, 0.0f, kCurveSwitch, true, 0.0},
        ForwardCase{"switch above threshold is on", 0.51f, 0.0f, 0.0f, kCurveSwitch, true, 1.0},
        ForwardCase{"switch ignores the range", 1.0f, 5.0f, 7.0f, kCurveSwitch, true, 1.0},
        ForwardCase{"unknown curve is a switch", 0.9f, 0.0f, 100.0f, int16_t{9}, true, 1.0},
        ForwardCase{"negative curve is a switch", 0.1f, 0.0f, 100.0f, int16_t{-1}, true, 0.0}));

// The value 0.6 would be on with the usual 0.5, so the first line fails if the passed threshold is
// ignored.
TEST(ToRealValue, SwitchUsesTheGivenThreshold)
{
    EXPECT_EQ(toRealValue(0.6f, 0.0f, 0.0f, kCurveSwitch, true, 0.7f), 0.0);
    EXPECT_EQ(toRealValue(0.71f, 0.0f, 0.0f, kCurveSwitch, true, 0.7f), 1.0);
}

// NaN passes through the linear curve as NaN, so callers have to deal with it themselves. Infinity
// is clamped to the end of the range, and a switch treats NaN as off.
TEST(ToRealValue, NonFiniteInputsDoNotEscapeAsGarbage)
{
    EXPECT_TRUE(std::isnan(toRealValue(kNaN, 0.0f, 100.0f, kCurveLinear, true, kThreshold)));
    EXPECT_EQ(
        toRealValue(std::numeric_limits<float>::infinity(), 0.0f, 100.0f, kCurveLinear, true, kThreshold),
        100.0);
    EXPECT_EQ(toRealValue(kNaN, 0.0f, 0.0f, kCurveSwitch, true, kThreshold), 0.0);
}

struct StretchCase {
    double v;
    double expected;
};

class StretchValueTest : public testing::TestWithParam<StretchCase> {};

// The tolerance is tight enough to tell 1.01f from the decimal 1.01: at 0.75 the two differ by
// about 2.4e-9. That is why the expectations use double(1.01f).
TEST_P(StretchValueTest, WidensTheTravelAndClamps)
{
    EXPECT_NEAR(stretchValue(GetParam().v), GetParam().expected, 1e-9);
}

// The dead zone ends at about 0.00495, which is 0.5 - 0.5 / 1.01. So 0.0049 still gives 0, while
// 0.005 gives about 0.00005. The cases -3 and 4 show that input outside 0 to 1 is clamped too.
INSTANTIATE_TEST_SUITE_P(EndStretch, StretchValueTest,
                         testing::Values(StretchCase{0.0, 0.0}, StretchCase{0.004, 0.0},
                                         StretchCase{0.0049, 0.0},
                                         StretchCase{0.005, 0.5 - 0.5 * 0.99 * double(1.01f)},
                                         StretchCase{0.5, 0.5}, StretchCase{0.75, 0.5 + 0.25 * double(1.01f)},
                                         StretchCase{0.996, 1.0}, StretchCase{1.0, 1.0},
                                         StretchCase{-3.0, 0.0}, StretchCase{4.0, 1.0}));

struct InverseCase {
    const char* what;
    float x;
    float minValue;
    float maxValue;
    int16_t curve;
    bool stretch;
    float expected;
};

std::ostream& operator<<(std::ostream& out, const InverseCase& c)
{
    return out << c.what;
}

class ToNormalisedValueTest : public testing::TestWithParam<InverseCase> {};

TEST_P(ToNormalisedValueTest, MapsRealToNormalised)
{
    const InverseCase& c = GetParam();
    EXPECT_NEAR(toNormalisedValue(c.x, c.minValue, c.maxValue, c.curve, c.stretch), c.expected, 2e-7);
}

// With stretching, the ends of a log range map to 0.5 ± 0.5 / 1.01, that is 0.9950495 and
// 0.0049505, and not to 1 and 0. Values outside the range are clamped before the inversion. NaN,
// an empty range and a log range that starts at 0 have no usable inverse and give 0.
INSTANTIATE_TEST_SUITE_P(
    Curves, ToNormalisedValueTest,
    testing::Values(
        InverseCase{"log top with stretch", 200.0f, 30.0f, 200.0f, kCurveLogarithmic, true, 0.9950495f},
        InverseCase{"log below range clamps first", 10.0f, 30.0f, 200.0f, kCurveLogarithmic, true,
                    0.0049505f},
        InverseCase{"log without stretch", 200.0f, 30.0f, 200.0f, kCurveLogarithmic, false, 1.0f},
        InverseCase{"log above range without stretch", 900.0f, 30.0f, 200.0f, kCurveLogarithmic, false, 1.0f},
        InverseCase{"linear threshold", -20.0f, -80.0f, 0.0f, kCurveLinear, true, 0.75f},
        InverseCase{"linear above range clamps", 1000.0f, 0.0f, 100.0f, kCurveLinear, true, 1.0f},
        InverseCase{"linear below range clamps", -5.0f, 0.0f, 100.0f, kCurveLinear, true, 0.0f},
        InverseCase{"linear decreasing range", 12.0f, 24.0f, -24.0f, kCurveLinear, true, 0.25f},
        InverseCase{"switch uses the linear inverse", 0.5f, 0.0f, 1.0f, kCurveSwitch, true, 0.5f},
        InverseCase{"centre square middle", 0.0f, -1.0f, 1.0f, kCurveCentreSquare, true, 0.5f},
        InverseCase{"centre square beyond range clamps", 2.0f, -1.0f, 1.0f, kCurveCentreSquare, true, 1.0f},
        InverseCase{"quadratic ease above range clamps", 20.0f, 0.0f, 10.0f, kCurveQuadraticEase, true, 1.0f},
        InverseCase{"reciprocal middle", 2.0f, 1.0f, 10.0f, kCurveReciprocal, true, 0.5f},
        InverseCase{"reciprocal decreasing", 4.0f, 10.0f, 1.0f, kCurveReciprocal, true, 0.25f},
        InverseCase{"NaN gives 0", kNaN, 0.0f, 100.0f, kCurveLinear, true, 0.0f},
        InverseCase{"empty range gives 0", 0.0f, 0.0f, 0.0f, kCurveLinear, true, 0.0f},
        InverseCase{"log range through zero gives 0", 5.0f, 0.0f, 10.0f, kCurveLogarithmic, true, 0.0f},
        InverseCase{"empty centre square range gives 0", 3.0f, 3.0f, 3.0f, kCurveCentreSquare, true, 0.0f},
        InverseCase{"infinity clamps", std::numeric_limits<float>::infinity(), 0.0f, 100.0f, kCurveLinear,
                    true, 1.0f}));

struct RoundTripCase {
    const char* what;
    float minValue;
    float maxValue;
    int16_t curve;
    bool stretch;
};

std::ostream& operator<<(std::ostream& out, const RoundTripCase& c)
{
    return out << c.what;
}

class RoundTripTest : public testing::TestWithParam<RoundTripCase> {};

// Inside the stretched travel every curve is one-to-one, so the inverse must
// find the normalised value the forward curve started from, for increasing
// and decreasing ranges alike.
TEST_P(RoundTripTest, InverseUndoesForward)
{
    const RoundTripCase& c = GetParam();
    // The outermost positions stay clear of the clamped ends: 0.02 stretches to 0.0152 and 0.98 to
    // 0.9848. A position inside the dead zone could not be recovered.
    for (const float v : {0.02f, 0.1f, 0.3f, 0.5f, 0.62f, 0.9f, 0.98f}) {
        const double x = toRealValue(v, c.minValue, c.maxValue, c.curve, c.stretch, kThreshold);
        // Narrowing the real value to float loses digits, so the tolerance below is wider than in
        // the direct inverse test.
        const float back =
            toNormalisedValue(static_cast<float>(x), c.minValue, c.maxValue, c.curve, c.stretch);
        EXPECT_NEAR(back, v, 2e-5) << "v = " << v << ", real = " << x;
    }
}

// A range must not clamp any tested position. The reciprocal reaches 1 / (1 - 0.98) = 50, so its
// maximum of 60 leaves room, while a maximum of 10 would fail. The switch curve is absent because
// its two results cannot lead back to a position.
INSTANTIATE_TEST_SUITE_P(
    Curves, RoundTripTest,
    testing::Values(RoundTripCase{"log stretched", 0.1f, 200.0f, kCurveLogarithmic, true},
                    RoundTripCase{"log plain", 30.0f, 200.0f, kCurveLogarithmic, false},
                    RoundTripCase{"log decreasing", 200.0f, 30.0f, kCurveLogarithmic, true},
                    RoundTripCase{"linear", -24.0f, 24.0f, kCurveLinear, true},
                    RoundTripCase{"linear decreasing", 6.0f, 0.0f, kCurveLinear, true},
                    RoundTripCase{"centre square", -1.0f, 1.0f, kCurveCentreSquare, true},
                    RoundTripCase{"centre square offset", 10.0f, 20.0f, kCurveCentreSquare, true},
                    RoundTripCase{"centre square decreasing", 1.0f, -1.0f, kCurveCentreSquare, true},
                    RoundTripCase{"quadratic ease", 0.0f, 10.0f, kCurveQuadraticEase, true},
                    RoundTripCase{"quadratic ease decreasing", 10.0f, 0.0f, kCurveQuadraticEase, true},
                    RoundTripCase{"reciprocal", 1.0f, 60.0f, kCurveReciprocal, true},
                    RoundTripCase{"reciprocal decreasing", 60.0f, 1.0f, kCurveReciprocal, true}));

// The inverse stops short of 0 and 1 at the ends, but the forward stretch makes up for it, so the
// real value still returns to 200. The 10 lies below the range and comes back as the minimum, 30.
TEST(ToNormalisedValue, StretchedLogEndsMapBackToTheRangeEnds)
{
    const float top = toNormalisedValue(200.0f, 30.0f, 200.0f, kCurveLogarithmic, true);
    const float bottom = toNormalisedValue(10.0f, 30.0f, 200.0f, kCurveLogarithmic, true);
    EXPECT_NEAR(toRealValue(top, 30.0f, 200.0f, kCurveLogarithmic, true, kThreshold), 200.0, 1e-3);
    EXPECT_NEAR(toRealValue(bottom, 30.0f, 200.0f, kCurveLogarithmic, true, kThreshold), 30.0, 1e-3);
}

}  // namespace
}  // namespace corvel
