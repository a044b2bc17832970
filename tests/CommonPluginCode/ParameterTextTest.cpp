/*
 * Checks how parameter values turn into text for the host and for the editor, which unit labels go
 * with the display types, and how typed text turns back into a normalised value. Most checks are
 * tables of cases: hostText and editorText run a formatter on a zeroed buffer and return a string,
 * which the parameterised test compares with the expected text. The tests for truncation,
 * termination and untouched buffers call the formatters directly, because a zeroed buffer would
 * hide a missing terminator. Parsing is compared as a number, within float rounding.
 */
#include "CommonPluginCode/ParameterText.h"

#include "CommonPluginCode/ParameterDescriptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <ostream>
#include <string>

namespace corvel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kTextSize = 64;

// Everything except the display type is fixed, so two cases differ only through the type and the
// values passed to the formatter.
ParameterDescriptor descriptorOfType(int32_t displayType)
{
    return ParameterDescriptor{"Test", "Test", displayType, 0.0f, 0.0f, 1.0f, kCurveLinear, false};
}

std::string hostText(int32_t displayType, float normalised, double real)
{
    // Zeroed, so a formatter that writes nothing yields an empty string here. A test that must
    // tell "wrote nothing" from "wrote empty text" has to bring its own prefilled buffer.
    char text[kTextSize] = {};
    formatHostDisplay(descriptorOfType(displayType), normalised, real, text, sizeof text);
    return text;
}

// Takes the range because the editor text depends on it: for generic types the plus sign appears
// only if the range reaches both sides of zero.
std::string editorText(double x, float minValue, float maxValue, int32_t displayType,
                       const ValueTextSettings& settings = ValueTextSettings{})
{
    char text[kTextSize] = {};
    formatEditorValue(x, minValue, maxValue, displayType, settings, text, sizeof text);
    return text;
}

TEST(ParameterLabel, NamesTheUnitOfEachDisplayType)
{
    // The index is the display type, so the order of the entries matters: index 3 is "dB" and
    // index 15 is "X". Types without a unit give an empty string.
    const char* const expected[] = {"",  "",   "",  "dB", "", "Hz", "kHz", "mS",
                                    "S", ":1", "%", "",   "", "",   "m",   "X"};
    for (int32_t type = 0; type < 16; ++type) {
        EXPECT_STREQ(parameterLabel(type), expected[type]) << "display type " << type;
    }
    // The nearest values on either side of the table. EXPECT_STREQ tells a null pointer from an
    // empty string, so the label must be a real, empty string.
    EXPECT_STREQ(parameterLabel(-1), "");
    EXPECT_STREQ(parameterLabel(16), "");
}

// The expected text is kept as a pointer, so it must outlive the registered cases; string literals
// do.
struct HostCase {
    int32_t displayType;
    float normalised;
    double real;
    const char* expected;
};

// GoogleTest prints the parameter through this operator when a case fails. The normalised value is
// left out, so the On/Off and In/Out cases are told apart by their type and expected text.
std::ostream& operator<<(std::ostream& out, const HostCase& c)
{
    return out << "type " << c.displayType << " real " << c.real << " -> " << c.expected;
}

class HostDisplayTest : public testing::TestWithParam<HostCase> {};

TEST_P(HostDisplayTest, FormatsByDisplayType)
{
    const HostCase& c = GetParam();
    // The left side is a std::string, so this compares characters and not pointers.
    EXPECT_EQ(hostText(c.displayType, c.normalised, c.real), c.expected);
}

