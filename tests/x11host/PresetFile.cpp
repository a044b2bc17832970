#include "PresetFile.h"

#include "CommonPluginCode/SilentEffectHost.h"
#include "effect/CEdgeformEffect.h"

namespace x11host_test {

bool writePresetFile(const std::string& path, const std::vector<ParameterChange>& changes, std::string& error)
{
    // The writer is nobody's instance: its host hears nothing and answers nothing.
    corvel::SilentEffectHost host;
    CEdgeformEffect writer(host);
    writer.open();
    for (const auto& [index, value] : changes) {
        writer.setParameter(index, value);
    }
    char reason[CCorvelEffect::kErrorTextSize] = {};
    const bool saved = writer.savePresetFile(path.c_str(), reason);
    error = reason;
    writer.close();
    return saved;
}

} // namespace x11host_test
