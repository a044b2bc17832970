#pragma once

#include <string>

#include "tools/edgeform/EffectInstance.h"

namespace edgeform_tool {

/// Loads a preset file (".kpt": exactly one program chunk) into the instance's current
/// program through the module's chunk interface. Throws ToolError when the file is
/// missing or unreadable, was made by a newer version of the plug-in than the module
/// (the module would stop to ask a person), or the module refuses it.
void loadPresetFile(EffectInstance& instance, const std::string& path);

/// Switches the module's dither on. The switch lives only in the saved state's dither
/// record, so the current program chunk is fetched, its record rewritten and the chunk
/// handed back; name and values stay as they were. Throws ToolError when the module
/// does not take it.
void enableDither(EffectInstance& instance);

/// True when the instance's current program chunk has dither switched on.
bool ditherEnabled(const EffectInstance& instance);

} // namespace edgeform_tool
