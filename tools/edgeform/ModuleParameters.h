#pragma once

#include <string>
#include <vector>

#include "CommonPluginCode/ParameterDescriptor.h"
#include "tools/edgeform/EffectInstance.h"
#include "tools/edgeform/ProcessReport.h"

namespace edgeform_tool {

/// Checks that the module reports the parameters of the effect's table, by count and
/// by name in table order: the tool reads real values through the table. Throws
/// ToolError naming the first difference.
void checkParameterTable(const EffectInstance& instance);

/// The table index of the parameter the module calls `name` (any letter case). Throws
/// ToolError listing the known names when there is none.
int findParameter(const EffectInstance& instance, const std::string& name);

/// The table entry of parameter `index` (0..8).
const corvel::ParameterDescriptor& parameterDescriptor(int index);

/// Applies "--set" texts in order: each is split, its name looked up and its value
/// parsed in the parameter's units, then sent through setParameter. Throws ToolError
/// at the first bad one; the instance may then hold the earlier ones.
void applySettings(EffectInstance& instance, const std::vector<std::string>& settings);

/// Every parameter's name and display text as the module shows them now.
std::vector<ReportedParameter> reportParameters(const EffectInstance& instance);

} // namespace edgeform_tool
