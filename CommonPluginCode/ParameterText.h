#pragma once

#include "CommonPluginCode/ParameterDescriptor.h"

#include <cstddef>
#include <cstdint>

namespace corvel {

/// Read-out settings of one editor value display. The defaults are the ones
/// every read-out of this effect uses.
struct ValueTextSettings {
    /// The standard precision; any other value gives one decimal more.
    static constexpr int kStandardPrecision = 0;
    /// A precision setting one decimal finer than the standard one.
    static constexpr int kExtraPrecision = 1;

    bool showUnits = true;               ///< append the unit text (" dB", " ms", ...)
    int precision = kStandardPrecision;  ///< kStandardPrecision or any other value
    bool fine = false;                   ///< narrower zero band, more decimals near zero
    bool stretch = true;                 ///< end stretch when parsing typed text
};

/// Unit label of a display type as hosts show it after the display text
/// ("dB", "mS", "%", ...); "" for unit-less, reserved and unknown types.
/// The returned text is static. Pure. [any thread]
const char* parameterLabel(int32_t displayType);

/// Host display text of a parameter, without its unit label.
///
/// `normalised` is the stored value 0..1 (On/Off and In/Out test it against
/// 0.5); `real` is its real value from toRealValue with stretching on. Writes
/// by the descriptor's display type; reserved (4, 11, 12, 13) and unknown
/// types write nothing, leaving the caller's text as it was. The text is cut
/// to `size` bytes and terminated; a null `text` or a zero `size` writes
/// nothing. Non-finite values format as the C library prints them.
/// [any thread]
void formatHostDisplay(const ParameterDescriptor& descriptor, float normalised, double real, char* text,
                       std::size_t size);

/// Editor read-out text of the real value `x` (with its unit text when
/// settings.showUnits is set).
///
/// `minValue` and `maxValue` are the read-out's real range: the generic rule
/// shows "+" on positive values only for ranges that run from a negative to a
/// positive end. The rule follows `displayType` (dB, ms, s, ratio, Hz, kHz,
/// percent, m, X); every other type uses the generic rule. The text is cut to
/// `size` bytes and terminated; a null `text` or a zero `size` writes nothing.
/// Non-finite values format as the C library prints them. [main thread]
void formatEditorValue(double x, float minValue, float maxValue, int32_t displayType,
                       const ValueTextSettings& settings, char* text, std::size_t size);

/// Normalised value 0..1 of text typed into a read-out.
///
/// Reads the leading decimal number as atof does (leading white space, sign,
/// exponent; text without a leading number, or a null text, reads as 0). When
/// the larger range end is exactly 0, a positive number is negated, so "20"
/// typed for a -80..0 dB range means -20 dB. The number then goes through
/// toNormalisedValue. [main thread]
float parseValueText(const char* text, float minValue, float maxValue, int16_t curve, bool stretch);

}  // namespace corvel
