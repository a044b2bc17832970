#pragma once

#include <cstddef>
#include <cstdint>

namespace corvel {

/// Display type of a parameter: selects its unit label and the rules that turn
/// its real value into host and editor text. Codes are stored in descriptor
/// tables and must keep their values.
enum DisplayType : int32_t {
    kDisplayNumber = 0,        ///< plain number, no unit
    kDisplayOnOff = 1,         ///< "On" / "Off" from the normalised value
    kDisplayInOut = 2,         ///< "In" / "Out" from the normalised value
    kDisplayDecibels = 3,      ///< "dB"
    kDisplayReserved4 = 4,     ///< reserved: no label, no host text
    kDisplayHertz = 5,         ///< "Hz"
    kDisplayKilohertz = 6,     ///< "kHz"
    kDisplayMilliseconds = 7,  ///< "mS"
    kDisplaySeconds = 8,       ///< "S"
    kDisplayRatio = 9,         ///< ":1"
    kDisplayPercent = 10,      ///< "%"
    kDisplayReserved11 = 11,   ///< reserved: no label, no host text
    kDisplayReserved12 = 12,   ///< reserved: no label, no host text
    kDisplayReserved13 = 13,   ///< reserved: no label, no host text
    kDisplayMetres = 14,       ///< "m"
    kDisplayMultiplier = 15,   ///< "X"
};

/// Curve that maps a normalised value 0..1 onto a parameter's real range.
/// Codes are stored in descriptor tables and must keep their values; any
/// code not listed behaves as kCurveSwitch.
enum Curve : int16_t {
    kCurveCentreSquare = 0,   ///< square law away from the middle of the range
    kCurveLogarithmic = 1,    ///< lo * (hi / lo)^v, optionally end-stretched
    kCurveLinear = 2,         ///< lo + v * (hi - lo)
    kCurveSwitch = 3,         ///< 1.0 above the switch threshold, else 0.0
    kCurveQuadraticEase = 4,  ///< fast start, easing into the top of the range
    kCurveReciprocal = 5,     ///< 1 / (1 - v), clamped to the range
};

/// Longest short name a descriptor may carry, in characters (hosts show it in
/// narrow slots).
constexpr std::size_t kMaxShortNameLength = 7;

/// Static description of one parameter of an effect. Tables of descriptors are
/// constexpr, read-only data; the table index is the parameter index.
struct ParameterDescriptor {
    const char* name;       ///< full name, e.g. "Rise Time"
    const char* shortName;  ///< at most kMaxShortNameLength characters, e.g. "Rise"
    int32_t displayType;    ///< a DisplayType code
    float defaultValue;     ///< default as a normalised value 0..1
    float minValue;         ///< real value at normalised 0
    float maxValue;         ///< real value at normalised 1
    int16_t curve;          ///< a Curve code
    bool isSwitch;          ///< on/off parameter, reported to the host as a switch
    /// Identifier of the parameter in plug-in formats that name parameters by number
    /// (never 0, never 0xFFFFFFFF). It never changes once released: hosts store it in
    /// projects and automation.
    uint32_t stableId = 0;
    /// Identifier of the parameter in formats that name it by text: a C identifier,
    /// unique in its table, and, like stableId, fixed once released.
    const char* symbol = "";
};

}  // namespace corvel
