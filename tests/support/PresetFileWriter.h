#pragma once
// Preset files written by an effect of the test's own, as a user's Save would write them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CommonPluginCode/SilentEffectHost.h"
#include "effect/CEdgeformEffect.h"

namespace testing_host {

/// Parameter index and normalised value.
using ParameterChange = std::pair<int32_t, float>;

/// Writes the default setting with `changes` applied as a preset file at `path` (its folder
/// must exist). Answers false with the effect's reason in `error`. The writer is nobody's
/// instance: its host hears nothing and answers nothing.
inline bool writePresetFile(const std::string& path, const std::vector<ParameterChange>& changes, std::string& error)
{
    corvel::SilentEffectHost host;
    CEdgeformEffect writer(host);
    writer.open();
    for (const auto& [index, value] : changes)
        writer.setParameterAutomated(index, value);
    char reason[CCorvelEffect::kErrorTextSize] = {};
    const bool saved = writer.savePresetFile(path.c_str(), reason);
    error = reason;
    writer.close();
    return saved;
}

}  // namespace testing_host
