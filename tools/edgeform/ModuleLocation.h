#pragma once

#include <string>
#include <vector>

namespace edgeform_tool {

/// Where a system-wide install (the .deb) puts the module.
constexpr const char* kSystemModulePath = "/usr/lib/vst/Edgeform.so";

/// The modules to try when no --module is given, in order: the module built beside this
/// tool (its path is compiled in), the user's installed one in the VST folder ($VST_DIR,
/// or ~/.vst), the system's (/usr/lib/vst). Reads the environment only.
std::vector<std::string> moduleCandidates();

/// The first of `candidates` that is a regular file, else the first candidate (so that
/// the error names the built path); empty for an empty list.
std::string firstExistingModule(const std::vector<std::string>& candidates);

/// firstExistingModule(moduleCandidates()).
std::string defaultModulePath();

} // namespace edgeform_tool
