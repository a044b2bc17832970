#pragma once

#include <cstdint>

#include "formats/vst2/AEffect.h"

namespace edgeform_tool {

/// The tool's answers to an effect's host requests: VST version 2.4, the tool's name
/// and vendor, every pin connected (the module caps the count at its own channels),
/// automation and edit brackets acknowledged, everything else 0. Never throws.
/// [any thread]
intptr_t hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) noexcept;

} // namespace edgeform_tool
