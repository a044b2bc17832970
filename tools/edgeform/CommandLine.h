#pragma once

#include <string>
#include <vector>

#include "tools/edgeform/ToolOptions.h"

namespace edgeform_tool {

/// Parses the arguments after the program name:
///   process IN OUT [options] | process IN... --out-dir DIR [options]
///   | demo [DIR] [options] | --list-params [--module PATH] | --help | --version.
/// Options may come before or after the positional arguments; "--opt value" and
/// "--opt=value" are both accepted. Throws UsageError naming the offending argument
/// for an unknown command or option, a missing or surplus argument, or a value that is
/// not one of an option's choices. Pure.
ToolOptions parseCommandLine(const std::vector<std::string>& arguments);

/// The help text printed by --help and after a usage error's message. Static.
const char* usageText();

} // namespace edgeform_tool
