#pragma once
// New files that appear under their name only once they are complete.

#include <cstddef>
#include <string>

namespace platform {

/// A file being written for the name `target`. Until publish() the content has no name
/// of its own where the system allows it (an unnamed file in the target's folder), so
/// no signal, not even SIGKILL, leaves a partial file behind, and the target's name may
/// use the file system's whole length. Where the file system has no unnamed files, the
/// content goes to a short hidden name in the same folder that is removed on
/// destruction and on SIGINT, SIGTERM and SIGHUP. Not thread-safe itself; separate
/// objects may be used on separate threads.
class PendingFile {
public:
    /// Opens the file for writing. On failure ok() is false and errorText() says why.
    explicit PendingFile(const std::string& target);
    /// Removes the content unless it was published.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool ok() const { return descriptor_ >= 0; }
    /// The open file descriptor to write the content through (owned by this object), or
    /// -1 when opening failed.
    int descriptor() const { return descriptor_; }
    const std::string& errorText() const { return error_; }

    /// Appends `count` bytes; false, with errorText() set, unless all were written.
    bool write(const void* data, size_t count);

    /// Gives the complete content the target name, replacing a file of that name in one
    /// step (readers see the old file or the new one). False, with errorText() set and
    /// the target untouched, on failure. Call at most once.
    bool publish();

private:
    std::string target_;
    std::string folder_;
    std::string temporary_; // the named fallback, empty for an unnamed file
    std::string error_;
    int descriptor_ = -1;
    int slot_ = -1; // the temporary's entry in the signal-time removal table
    bool published_ = false;
};

} // namespace platform