// The values sit around the points where the text changes. A switch needs more than 0.5: 0.51 is
// "On" and 0.5 is "Off". Decibels lose decimals as they grow (+0.500, +3.46, -12.3), and tiny
// values such as -0.0003 become an unsigned "0.0". Hertz go from "50.00" through "440.0" to
// "5000". A ratio of 100 still has two decimals, while 150 has none.
INSTANTIATE_TEST_SUITE_P(
    Rules, HostDisplayTest,
    testing::Values(
        HostCase{kDisplayNumber, 0.0f, 0.0, "0.00"}, HostCase{kDisplayNumber, 0.0f, -0.256, "-0.26"},
        // On/Off and In/Out read the normalised value, not the real one.
        HostCase{kDisplayOnOff, 0.51f, 0.0, "On"}, HostCase{kDisplayOnOff, 0.5f, 1.0, "Off"},
        HostCase{kDisplayInOut, 1.0f, 0.0, "In"}, HostCase{kDisplayInOut, 0.5f, 1.0, "Out"},
        HostCase{kDisplayDecibels, 0.0f, -0.0003, "0.0"}, HostCase{kDisplayDecibels, 0.0f, 0.0004999, "0.0"},
        HostCase{kDisplayDecibels, 0.0f, 0.5, "+0.500"}, HostCase{kDisplayDecibels, 0.0f, -0.75, "-0.750"},
        HostCase{kDisplayDecibels, 0.0f, 3.456, "+3.46"}, HostCase{kDisplayDecibels, 0.0f, -12.34, "-12.3"},
        HostCase{kDisplayDecibels, 0.0f, -80.0, "-80.0"}, HostCase{kDisplayHertz, 0.0f, 50.0, "50.00"},
        HostCase{kDisplayHertz, 0.0f, 440.0, "440.0"}, HostCase{kDisplayHertz, 0.0f, 5000.0, "5000"},
        HostCase{kDisplayKilohertz, 0.0f, 2.5, "2.50"}, HostCase{kDisplayMilliseconds, 0.0f, 0.1, "0.100"},
        HostCase{kDisplayMilliseconds, 0.0f, 77.459, "77.46"},
        HostCase{kDisplayMilliseconds, 0.0f, 200.0, "200.0"},
        HostCase{kDisplayMilliseconds, 0.0f, 1234.6, "1235"},
        HostCase{kDisplayMilliseconds, 0.0f, 1234.4, "1234"},
        // Beyond the int range the rounding still shows every digit.
        HostCase{kDisplayMilliseconds, 0.0f, 3e9 + 0.7, "3000000001"},
        HostCase{kDisplaySeconds, 0.0f, 1.0, "1.000"}, HostCase{kDisplaySeconds, 0.0f, 2.5, "2.50"},
        HostCase{kDisplayRatio, 0.0f, 100.0, "100.00"}, HostCase{kDisplayRatio, 0.0f, 150.0, "150"},
        HostCase{kDisplayPercent, 0.0f, 0.0, "0.0"}, HostCase{kDisplayPercent, 0.0f, 37.26, "37.26"},
        HostCase{kDisplayMetres, 0.0f, 3.14, "3.1"}, HostCase{kDisplayMultiplier, 0.0f, 2.0, "2.00"}));

TEST(HostDisplay, ReservedAndUnknownTypesWriteNothing)
{
    for (const int32_t type : {4, 11, 12, 13, 16, -1}) {
        // Prefilled, so the test can see that the formatter left the buffer alone and did not
        // merely write an empty string.
        char text[kTextSize] = "untouched";
        formatHostDisplay(descriptorOfType(type), 0.5f, 12.0, text, sizeof text);
        EXPECT_STREQ(text, "untouched") << "display type " << type;
    }
}

TEST(HostDisplay, NonFiniteValuesGiveTerminatedText)
{
    for (const int32_t type : {0, 3, 5, 7, 8, 9, 10, 14}) {
        for (const double value : {kNaN, kInf, -kInf, 1e300, -1e300}) {
            char text[kTextSize];
            // No zero byte is left in the buffer, so a terminator found afterwards must come from
            // the formatter.
            std::memset(text, 'x', sizeof text);
            formatHostDisplay(descriptorOfType(type), 0.5f, value, text, sizeof text);
            EXPECT_NE(std::memchr(text, '\0', sizeof text), nullptr) << "type " << type << " value " << value;
        }
    }
    EXPECT_EQ(hostText(kDisplayMilliseconds, 0.0f, kInf), "inf");
    // Only the start is compared, because C libraries may add characters in brackets after "nan".
    // A sign in front would fail.
    EXPECT_EQ(hostText(kDisplayMilliseconds, 0.0f, kNaN).find("nan"), 0u);
}

// A text buffer with guard bytes behind the part handed to the formatter.
struct GuardedBuffer {
    // guardIntact reads eight bytes from the given size on, so with 32 bytes in all the size may
    // be at most 24.
    static constexpr std::size_t kGuard = 8;
    char bytes[32];

    // Fills the usable part too, so a string comparison passes only if the formatter wrote its own
    // terminator.
    GuardedBuffer() { std::memset(bytes, '#', sizeof bytes); }
    // The argument is the size that was passed to the formatter. With size 0 the guard starts at
    // the first byte, which shows that nothing was written there.
    bool guardIntact(std::size_t size) const
    {
        for (std::size_t i = size; i < size + kGuard; ++i) {
            if (bytes[i] != '#') {
                return false;
            }
        }
        return true;
    }
};

