#pragma once
// A position in the presets tree.

#include <array>
#include <cstdint>

#include "presets/CPresetFolder.h"

/// A selection: the level of the folder that holds the selected entry, and the entry index
/// at each level from the top folder down. Nothing selected is depth 0 with index -1; a
/// depth of -1 marks a menu choice that did not resolve.
struct PresetSelection {
    int32_t depth = 0;
    std::array<int32_t, CPresetFolder::kMaxLevel + 1> path{};

    PresetSelection() { path.fill(0), path[0] = -1; }
    bool isNone() const { return depth < 0 || (depth == 0 && path[0] < 0); }
    static PresetSelection none() { return PresetSelection(); }
};
