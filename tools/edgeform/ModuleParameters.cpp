/*
 * Links text settings to a loaded module through a shared parameter index: names and display texts
 * come from the instance, ranges and units from the compiled-in table. That index means the same
 * on both sides only once checkParameterTable has passed, so it belongs before applySettings.
 */
#include "tools/edgeform/ModuleParameters.h"

#include "effect/EdgeformParameters.h"
#include "tools/edgeform/ParameterValueParser.h"
#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {

void checkParameterTable(const EffectInstance& instance)
{
    // The count is compared first, so the loop below asks the module only for indices it reports.
    if (instance.parameterCount() != edgeform::kEdgeformParameterCount)
        throw ToolError("the plug-in module reports " + std::to_string(instance.parameterCount()) +
                        " parameters, not the " + std::to_string(edgeform::kEdgeformParameterCount) +
                        " this tool knows; is it an Edgeform module?");
    for (int i = 0; i < edgeform::kEdgeformParameterCount; ++i) {
        const std::string reported = instance.parameterName(i);
        if (reported != edgeform::kEdgeformParameters[i].name)
            throw ToolError("the plug-in module calls parameter " + std::to_string(i) + " \"" + reported +
                            "\", not \"" + edgeform::kEdgeformParameters[i].name + "\"");
    }
}

int findParameter(const EffectInstance& instance, const std::string& name)
{
    // Collects the names passed over, so that a failed search can list them all.
    std::string known;
    for (int i = 0; i < instance.parameterCount(); ++i) {
        const std::string reported = instance.parameterName(i);
        if (sameParameterName(reported, name))
            return i;
        known += (i == 0 ? "" : ", ") + reported;
    }
    throw ToolError("unknown parameter \"" + name + "\" (the parameters are " + known + ")");
}

const corvel::ParameterDescriptor& parameterDescriptor(int index)
{
    // The index is not checked here; one from findParameter fits the table once the counts are
    // known to agree.
    return edgeform::kEdgeformParameters[index];
}

void applySettings(EffectInstance& instance, const std::vector<std::string>& settings)
{
    for (const std::string& setting : settings) {
        const ParameterAssignment assignment = splitAssignment(setting);
        const int index = findParameter(instance, assignment.name);
        // Parsing comes before the call, so a bad value throws with this parameter untouched. A
        // name given twice is sent twice, in order.
        instance.setParameter(index, parseParameterValue(parameterDescriptor(index), assignment.valueText));
    }
}

std::vector<ReportedParameter> reportParameters(const EffectInstance& instance)
{
    std::vector<ReportedParameter> parameters;
    for (int i = 0; i < instance.parameterCount(); ++i)
        parameters.push_back({instance.parameterName(i), instance.parameterDisplay(i)});
    return parameters;
}

} // namespace edgeform_tool