TEST(HostDisplay, CutsTextToTheBuffer)
{
    GuardedBuffer buffer;
    // The full text is "1235". Three bytes hold two characters and the terminator, which leaves
    // "12".
    formatHostDisplay(descriptorOfType(kDisplayMilliseconds), 0.0f, 1234.6, buffer.bytes, 3);
    EXPECT_STREQ(buffer.bytes, "12");
    EXPECT_TRUE(buffer.guardIntact(3));

    GuardedBuffer one;
    // One byte has room for the terminator alone, so "In" becomes an empty string.
    formatHostDisplay(descriptorOfType(kDisplayInOut), 1.0f, 1.0, one.bytes, 1);
    EXPECT_EQ(one.bytes[0], '\0');
    EXPECT_TRUE(one.guardIntact(1));

    GuardedBuffer none;
    formatHostDisplay(descriptorOfType(kDisplayDecibels), 0.0f, -12.0, none.bytes, 0);
    EXPECT_TRUE(none.guardIntact(0));
    // A null buffer with a non-zero size must be tolerated; the check is simply that the call
    // returns.
    formatHostDisplay(descriptorOfType(kDisplayDecibels), 0.0f, -12.0, nullptr, 16);
}

// This and the next three helpers start from the default settings and change only what their name
// says, so the cases keep following the defaults for everything else.
ValueTextSettings fine()
{
    ValueTextSettings settings;
    settings.fine = true;
    return settings;
}

ValueTextSettings extraPrecision()
{
    ValueTextSettings settings;
    settings.precision = ValueTextSettings::kExtraPrecision;
    return settings;
}

ValueTextSettings fineExtraPrecision()
{
    // Built on fine(), so the combined case cannot drift from the single one.
    ValueTextSettings settings = fine();
    settings.precision = ValueTextSettings::kExtraPrecision;
    return settings;
}

ValueTextSettings noUnits()
{
    ValueTextSettings settings;
    settings.showUnits = false;
    return settings;
}

// The description is what a failing case prints, so it should identify the row on its own. The
// settings are held by value, which lets the helpers return temporaries.
struct EditorCase {
    const char* what;
    double x;
    float minValue;
    float maxValue;
    int32_t displayType;
    ValueTextSettings settings;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const EditorCase& c)
{
    return out << c.what;
}

class EditorValueTest : public testing::TestWithParam<EditorCase> {};

TEST_P(EditorValueTest, FormatsByRule)
{
    const EditorCase& c = GetParam();
    EXPECT_EQ(editorText(c.x, c.minValue, c.maxValue, c.displayType, c.settings), c.expected);
}

const ValueTextSettings kStandard{};

// The default text keeps about three digits: -3.50, +10.0, -100. Extra precision adds one decimal,
// giving +150.0. The band shown as an unsigned "0.0" shrinks with the settings: 0.004 is inside it
// by default, 0.0009 with extra precision and -0.00009 with fine. Fine mode writes four decimals
// near zero and drops the unit there (0.05 gives "+0.0500"), but 0.5 is back to "+0.50 dB".
INSTANTIATE_TEST_SUITE_P(
    Decibels, EditorValueTest,
    testing::Values(
        EditorCase{"threshold bottom", -80.0, -80.0f, 0.0f, 3, kStandard, "-80.0 dB"},
        EditorCase{"inside zero band", 0.004, -24.0f, 24.0f, 3, kStandard, "0.0 dB"},
        EditorCase{"just outside zero band", 0.01, -24.0f, 24.0f, 3, kStandard, "+0.01 dB"},
        EditorCase{"small cut", -3.5, -24.0f, 24.0f, 3, kStandard, "-3.50 dB"},
        EditorCase{"ten", 10.0, -24.0f, 24.0f, 3, kStandard, "+10.0 dB"},
        EditorCase{"hundred", -100.0, -120.0f, 0.0f, 3, kStandard, "-100 dB"},
        EditorCase{"extra precision hundred", 150.0, 0.0f, 200.0f, 3, extraPrecision(), "+150.0 dB"},
        EditorCase{"extra precision ten", -80.0, -80.0f, 0.0f, 3, extraPrecision(), "-80.00 dB"},
        EditorCase{"extra precision narrows zero band", 0.005, -24.0f, 24.0f, 3, extraPrecision(),
                   "+0.005 dB"},
        EditorCase{"extra precision zero band", 0.0009, -24.0f, 24.0f, 3, extraPrecision(), "0.0 dB"},
        EditorCase{"fine near zero drops the unit", 0.05, -24.0f, 24.0f, 3, fine(), "+0.0500"},
        EditorCase{"fine zero band", -0.00009, -24.0f, 24.0f, 3, fine(), "0.0 dB"},
        EditorCase{"fine just outside zero band", 0.0002, -24.0f, 24.0f, 3, fine(), "+0.0002"},
        EditorCase{"fine away from zero", 0.5, -24.0f, 24.0f, 3, fine(), "+0.50 dB"},
        EditorCase{"fine and extra precision", 0.5, -24.0f, 24.0f, 3, fineExtraPrecision(), "+0.500 dB"},
        EditorCase{"units off", -80.0, -80.0f, 0.0f, 3, noUnits(), "-80.0"},
        EditorCase{"units off zero", 0.0, -80.0f, 0.0f, 3, noUnits(), "0.0"}));

