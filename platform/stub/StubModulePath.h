#pragma once
// Test control of the stub platform backend's module path.

#include <string>

namespace platform {

/// Sets what modulePath() answers from now on; empty (the start state) means "unknown".
/// [any thread]
void stubSetModulePath(std::string path);

} // namespace platform
