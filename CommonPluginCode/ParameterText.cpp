/*
 * Turns parameter values into text for the host and the editor, and typed text back into a
 * normalised value. The host path formats by the descriptor's display type and leaves the unit to
 * parameterLabel, while the editor path picks one formatter per display type and hands it the unit
 * text where that type has one. For many types the size of the value selects the number of
 * decimals, so the read-out gets coarser as the value grows. Typed text runs the other way: it is
 * read as a number, narrowed to float, given its sign and passed to toNormalisedValue, which
 * undoes the curve. No state is kept here between calls.
 */
#include "CommonPluginCode/ParameterText.h"

#include "CommonPluginCode/ParameterCurves.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace corvel {

namespace {

// The formatters below run only behind the public entries, which refuse a
// missing or empty buffer; snprintf then bounds and terminates every text.

// Host dB texts below this magnitude read "0.0" (the float nearest 0.0005).
constexpr float kHostDecibelZeroBand = 0.0005f;

// Editor zero bands: standard, any other precision, fine (deliberately floats).
constexpr float kEditorZeroBand = 0.01f;
constexpr float kEditorZeroBandExtra = 0.001f;
constexpr float kEditorZeroBandFine = 0.0001f;

// Fine dB read-outs show four decimals inside this band.
constexpr float kEditorFineDecibelBand = 0.1f;

// Normalised value above which On/Off and In/Out read On and In.
constexpr float kHostSwitchPoint = 0.5f;

// "%d" of the integer part of x + 0.5 for the large millisecond values. The
// conversion to int is only done where it is defined; beyond the int range
// (and for inf and NaN) the same digits come from the floating-point formatter.
void writeRoundedInteger(double x, char* text, std::size_t size)
{
    // Adding a half and then dropping the fraction rounds halves up: 1234.5 becomes 1235.0 and
    // prints "1235", while 1234.4 becomes 1234.9 and prints "1234".
    const double rounded = x + 0.5;
    // NaN fails both comparisons, so it takes the else branch together with the infinities and
    // does not reach the cast.
    if (rounded > -2147483648.0 && rounded < 2147483648.0) {
        std::snprintf(text, size, "%d", static_cast<int>(rounded));
    } else {
        // Without trunc the formatter would round a second time: 3000000000.2 has become
        // 3000000000.7 here, which "%.0f" alone prints as 3000000001.
        std::snprintf(text, size, "%.0f", std::trunc(rounded));
    }
}

// atof reads into a double; narrowing a finite double beyond the float range
// is undefined behaviour, so such values become infinities of their sign.
float narrowToFloat(double value)
{
    // Every finite float is exact in double, so the limit can be compared before anything is
    // narrowed.
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (value > kLargest) {
        return std::numeric_limits<float>::infinity();
    }
    if (value < -kLargest) {
        return -std::numeric_limits<float>::infinity();
    }
    // NaN fails both tests above and passes through as a float NaN, which toNormalisedValue turns
    // into 0.
    return static_cast<float>(value);
}

// Half-width of the open interval around zero that the dB and generic formatters print as "0.0".
// The fine setting is tested first, so it decides the band whatever the precision is.
double zeroBand(const ValueTextSettings& settings)
{
    if (settings.fine) {
        return kEditorZeroBandFine;
    }
    return (settings.precision == ValueTextSettings::kStandardPrecision) ? kEditorZeroBand
                                                                         : kEditorZeroBandExtra;
}

// Picks the decimals by magnitude, one more when `extra` is set: 12.34 reads "+12.3 dB" at
// standard precision and "+12.34 dB" with the extra decimal. The band is chosen before the value
// is rounded, so 9.999 still takes the two-decimal format and reads "+10.00 dB".
void formatEditorDecibels(double x, const ValueTextSettings& settings, bool extra, char* text,
                          std::size_t size)
{
    const char* unit = settings.showUnits ? " dB" : "";
    // Only the plus has to be added by hand; the number format prints the minus itself.
    const char* sign = (x > 0.0) ? "+" : "";
    const double z = zeroBand(settings);
    // This test must come first, or a tiny value such as 0.001 would read "+0.00".
    if (-z < x && x < z) {
        std::snprintf(text, size, "0.0%s", unit);
    } else if (x >= 100.0 || x <= -100.0) {
        std::snprintf(text, size, extra ? "%s%2.1f%s" : "%s%2.0f%s", sign, x, unit);
    } else if (x >= 10.0 || x <= -10.0) {
        std::snprintf(text, size, extra ? "%s%2.2f%s" : "%s%2.1f%s", sign, x, unit);
    } else if (settings.fine && -kEditorFineDecibelBand < x && x < kEditorFineDecibelBand) {
        std::snprintf(text, size, "%s%2.4f", sign, x);
    } else {
        std::snprintf(text, size, extra ? "%s%2.3f%s" : "%s%2.2f%s", sign, x, unit);
    }
}

// Bands are tested upwards with x alone, so a negative value would take the first one. From 1000
// up no decimals are shown, even with `extra`.
void formatEditorMilliseconds(double x, const char* unit, bool extra, char* text, std::size_t size)
{
    // Only an exact zero is shortened to "0.0"; 0.001 still reads "0.00" at standard precision.
    if (x == 0.0) {
        std::snprintf(text, size, "0.0%s", unit);
    } else if (x < 10.0) {
        std::snprintf(text, size, extra ? "%2.3f%s" : "%2.2f%s", x, unit);
    } else if (x < 100.0) {
        std::snprintf(text, size, extra ? "%2.2f%s" : "%2.1f%s", x, unit);
    } else if (x < 1000.0) {
        std::snprintf(text, size, extra ? "%2.1f%s" : "%2.0f%s", x, unit);
    } else {
        std::snprintf(text, size, "%2.0f%s", x, unit);
    }
}

// Seconds and kilohertz share one rule: two decimals below 10, one above.
void formatEditorTwoBands(double x, const char* unit, bool extra, char* text, std::size_t size)
{
    // The limit applies to the unrounded value, so 9.996 s reads "10.00 s" while 10 s reads "10.0
    // s".
    if (x < 10.0) {
        std::snprintf(text, size, extra ? "%2.3f%s" : "%2.2f%s", x, unit);
    } else {
        std::snprintf(text, size, extra ? "%2.2f%s" : "%2.1f%s", x, unit);
    }
}

// Takes no unit text: exactly 1 is written out as "1:1", and other ratios print the bare number,
// so 4 reads "4.00".
void formatEditorRatio(double x, bool extra, char* text, std::size_t size)
{
    if (x == 1.0) {
        std::snprintf(text, size, "1:1");
    } else if (x < 10.0) {
        std::snprintf(text, size, extra ? "%2.3f" : "%2.2f", x);
    } else if (x < 100.0) {
        std::snprintf(text, size, extra ? "%2.2f" : "%2.1f", x);
    } else {
        std::snprintf(text, size, extra ? "%2.1f" : "%2.0f", x);
    }
}

// At standard precision 82.5 reads "82.5 Hz", and 440 reads "440 Hz" or, with `extra`, "440.0 Hz".
// From 1000 up both precisions print whole numbers.
void formatEditorHertz(double x, const char* unit, bool extra, char* text, std::size_t size)
{
    if (x < 100.0) {
        std::snprintf(text, size, extra ? "%2.2f%s" : "%2.1f%s", x, unit);
    } else if (x < 1000.0) {
        std::snprintf(text, size, extra ? "%2.1f%s" : "%2.0f%s", x, unit);
    } else {
        std::snprintf(text, size, "%2.0f%s", x, unit);
    }
}

void formatEditorPercent(double x, const char* unit, bool extra, char* text, std::size_t size)
{
    // The two round ends drop their decimals, giving "0 %" and "100 %". The cast is exact because
    // x can only be 0 or 100 here.
    if (x == 0.0 || x == 100.0) {
        // Going through int also turns a negative zero into a plain "0".
        std::snprintf(text, size, "%d%s", static_cast<int>(x), unit);
    } else if (x >= 100.0 || x <= -100.0) {
        // Exactly 100 was handled above, so this covers values beyond it and those from -100 down.
        std::snprintf(text, size, extra ? "%2.1f%s" : "%2.0f%s", x, unit);
    } else {
        std::snprintf(text, size, extra ? "%2.2f%s" : "%2.1f%s", x, unit);
    }
}

void formatEditorOneDecimal(double x, const char* unit, bool extra, char* text, std::size_t size)
{
    std::snprintf(text, size, extra ? "%2.2f%s" : "%2.1f%s", x, unit);
}

void formatEditorGeneric(double x, float minValue, float maxValue, const ValueTextSettings& settings,
                         bool extra, char* text, std::size_t size)
{
    // Only a range that straddles zero marks positive values with "+".
    const bool bipolar = (minValue < 0.0f && maxValue > 0.0f) || (minValue > 0.0f && maxValue < 0.0f);
    const char* sign = (x > 0.0 && bipolar) ? "+" : "";
    const double z = zeroBand(settings);
    const double magnitude = std::fabs(x);
    if (-z < x && x < z) {
        std::snprintf(text, size, "0.0");
    } else if (magnitude >= 100.0) {
        std::snprintf(text, size, extra ? "%s%2.1f" : "%s%2.0f", sign, x);
    } else if (magnitude >= 10.0) {
        // At standard precision 25 on a -50..50 range reads "+25.0"; on a 0..50 range it reads
        // "25.0".
        std::snprintf(text, size, extra ? "%s%2.2f" : "%s%2.1f", sign, x);
    } else if (settings.fine && magnitude < 1.0) {
        // Fine read-outs gain a decimal below 1: 0.5 reads "0.500" here and "0.50" without the
        // fine setting.
        std::snprintf(text, size, extra ? "%s%2.4f" : "%s%2.3f", sign, x);
    } else {
        std::snprintf(text, size, extra ? "%s%2.3f" : "%s%2.2f", sign, x);
    }
}

}  // namespace