INSTANTIATE_TEST_SUITE_P(
    Units, EditorValueTest,
    testing::Values(
        EditorCase{"ms zero", 0.0, 0.0f, 10.0f, 7, kStandard, "0.0 ms"},
        EditorCase{"ms rise time", 0.1, 0.1f, 30.0f, 7, kStandard, "0.10 ms"},
        EditorCase{"ms recovery", 77.46, 30.0f, 200.0f, 7, kStandard, "77.5 ms"},
        EditorCase{"ms overshoot top", 200.0, 0.1f, 200.0f, 7, kStandard, "200 ms"},
        EditorCase{"ms thousands", 1234.6, 0.0f, 5000.0f, 7, kStandard, "1235 ms"},
        EditorCase{"ms extra precision", 0.1, 0.1f, 30.0f, 7, extraPrecision(), "0.100 ms"},
        EditorCase{"ms extra precision hundreds", 200.0, 0.1f, 200.0f, 7, extraPrecision(), "200.0 ms"},
        EditorCase{"ms extra precision thousands", 1234.6, 0.0f, 5000.0f, 7, extraPrecision(), "1235 ms"},
        EditorCase{"ms units off", 77.46, 30.0f, 200.0f, 7, noUnits(), "77.5"},
        EditorCase{"s below ten", 2.0, 0.0f, 20.0f, 8, kStandard, "2.00 s"},
        EditorCase{"s above ten", 12.0, 0.0f, 20.0f, 8, kStandard, "12.0 s"},
        EditorCase{"s extra precision", 12.0, 0.0f, 20.0f, 8, extraPrecision(), "12.00 s"},
        EditorCase{"ratio unity", 1.0, 1.0f, 20.0f, 9, kStandard, "1:1"},
        EditorCase{"ratio small", 2.5, 1.0f, 20.0f, 9, kStandard, "2.50"},
        EditorCase{"ratio tens", 25.0, 1.0f, 200.0f, 9, kStandard, "25.0"},
        EditorCase{"ratio hundreds", 250.0, 1.0f, 300.0f, 9, kStandard, "250"},
        EditorCase{"ratio extra precision", 2.5, 1.0f, 20.0f, 9, extraPrecision(), "2.500"},
        EditorCase{"Hz below hundred", 50.0, 20.0f, 20000.0f, 5, kStandard, "50.0 Hz"},
        EditorCase{"Hz hundreds", 440.0, 20.0f, 20000.0f, 5, kStandard, "440 Hz"},
        EditorCase{"Hz thousands", 5000.0, 20.0f, 20000.0f, 5, extraPrecision(), "5000 Hz"},
        EditorCase{"kHz below ten", 2.5, 1.0f, 20.0f, 6, kStandard, "2.50 kHz"},
        EditorCase{"kHz above ten", 12.0, 1.0f, 20.0f, 6, kStandard, "12.0 kHz"},
        EditorCase{"percent zero", 0.0, 0.0f, 100.0f, 10, kStandard, "0 %"},
        EditorCase{"percent overdrive", 37.26, 0.0f, 100.0f, 10, kStandard, "37.3 %"},
        EditorCase{"percent full", 100.0, 0.0f, 100.0f, 10, kStandard, "100 %"},
        EditorCase{"percent beyond hundred", -150.0, -200.0f, 200.0f, 10, kStandard, "-150 %"},
        EditorCase{"percent extra precision", 37.26, 0.0f, 100.0f, 10, extraPrecision(), "37.26 %"},
        EditorCase{"percent units off", 100.0, 0.0f, 100.0f, 10, noUnits(), "100"},
        EditorCase{"metres", 3.14, 0.0f, 10.0f, 14, kStandard, "3.1 m"},
        EditorCase{"multiplier", 2.0, 1.0f, 4.0f, 15, kStandard, "2.0 X"},
        EditorCase{"multiplier extra precision", 2.0, 1.0f, 4.0f, 15, extraPrecision(), "2.00 X"}));

