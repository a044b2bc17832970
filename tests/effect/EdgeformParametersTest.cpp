/*
 * Turns normalised positions from the parameter table into real values and then into text, and
 * compares both with hand-written expectations. Both text helpers start from realValue, so a wrong
 * curve or range shows up in the number, the host text and the editor text alike. One table-driven
 * test covers names, units, defaults and range ends; the tests after it probe single points in
 * between, such as the switch edge, the stretched start of a range and values typed as text.
 */
#include "effect/EdgeformParameters.h"

#include "CommonPluginCode/ParameterCurves.h"
#include "CommonPluginCode/ParameterText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace edgeform {
namespace {

using corvel::ParameterDescriptor;

double realValue(const ParameterDescriptor& d, float normalised)
{
    return corvel::toRealValue(normalised, d.minValue, d.maxValue, d.curve, true, kSwitchThreshold);
}

// The framework's host path: real value with stretching on, then the host rule.
std::string hostText(const ParameterDescriptor& d, float normalised)
{
    char text[64] = {};
    corvel::formatHostDisplay(d, normalised, realValue(d, normalised), text, sizeof text);
    return text;
}

std::string editorText(const ParameterDescriptor& d, float normalised)
{
    char text[64] = {};
    corvel::formatEditorValue(realValue(d, normalised), d.minValue, d.maxValue, d.displayType,
                              corvel::ValueTextSettings{}, text, sizeof text);
    return text;
}

// Rows are filled by position, so moving a field changes what the rows below mean. The host text
// carries no unit, which label holds, while the editor text includes its own: Recovery's default
// is 77.46 for the host and 77.5 ms in the editor.
struct ParameterCase {
    EdgeformParameter index;
    const char* name;
    const char* shortName;
    const char* label;
    bool isSwitch;
    double defaultReal;
    const char* hostAtDefault;
    const char* editorAtDefault;
    const char* hostAtZero;
    const char* hostAtOne;
};

// GoogleTest finds this through the argument's namespace and names the row in a failure; without
// it the struct would print as raw bytes.
std::ostream& operator<<(std::ostream& out, const ParameterCase& c)
{
    return out << c.name;
}

class EdgeformParameterTest : public testing::TestWithParam<ParameterCase> {};

TEST_P(EdgeformParameterTest, PresentsNameUnitDefaultAndRange)
{
    const ParameterCase& c = GetParam();
    const ParameterDescriptor& d = kEdgeformParameters[c.index];
    EXPECT_STREQ(d.name, c.name);
    EXPECT_STREQ(d.shortName, c.shortName);
    EXPECT_STREQ(corvel::parameterLabel(d.displayType), c.label);
    EXPECT_EQ(d.isSwitch, c.isSwitch);
    // The expected values are rounded, hence the tolerance: Recovery's default is the geometric
    // mean of its ends, sqrt(30 * 200) = 77.459667, and the row says 77.45967.
    EXPECT_NEAR(realValue(d, d.defaultValue), c.defaultReal, 5e-5);
    EXPECT_EQ(hostText(d, d.defaultValue), c.hostAtDefault);
    EXPECT_EQ(editorText(d, d.defaultValue), c.editorAtDefault);
    EXPECT_EQ(hostText(d, 0.0f), c.hostAtZero);
    EXPECT_EQ(hostText(d, 1.0f), c.hostAtOne);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EdgeformParameterTest,
    testing::Values(
        ParameterCase{kIn, "In", "In", "", true, 1.0, "In", "1.00", "Out", "In"},
        ParameterCase{kGain, "Gain", "Gain", "dB", false, 0.0, "0.0", "0.0 dB", "-24.0", "+24.0"},
        ParameterCase{kThreshold, "Threshold", "Thrsh", "dB", false, -80.0, "-80.0", "-80.0 dB", "-80.0",
                      "0.0"},
        ParameterCase{kDeadBand, "DeadBand", "DdBnd", "dB", false, 0.0, "0.0", "0.0 dB", "0.0", "+6.00"},
        ParameterCase{kRatio, "Ratio", "Ratio", "", false, 0.0, "0.00", "0.0", "-1.00", "1.00"},
        ParameterCase{kOvershoot, "Overshoot", "OvSh", "mS", false, 4.47214, "4.47", "4.47 ms", "0.100",
                      "200.0"},
        ParameterCase{kRiseTime, "Rise Time", "Rise", "mS", false, 0.1, "0.100", "0.10 ms", "0.100", "30.00"},
        ParameterCase{kRecovery, "Recovery", "Recov", "mS", false, 77.45967, "77.46", "77.5 ms", "30.00",
                      "200.0"},
        ParameterCase{kOverdrive, "Overdrive", "OvDrv", "%", false, 0.0, "0.0", "0 %", "0.0", "100.00"}));

TEST(EdgeformParameters, RiseTimeStretchReachesTheEndsEarly)
{
    const ParameterDescriptor& rise = kEdgeformParameters[kRiseTime];
    // Position 0.004 must still read as the minimum and 0.01 must have left it, so the flat start
    // ends between them.
    EXPECT_NEAR(realValue(rise, 0.004f), 0.1, 1e-6);
    EXPECT_NEAR(realValue(rise, 1.0f), 30.0, 1e-5);
    EXPECT_GT(realValue(rise, 0.01f), 0.1);
}

TEST(EdgeformParameters, InSwitchesJustAboveHalfTravel)
{
    const ParameterDescriptor& in = kEdgeformParameters[kIn];
    // Exactly 0.5 still counts as off; only a position above it switches.
    EXPECT_EQ(realValue(in, 0.5f), 0.0);
    EXPECT_EQ(realValue(in, 0.5001f), 1.0);
    EXPECT_EQ(hostText(in, 0.5f), "Out");
}

TEST(EdgeformParameters, ThresholdReadOutTakesTypedMagnitudesAsCuts)
{
    const ParameterDescriptor& threshold = kEdgeformParameters[kThreshold];
    // An unsigned 20 is taken as -20 in the range -80 to 0, giving (-20 + 80) / 80 = 0.75.
    const float typed =
        corvel::parseValueText("20", threshold.minValue, threshold.maxValue, threshold.curve, true);
    EXPECT_FLOAT_EQ(typed, 0.75f);
    EXPECT_EQ(hostText(threshold, typed), "-20.0");
    // Text without a number still yields a position: the top of the range, 0 dB.
    EXPECT_FLOAT_EQ(
        corvel::parseValueText("abc", threshold.minValue, threshold.maxValue, threshold.curve, true), 1.0f);
}

TEST(EdgeformParameters, TypedTimesSurviveTheStretchedRoundTrip)
{
    const ParameterDescriptor& recovery = kEdgeformParameters[kRecovery];
    for (const char* typed : {"30", "50", "77.46", "150", "200"}) {
        const float v =
            corvel::parseValueText(typed, recovery.minValue, recovery.maxValue, recovery.curve, true);
        // Parsing has to invert the stretched curve, ends included; the tolerance leaves room for
        // the position being a float.
        EXPECT_NEAR(realValue(recovery, v), std::stod(typed), 1e-3) << typed;
    }
}

TEST(EdgeformParameters, OverdriveScaleTurnsFullPercentIntoFullMix)
{
    const ParameterDescriptor& overdrive = kEdgeformParameters[kOverdrive];
    EXPECT_DOUBLE_EQ(realValue(overdrive, 1.0f) * kOverdriveScale, 1.0);
    EXPECT_DOUBLE_EQ(realValue(overdrive, 0.5f) * kOverdriveScale, 0.5);
}

}  // namespace
}  // namespace edgeform
