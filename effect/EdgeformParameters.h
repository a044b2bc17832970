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
/// normalised; real values come from the curve with stretching on. The ids and
/// symbols name the parameters in host projects of every format: they never change.
inline constexpr corvel::ParameterDescriptor kEdgeformParameters[kEdgeformParameterCount] = {
    // name        short    display type                   default  min      max      curve                      switch id symbol
    {"In",         "In",    corvel::kDisplayInOut,         1.0f,    0.0f,    0.0f,    corvel::kCurveSwitch,      true,  1, "in"        },
    {"Gain",       "Gain",  corvel::kDisplayDecibels,      0.5f,    -24.0f,  24.0f,   corvel::kCurveLinear,      false, 2, "gain"      },
    {"Threshold",  "Thrsh", corvel::kDisplayDecibels,      0.0f,    -80.0f,  0.0f,    corvel::kCurveLinear,      false, 3, "threshold" },
    {"DeadBand",   "DdBnd", corvel::kDisplayDecibels,      0.0f,    0.0f,    6.0f,    corvel::kCurveLinear,      false, 4, "deadband"  },
    {"Ratio",      "Ratio", corvel::kDisplayNumber,        0.5f,    -1.0f,   1.0f,    corvel::kCurveLinear,      false, 5, "ratio"     },
    {"Overshoot",  "OvSh",  corvel::kDisplayMilliseconds,  0.5f,    0.1f,    200.0f,  corvel::kCurveLogarithmic, false, 6, "overshoot" },
    {"Rise Time",  "Rise",  corvel::kDisplayMilliseconds,  0.0f,    0.1f,    30.0f,   corvel::kCurveLogarithmic, false, 7, "rise_time" },
    {"Recovery",   "Recov", corvel::kDisplayMilliseconds,  0.5f,    30.0f,   200.0f,  corvel::kCurveLogarithmic, false, 8, "recovery"  },
    {"Overdrive",  "OvDrv", corvel::kDisplayPercent,       0.0f,    0.0f,    100.0f,  corvel::kCurveLinear,      false, 9, "overdrive" },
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

constexpr bool textEqual(const char* a, const char* b)
{
    std::size_t i = 0;
    while (a[i] != '\0' && a[i] == b[i]) {
        ++i;
    }
    return a[i] == b[i];
}

constexpr bool isSymbol(const char* text)
{
    if (text[0] == '\0' || (text[0] >= '0' && text[0] <= '9')) {
        return false;
    }
    for (std::size_t i = 0; text[i] != '\0'; ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') {
            return false;
        }
    }
    return true;
}

constexpr bool identifiersUsable()
{
    for (std::size_t i = 0; i < kEdgeformParameterCount; ++i) {
        const corvel::ParameterDescriptor& a = kEdgeformParameters[i];
        if (a.stableId == 0u || a.stableId == 0xFFFFFFFFu || !isSymbol(a.symbol)) {
            return false;
        }
        for (std::size_t j = i + 1; j < kEdgeformParameterCount; ++j) {
            const corvel::ParameterDescriptor& b = kEdgeformParameters[j];
            if (a.stableId == b.stableId || textEqual(a.symbol, b.symbol)) {
                return false;
            }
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
static_assert(detail::identifiersUsable(), "every parameter needs its own id and symbol");
// Host projects store these; a change here breaks every saved session.
static_assert(kEdgeformParameters[kIn].stableId == 1 && kEdgeformParameters[kOverdrive].stableId == 9,
              "parameter ids are fixed once released");

}  // namespace edgeform
