#pragma once

#include <stdexcept>
#include <string>

namespace edgeform_tool {

/// A failure the user must hear about: bad input, an unusable file or module. The
/// text is one line without the program name; main prints "edgeform: <text>" and
/// exits with a non-zero status.
class ToolError : public std::runtime_error {
public:
    explicit ToolError(const std::string& text) : std::runtime_error(text) {}
};

/// A mistake on the command line itself (unknown option, missing argument); exits
/// with the usage status.
class UsageError : public ToolError {
public:
    explicit UsageError(const std::string& text) : ToolError(text) {}
};

} // namespace edgeform_tool
