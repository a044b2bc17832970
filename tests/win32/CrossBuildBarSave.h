#pragma once
// The preset bar's "Save as new preset..." in the editor window on the stub backend, the
// way a user saves a preset: the same bytes must come out of the Linux and the Windows
// build.

#include <filesystem>
#include <string>

class CEdgeformEffect;

namespace cross_build {

/// The file name of the preset saved through the bar, in each build's results.
constexpr const char* kBarPresetFile = "Saved In The Bar.kpt";

/// Gives the open effect its editor, opens the window on the stub backend with the
/// user's folders below `scratch`, saves the current program through the bar's Save
/// menu to `path` (the save dialog answering it) and closes the window. False, with the
/// reason in `failure`, when any step does not happen.
bool savePresetThroughBar(CEdgeformEffect& effect, const std::filesystem::path& scratch,
                          const std::filesystem::path& path, std::string& failure);

} // namespace cross_build