// The plus sign needs a range with ends on both sides of zero, in either order: 0.5 gets it in -1
// to 1 and in 1 to -1, but 5 does not in 0 to 10 or -10 to 0. The last of these also shows that a
// value outside its range is printed as it is, not clamped. Fine mode adds a decimal only below
// one, so 0.5 gives "+0.500" and 1 gives "+1.00". Types 2, 4 and 99 follow the same rules.
INSTANTIATE_TEST_SUITE_P(
    Generic, EditorValueTest,
    testing::Values(
        EditorCase{"bipolar positive", 0.5, -1.0f, 1.0f, 0, kStandard, "+0.50"},
        EditorCase{"bipolar negative", -0.25, -1.0f, 1.0f, 0, kStandard, "-0.25"},
        EditorCase{"zero band", 0.004, -1.0f, 1.0f, 0, kStandard, "0.0"},
        EditorCase{"decreasing bipolar range", 0.5, 1.0f, -1.0f, 0, kStandard, "+0.50"},
        EditorCase{"unipolar range has no plus", 5.0, 0.0f, 10.0f, 0, kStandard, "5.00"},
        EditorCase{"range ending at zero has no plus", 5.0, -10.0f, 0.0f, 0, kStandard, "5.00"},
        EditorCase{"tens", 12.5, -50.0f, 50.0f, 0, kStandard, "+12.5"},
        EditorCase{"hundreds", -150.0, -200.0f, 200.0f, 0, kStandard, "-150"},
        EditorCase{"fine below one", 0.5, -1.0f, 1.0f, 0, fine(), "+0.500"},
        EditorCase{"fine zero band", 0.00005, -1.0f, 1.0f, 0, fine(), "0.0"},
        EditorCase{"fine at one", 1.0, -1.0f, 1.0f, 0, fine(), "+1.00"},
        EditorCase{"extra precision", 0.5, -1.0f, 1.0f, 0, extraPrecision(), "+0.500"},
        EditorCase{"extra precision fine", 0.5, -1.0f, 1.0f, 0, fineExtraPrecision(), "+0.5000"},
        EditorCase{"extra precision hundreds", -150.0, -200.0f, 200.0f, 0, extraPrecision(), "-150.0"},
        EditorCase{"extra precision zero band", 0.002, -1.0f, 1.0f, 0, extraPrecision(), "+0.002"},
        EditorCase{"in/out type is generic", 1.0, 0.0f, 1.0f, 2, kStandard, "1.00"},
        EditorCase{"reserved type is generic", -0.5, -1.0f, 1.0f, 4, kStandard, "-0.50"},
        EditorCase{"unknown type is generic", 0.5, -1.0f, 1.0f, 99, kStandard, "+0.50"}));

TEST(EditorValue, NonFiniteAndHugeValuesGiveTerminatedText)
{
    for (const int32_t type : {0, 3, 5, 6, 7, 8, 9, 10, 14, 15}) {
        for (const double value : {kNaN, kInf, -kInf, 1e300, -1e300}) {
            // Small on purpose: 1e300 written out in digits would need 301 characters, so
            // termination is also checked when the text cannot fit.
            char text[16];
            std::memset(text, 'x', sizeof text);
            formatEditorValue(value, -1.0f, 1.0f, type, ValueTextSettings{}, text, sizeof text);
            EXPECT_NE(std::memchr(text, '\0', sizeof text), nullptr) << "type " << type << " value " << value;
        }
    }
}

