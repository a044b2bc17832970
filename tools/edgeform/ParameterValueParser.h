#pragma once

#include <string>

#include "CommonPluginCode/ParameterDescriptor.h"

namespace edgeform_tool {

/// One "--set" argument split at its first '=': the parameter's name and the value
/// text, both without surrounding white space.
struct ParameterAssignment {
    std::string name;
    std::string valueText;
};

/// Splits "Name=Value". Throws ToolError when there is no '=', or the name or the value
/// is empty. Pure.
ParameterAssignment splitAssignment(const std::string& setting);

/// True when two parameter names are the same apart from letter case and surrounding
/// white space ("rise time" names "Rise Time"). Pure.
bool sameParameterName(const std::string& a, const std::string& b);

/// The normalised value (0..1) that the text `valueText` gives the parameter described
/// by `descriptor`.
///
/// A switch takes its display words: "In" / "Out" (or "On" / "Off"), any letter case.
/// Every other parameter takes a decimal number, optionally followed by its unit as
/// hosts show it ("dB", "ms", "%", any letter case, with or without a space), and is
/// read by the editor's read-out rules (corvel::parseValueText with the end stretch),
/// so a positive number typed for a range that tops out at 0 dB means a cut. Throws
/// ToolError naming the problem when the text is not a number, carries another unit,
/// or lies outside the parameter's range. Pure.
float parseParameterValue(const corvel::ParameterDescriptor& descriptor, const std::string& valueText);

/// The parameter's range in its units, as the editor writes the ends: "-80 dB to 0 dB";
/// "In / Out" for a switch. Pure.
std::string describeRange(const corvel::ParameterDescriptor& descriptor);

} // namespace edgeform_tool
