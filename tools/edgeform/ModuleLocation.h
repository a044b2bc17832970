#pragma once

#include <string>

namespace edgeform_tool {

/// The plug-in module to load when no --module is given: the module built beside this
/// tool (its path is compiled in) when it exists, else the installed one in the VST
/// folder ($VST_DIR, or ~/.vst), else the built path, so that the error names it.
std::string defaultModulePath();

} // namespace edgeform_tool
