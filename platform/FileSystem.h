#pragma once
// File operations whose behaviour differs between systems.

namespace platform {

/// Moves the file `from` to the name `to` in one step, replacing a file already called
/// `to`: readers see either the old file or the new one, never a missing or partial
/// file. Both names are in the system's narrow encoding and on the same volume.
/// Answers false, with both files left as they were, when either name is null or empty
/// or the move fails (missing source, `to` is a folder, no permission). [main thread]
bool replaceFile(const char* from, const char* to);

} // namespace platform
