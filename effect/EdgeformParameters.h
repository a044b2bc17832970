#pragma once

#include "CommonPluginCode/ParameterDescriptor.h"

#include <cstddef>

namespace edgeform {

/// Parameter indices of the effect, in table order; also the editor's control
/// tags and the order of the stored values in a program.
enum EdgeformParameter {
    kIn = 0,
    kGain,
    kThreshold,
    kDeadBand,
    kRatio,
    kOvershoot,
    kRiseTime,
    kRecovery,
    kOverdrive,
    kEdgeformParameterCount
};

/// Normalised value above which the switch curve reads 1.0 (the In switch).
constexpr float kSwitchThreshold = 0.5f;

/// Scale from the Overdrive parameter's percent (0..100) to the output
/// stage's mix amount (0..1).
constexpr double kOverdriveScale = 0.01;

// clang-format off
/// The effect's parameters, indexed by EdgeformParameter. Defaults are
/// normalised; real values come from the curve with stretching on.
inline constexpr corvel::ParameterDescriptor kEdgeformParameters[kEdgeformParameterCount] = {
    // name        short    display type                   default  min      max      curve                      switch
    {"In",         "In",    corvel::kDisplayInOut,         1.0f,    0.0f,    0.0f,    corvel::kCurveSwitch,      true},
    {"Gain",       "Gain",  corvel::kDisplayDecibels,      0.5f,    -24.0f,  24.0f,   corvel::kCurveLinear,      false},
    {"Threshold",  "Thrsh", corvel::kDisplayDecibels,      0.0f,    -80.0f,  0.0f,    corvel::kCurveLinear,      false},
    {"DeadBand",   "DdBnd", corvel::kDisplayDecibels,      0.0f,    0.0f,    6.0f,    corvel::kCurveLinear,      false},
    {"Ratio",      "Ratio", corvel::kDisplayNumber,        0.5f,    -1.0f,   1.0f,    corvel::kCurveLinear,      false},
    {"Overshoot",  "OvSh",  corvel::kDisplayMilliseconds,  0.5f,    0.1f,    200.0f,  corvel::kCurveLogarithmic, false},
    {"Rise Time",  "Rise",  corvel::kDisplayMilliseconds,  0.0f,    0.1f,    30.0f,   corvel::kCurveLogarithmic, false},
    {"Recovery",   "Recov", corvel::kDisplayMilliseconds,  0.5f,    30.0f,   200.0f,  corvel::kCurveLogarithmic, false},
    {"Overdrive",  "OvDrv", corvel::kDisplayPercent,       0.0f,    0.0f,    100.0f,  corvel::kCurveLinear,      false},
};
// clang-format on

namespace detail {

constexpr std::size_t textLength(const char* text)
{
    std::size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

constexpr bool shortNamesFit()
{
    for (const corvel::ParameterDescriptor& descriptor : kEdgeformParameters) {
        if (textLength(descriptor.shortName) > corvel::kMaxShortNameLength) {
            return false;
        }
    }
    return true;
}

constexpr bool defaultsNormalised()
{
    for (const corvel::ParameterDescriptor& descriptor : kEdgeformParameters) {
        if (!(descriptor.defaultValue >= 0.0f && descriptor.defaultValue <= 1.0f)) {
            return false;
        }
    }
    return true;
}

}  // namespace detail

// Hosts and stored programs rely on the count and on short names fitting
// their 8-byte fields.
static_assert(kEdgeformParameterCount == 9, "programs and chunks store nine values");
static_assert(detail::shortNamesFit(), "a short name is longer than hosts show");
static_assert(detail::defaultsNormalised(), "defaults are normalised values");

}  // namespace edgeform
