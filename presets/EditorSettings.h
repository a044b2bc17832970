#pragma once
// The per-user options of the editor.

#include <cstdint>
#include <string>

/// Options that outlive one use of the plug-in.
struct EditorSettings {
    int32_t overMode = 0;            ///< clip-light hold: 0 until clicked, 1 two seconds, 2 five seconds
    int32_t noLatencyMode = 0;       ///< 0 or 1, handed to the effect
    std::string presetPath;          ///< the preset bar's presets folder
    int32_t showPresetsPath = 1;     ///< 0 or 1: the preset name shows its folder path
    int32_t backwardCompatibilityMode = 0;  ///< 0 or 1, handed to the effect
    int32_t zoom = 0;                       ///< the window's zoom in percent (100, 150, 200, 300); 0 "Auto"
};