TEST(EditorValue, CutsTextToTheBuffer)
{
    GuardedBuffer buffer;
    // The full text "-80.0 dB" has eight characters. Five bytes keep four of them, so the cut may
    // fall inside the number.
    formatEditorValue(-80.0, -80.0f, 0.0f, kDisplayDecibels, ValueTextSettings{}, buffer.bytes, 5);
    EXPECT_STREQ(buffer.bytes, "-80.");
    EXPECT_TRUE(buffer.guardIntact(5));

    GuardedBuffer none;
    formatEditorValue(-80.0, -80.0f, 0.0f, kDisplayDecibels, ValueTextSettings{}, none.bytes, 0);
    EXPECT_TRUE(none.guardIntact(0));
    formatEditorValue(-80.0, -80.0f, 0.0f, kDisplayDecibels, ValueTextSettings{}, nullptr, 16);
}

// The range and curve decide where the number lands; expected is the normalised result, from 0 to
// 1.
struct ParseCase {
    const char* what;
    const char* text;
    float minValue;
    float maxValue;
    int16_t curve;
    float expected;
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c)
{
    return out << c.what;
}

class ParseValueTextTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseValueTextTest, ReadsTheLeadingNumber)
{
    const ParseCase& c = GetParam();
    // The tolerance is little more than one float step near 1, so it allows for rounding and
    // nothing else.
    EXPECT_NEAR(parseValueText(c.text, c.minValue, c.maxValue, c.curve, true), c.expected, 2e-7);
}

// When the larger end of the range is exactly 0, a positive number is taken as a cut: "20" in -80
// to 0 means -20, and (-20 + 80) / 80 is 0.75. With a top of -10 it stays +20 and clamps to 1.
// Text without a number reads as 0, so "abc" gives 1 in the threshold range, whereas "nan" gives 0
// in both ranges tried. Numbers too large for a float clamp to the nearer end. The logarithmic
// curve does not reach 0 or 1 at its ends, hence 0.0049505 and 0.9950495.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseValueTextTest,
    testing::Values(ParseCase{"threshold magnitude is a cut", "20", -80.0f, 0.0f, kCurveLinear, 0.75f},
                    ParseCase{"threshold negative as typed", "-20", -80.0f, 0.0f, kCurveLinear, 0.75f},
                    ParseCase{"threshold text with unit", "50 dB", -80.0f, 0.0f, kCurveLinear, 0.375f},
                    ParseCase{"threshold not a number is 0 dB", "abc", -80.0f, 0.0f, kCurveLinear, 1.0f},
                    ParseCase{"decreasing range topping at zero", "20", 0.0f, -80.0f, kCurveLinear, 0.25f},
                    ParseCase{"only a top of exactly 0 negates", "20", -80.0f, -10.0f, kCurveLinear, 1.0f},
                    ParseCase{"bipolar range keeps the sign", "12", -24.0f, 24.0f, kCurveLinear, 0.75f},
                    ParseCase{"leading space and plus", "  +12dB", -24.0f, 24.0f, kCurveLinear, 0.75f},
                    ParseCase{"not a number is 0", "abc", -24.0f, 24.0f, kCurveLinear, 0.5f},
                    ParseCase{"empty text is 0", "", 0.0f, 100.0f, kCurveLinear, 0.0f},
                    ParseCase{"exponent", "1e1", 0.0f, 100.0f, kCurveLinear, 0.1f},
                    ParseCase{"number stops at the first non-digit", "37.5.2%", 0.0f, 100.0f, kCurveLinear,
                              0.375f},
                    ParseCase{"above range clamps", "250", 0.0f, 100.0f, kCurveLinear, 1.0f},
                    ParseCase{"log top", "200", 30.0f, 200.0f, kCurveLogarithmic, 0.9950495f},
                    ParseCase{"log below range", "10", 30.0f, 200.0f, kCurveLogarithmic, 0.0049505f},
                    ParseCase{"beyond float range", "1e39", 0.0f, 100.0f, kCurveLinear, 1.0f},
                    ParseCase{"beyond float range negative", "-1e39", 0.0f, 100.0f, kCurveLinear, 0.0f},
                    ParseCase{"nan", "nan", 0.0f, 100.0f, kCurveLinear, 0.0f},
                    ParseCase{"threshold nan", "nan", -80.0f, 0.0f, kCurveLinear, 0.0f},
                    ParseCase{"infinity", "inf", 0.0f, 100.0f, kCurveLinear, 1.0f}));

TEST(ParseValueText, NullTextReadsAsZero)
{
    // Null is read like text without a number: 0 lies halfway between -24 and 24.
    EXPECT_FLOAT_EQ(parseValueText(nullptr, -24.0f, 24.0f, kCurveLinear, true), 0.5f);
}

}  // namespace
}  // namespace corvel