// The spelling is the host's own and differs from the editor's unit texts: milliseconds are "mS"
// here and " ms" in formatEditorValue. The default answers an empty string rather than null, so a
// caller can print the result directly.
const char* parameterLabel(int32_t displayType)
{
    switch (displayType) {
    case kDisplayDecibels:
        return "dB";
    case kDisplayHertz:
        return "Hz";
    case kDisplayKilohertz:
        return "kHz";
    case kDisplayMilliseconds:
        return "mS";
    case kDisplaySeconds:
        return "S";
    case kDisplayRatio:
        return ":1";
    case kDisplayPercent:
        return "%";
    case kDisplayMetres:
        return "m";
    case kDisplayMultiplier:
        return "X";
    default:
        return "";
    }
}

void formatHostDisplay(const ParameterDescriptor& descriptor, float normalised, double real, char* text,
                       std::size_t size)
{
    if (text == nullptr || size == 0) {
        return;
    }
    const double x = real;
    switch (descriptor.displayType) {
    case kDisplayNumber:
        std::snprintf(text, size, "%2.2f", x);
        break;
    case kDisplayOnOff:
        // The comparison is strict, so a normalised value of exactly 0.5 reads "Off". The real
        // value plays no part in the switch types.
        std::snprintf(text, size, "%s", (normalised > kHostSwitchPoint) ? "On" : "Off");
        break;
    case kDisplayInOut:
        std::snprintf(text, size, "%s", (normalised > kHostSwitchPoint) ? "In" : "Out");
        break;
    case kDisplayDecibels: {
        const double magnitude = std::fabs(x);
        // Values this small would round to "+0.000" or "-0.000" in the next format, so they are
        // caught first.
        if (magnitude < kHostDecibelZeroBand) {
            std::snprintf(text, size, "0.0");
        } else if (magnitude < 1.0) {
            // The "+" flag prints a sign for either direction: -0.25 reads "-0.250", 3 reads
            // "+3.00" and 12 reads "+12.0".
            std::snprintf(text, size, "%+1.3f", x);
        } else if (magnitude < 10.0) {
            std::snprintf(text, size, "%+2.2f", x);
        } else {
            std::snprintf(text, size, "%+2.1f", x);
        }
        break;
    }
    case kDisplayHertz:
        if (x < 100.0) {
            std::snprintf(text, size, "%2.2f", x);
        } else if (x < 1000.0) {
            std::snprintf(text, size, "%2.1f", x);
        } else {
            std::snprintf(text, size, "%2.0f", x);
        }
        break;
    case kDisplayKilohertz:
    case kDisplayMultiplier:
        std::snprintf(text, size, "%2.2f", x);
        break;
    case kDisplayMilliseconds:
        if (x < 1.0) {
            std::snprintf(text, size, "%2.3f", x);
        } else if (x < 100.0) {
            std::snprintf(text, size, "%2.2f", x);
        } else if (x < 1000.0) {
            std::snprintf(text, size, "%3.1f", x);
        } else {
            // Whole milliseconds from 1000 up, so 1500.5 reads "1501". NaN also ends here, as it
            // fails each comparison above.
            writeRoundedInteger(x, text, size);
        }
        break;
    case kDisplaySeconds:
        // The limit belongs to the finer format: 1 reads "1.000" and 1.5 reads "1.50".
        std::snprintf(text, size, (x <= 1.0) ? "%2.3f" : "%2.2f", x);
        break;
    case kDisplayRatio:
        // Exactly 100 keeps its decimals and reads "100.00"; 150 reads "150".
        std::snprintf(text, size, (x <= 100.0) ? "%2.2f" : "%2.0f", x);
        break;
    case kDisplayPercent:
        std::snprintf(text, size, (x == 0.0) ? "%2.1f" : "%2.2f", x);
        break;
    case kDisplayMetres:
        std::snprintf(text, size, "%2.1f", x);
        break;
    default:
        // Reserved and unknown types have no host text.
        break;
    }
}

