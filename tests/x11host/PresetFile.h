#pragma once
// Preset files written by an effect in this process, for the module's preset bar to find.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace x11host_test {

/// Parameter index and normalised value.
using ParameterChange = std::pair<int32_t, float>;

/// Writes the default setting with `changes` applied as a preset file at `path` (its
/// folder must exist). Answers false with the effect's reason in `error`. [test thread]
bool writePresetFile(const std::string& path, const std::vector<ParameterChange>& changes, std::string& error);

} // namespace x11host_test
