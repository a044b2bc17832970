#pragma once
// Port values in the parameters' own units (dB, ms, %, the signed ratio, the In switch as
// 0 or 1), through the curves the effect's read-outs use, with the end stretch on.

#include "CommonPluginCode/ParameterDescriptor.h"

namespace formats::lv2 {

/// The port value of the normalised `value` (0..1): the real value the read-outs show.
/// Where several floats read back as `value` (toNormalisedValue below), the one nearest the
/// real value; so a value that crosses a port and back arrives unchanged. A switch gives
/// 1 or 0. [any thread; no allocation]
float portValue(const corvel::ParameterDescriptor& descriptor, float value);

/// The normalised value 0..1 of a port value: values beyond the ends take the end, an
/// infinite one too; a switch reads above 0.5 as on. False for NaN, which sets nothing.
/// [any thread; no allocation]
bool normalisedValue(const corvel::ParameterDescriptor& descriptor, float port, float& value);

/// The port's ends and default, in its units.
float portMinimum(const corvel::ParameterDescriptor& descriptor);
float portMaximum(const corvel::ParameterDescriptor& descriptor);
float portDefault(const corvel::ParameterDescriptor& descriptor);

} // namespace formats::lv2
