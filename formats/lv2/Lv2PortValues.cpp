#include "formats/lv2/Lv2PortValues.h"

#include <cmath>

#include "CommonPluginCode/ParameterCurves.h"

namespace formats::lv2 {
namespace {

/// Every parameter's real value is read with the end stretch on (the read-outs' rule).
constexpr bool kStretch = true;
/// A switch is on above this normalised value, and a toggled port above this port value.
constexpr float kSwitchThreshold = 0.5f;
/// How many neighbouring floats are tried for one that reads back exactly.
constexpr int kSearchSteps = 256;

float readBack(const corvel::ParameterDescriptor& d, float port)
{
    return corvel::toNormalisedValue(port, d.minValue, d.maxValue, d.curve, kStretch);
}

} // namespace

float portValue(const corvel::ParameterDescriptor& d, float value)
{
    if (d.isSwitch)
        return value > kSwitchThreshold ? 1.0f : 0.0f;
    const double real = corvel::toRealValue(value, d.minValue, d.maxValue, d.curve, kStretch, kSwitchThreshold);
    const float nearest = static_cast<float>(real);
    const float back = readBack(d, nearest);
    if (back == value || std::isnan(real))
        return nearest;
    // The curve rises with the port value: walk towards the value until it is passed.
    const float lo = portMinimum(d);
    const float hi = portMaximum(d);
    const bool upwards = back < value;
    float candidate = nearest;
    for (int step = 0; step < kSearchSteps; ++step) {
        candidate = std::nextafter(candidate, upwards ? hi : lo);
        const float got = readBack(d, candidate);
        if (got == value)
            return candidate;
        if (upwards ? got > value : got < value)
            break;
        if (candidate == lo || candidate == hi)
            break;
    }
    return nearest;
}

bool normalisedValue(const corvel::ParameterDescriptor& d, float port, float& value)
{
    if (std::isnan(port))
        return false;
    if (d.isSwitch) {
        value = port > kSwitchThreshold ? 1.0f : 0.0f;
        return true;
    }
    value = readBack(d, port);
    return true;
}

float portMinimum(const corvel::ParameterDescriptor& d)
{
    return d.isSwitch ? 0.0f : std::fmin(d.minValue, d.maxValue);
}

float portMaximum(const corvel::ParameterDescriptor& d)
{
    return d.isSwitch ? 1.0f : std::fmax(d.minValue, d.maxValue);
}

float portDefault(const corvel::ParameterDescriptor& d)
{
    return portValue(d, d.defaultValue);
}

} // namespace formats::lv2