void formatEditorValue(double x, float minValue, float maxValue, int32_t displayType,
                       const ValueTextSettings& settings, char* text, std::size_t size)
{
    if (text == nullptr || size == 0) {
        return;
    }
    // Settings hold an int, but the formatters only need to know whether it differs from the
    // standard value, so 1 and 2 give the same text.
    const bool extra = settings.precision != ValueTextSettings::kStandardPrecision;
    const bool units = settings.showUnits;
    switch (displayType) {
    case kDisplayDecibels:
        formatEditorDecibels(x, settings, extra, text, size);
        break;
    case kDisplayMilliseconds:
        // The unit strings carry their own leading space, so with units off no trailing blank is
        // left.
        formatEditorMilliseconds(x, units ? " ms" : "", extra, text, size);
        break;
    case kDisplaySeconds:
        formatEditorTwoBands(x, units ? " s" : "", extra, text, size);
        break;
    case kDisplayRatio:
        formatEditorRatio(x, extra, text, size);
        break;
    case kDisplayHertz:
        formatEditorHertz(x, units ? " Hz" : "", extra, text, size);
        break;
    case kDisplayKilohertz:
        formatEditorTwoBands(x, units ? " kHz" : "", extra, text, size);
        break;
    case kDisplayPercent:
        formatEditorPercent(x, units ? " %" : "", extra, text, size);
        break;
    case kDisplayMetres:
        formatEditorOneDecimal(x, units ? " m" : "", extra, text, size);
        break;
    case kDisplayMultiplier:
        formatEditorOneDecimal(x, units ? " X" : "", extra, text, size);
        break;
    default:
        // On/Off and In/Out also land here and show their real value as a number, since this entry
        // receives no normalised value to test.
        formatEditorGeneric(x, minValue, maxValue, settings, extra, text, size);
        break;
    }
}

float parseValueText(const char* text, float minValue, float maxValue, int16_t curve, bool stretch)
{
    // strtod without an end pointer is atof: the leading number, else 0.
    float x = narrowToFloat((text != nullptr) ? std::strtod(text, nullptr) : 0.0);
    // Taking the larger end makes a mirrored range such as 0..-80 behave like -80..0.
    const float upper = (minValue > maxValue) ? minValue : maxValue;
    // A range that tops out at 0 (a threshold) takes typed magnitudes as cuts.
    if (upper == 0.0f && x > 0.0f) {
        // On a -80..0 range a typed "20" becomes -20, while "-20" fails the test above and keeps
        // its sign.
        x = -x;
    }
    // An out-of-range number needs no check here: toNormalisedValue keeps its result within 0..1.
    return toNormalisedValue(x, minValue, maxValue, curve, stretch);
}

}  // namespace corvel
