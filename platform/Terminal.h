#pragma once
// Whether a standard stream is shown to a person, for progress displays.

namespace platform {

/// The standard streams of the process.
enum class StandardStream { Output, Error };

/// True when `stream` is connected to a terminal (not a file, pipe or null device).
/// No allocation. [any thread]
bool isTerminal(StandardStream stream);

} // namespace platform
