#pragma once
// The factory preset files, compiled into a module: the bytes the preset generator wrote
// for each preset, in table order. The generator writes their definition at build time.

#include <cstddef>
#include <cstdint>

namespace factory_presets {

/// One preset file as <folder>/<name>.kpt holds it.
struct PresetFile {
    const char* folder;    ///< the Load menu's folder, UTF-8
    const char* name;      ///< the program name and the file's base name, UTF-8
    const uint8_t* bytes;  ///< the whole file
    size_t size;
};

/// Every factory preset; kPresetFileCount of them. [any thread]
extern const PresetFile kPresetFiles[];
extern const size_t kPresetFileCount;

}  // namespace factory_presets
