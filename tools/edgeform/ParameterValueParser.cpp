/*
 * Turns the text of a setting into a parameter value in stages: splitAssignment separates name and
 * value, then parseParameterValue checks the value against the descriptor and converts it.
 * Switches take words and leave early; other values must pass as a number, then by unit, then by
 * range, before the conversion runs. Each refusal throws a ToolError that quotes the text.
 */
#include "tools/edgeform/ParameterValueParser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "CommonPluginCode/ParameterText.h"
#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {
namespace {

std::string trimmed(const std::string& text)
{
    // The character class functions are undefined for negative values, so a char with its high bit
    // set has to arrive as unsigned char.
    const auto notSpace = [](unsigned char c) { return std::isspace(c) == 0; };
    const auto begin = std::find_if(text.begin(), text.end(), notSpace);
    const auto end = std::find_if(text.rbegin(), text.rend(), notSpace).base();
    // For text that is all blanks, begin lands at the end of the string and end at its start, so
    // the order is tested before a string is built from them.
    return begin < end ? std::string(begin, end) : std::string();
}

std::string lowered(const std::string& text)
{
    std::string result = text;
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

float parseSwitch(const corvel::ParameterDescriptor& descriptor, const std::string& valueText)
{
    const bool onOff = descriptor.displayType == corvel::kDisplayOnOff;
    const char* onWord = onOff ? "on" : "in";
    const char* offWord = onOff ? "off" : "out";
    const std::string word = lowered(valueText);
    // The switch curve reads 1 above its threshold; the ends are the unambiguous values.
    if (word == onWord)
        return 1.0f;
    if (word == offWord)
        return 0.0f;
    throw ToolError(std::string(descriptor.name) + " takes " + (onOff ? "On or Off" : "In or Out") + ", not \"" +
                    valueText + "\"");
}

std::string formatReal(const corvel::ParameterDescriptor& descriptor, double x)
{
    char text[64];
    corvel::formatEditorValue(x, descriptor.minValue, descriptor.maxValue, descriptor.displayType,
                              corvel::ValueTextSettings{}, text, sizeof(text));
    return text;
}

} // namespace

ParameterAssignment splitAssignment(const std::string& setting)
{
    // Splits at the first '=', so any later one stays in the value.
    const std::size_t equals = setting.find('=');
    if (equals == std::string::npos)
        throw ToolError("--set \"" + setting + "\": expected NAME=VALUE");
    ParameterAssignment assignment{trimmed(setting.substr(0, equals)), trimmed(setting.substr(equals + 1))};
    if (assignment.name.empty())
        throw ToolError("--set \"" + setting + "\": no parameter name before '='");
    if (assignment.valueText.empty())
        throw ToolError("--set \"" + setting + "\": no value after '='");
    return assignment;
}

bool sameParameterName(const std::string& a, const std::string& b)
{
    return lowered(trimmed(a)) == lowered(trimmed(b));
}

float parseParameterValue(const corvel::ParameterDescriptor& descriptor, const std::string& valueText)
{
    const std::string text = trimmed(valueText);
    if (descriptor.isSwitch)
        return parseSwitch(descriptor, text);

    const char* begin = text.c_str();
    char* end = nullptr;
    double x = std::strtod(begin, &end);
    // end == begin means no number was read. strtod also accepts "inf" and "nan" and overflows to
    // infinity, which the second test refuses.
    if (end == begin || !std::isfinite(x))
        throw ToolError(std::string(descriptor.name) + " value \"" + text + "\" is not a number");

    // Whatever follows the number is the unit: "-6 dB" leaves " dB", trimmed to "dB". A missing
    // unit is accepted.
    const std::string unit = trimmed(end);
    const std::string label = corvel::parameterLabel(descriptor.displayType);
    if (!unit.empty() && lowered(unit) != lowered(label)) {
        throw ToolError(std::string(descriptor.name) + " value \"" + text + "\" has unit \"" + unit + "\"; " +
                        (label.empty() ? std::string("it takes a plain number") : "its unit is " + label));
    }

    // The read-out rule: a range that tops out at 0 takes a typed magnitude as a cut.
    const double lo = std::min(descriptor.minValue, descriptor.maxValue);
    // The descriptor may run from high to low, so the ends are sorted for the check, while
    // describeRange keeps their own order.
    const double hi = std::max(descriptor.minValue, descriptor.maxValue);
    // In a range of -60 to 0, a typed 12 is checked as -12.
    if (hi == 0.0 && x > 0.0)
        x = -x;
    // Typed text is decimal, the range ends are floats: allow their rounding.
    const double slack = (hi - lo) * 1e-6;
    // A range 100 wide allows 0.0001 beyond either end.
    if (x < lo - slack || x > hi + slack)
        throw ToolError(std::string(descriptor.name) + " value \"" + text + "\" is outside " +
                        describeRange(descriptor));

    // The conversion reads the text again; x served only the checks above.
    return corvel::parseValueText(text.c_str(), descriptor.minValue, descriptor.maxValue, descriptor.curve, true);
}

std::string describeRange(const corvel::ParameterDescriptor& descriptor)
{
    if (descriptor.isSwitch)
        return descriptor.displayType == corvel::kDisplayOnOff ? "On / Off" : "In / Out";
    return formatReal(descriptor, descriptor.minValue) + " to " + formatReal(descriptor, descriptor.maxValue);
}

} // namespace edgeform_tool
