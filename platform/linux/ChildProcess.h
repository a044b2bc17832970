#pragma once
// Running a helper program from inside a host process and waiting for it.

#include <string>
#include <vector>

namespace platform {

/// How a child program ended.
struct ChildProcessResult {
    enum class Outcome {
        NotStarted, ///< the program could not be started; `code` is the errno value
        Exited,     ///< it exited; `code` is its exit status 0..255
        Signalled,  ///< a signal ended it; `code` is the signal number
        Lost        ///< it ran, but its status could not be collected (SIGCHLD ignored)
    };
    Outcome outcome = Outcome::NotStarted;
    int code = 0;
};

/// Starts `program` (an absolute file name, not searched on PATH) with `arguments` as
/// argv[1..] and blocks until it ends. Each argument reaches the program as one argv
/// entry, byte for byte; no shell is involved. The child is spawned without forking the
/// host (posix_spawn), with the host's environment minus LD_LIBRARY_PATH, LD_PRELOAD and
/// LD_AUDIT (a host's private library folders break system programs), default signal
/// dispositions, an empty signal mask, and only standard input, output and error open.
/// Allocates; may throw std::bad_alloc. [main thread]
ChildProcessResult runChildProcess(const std::string& program, const std::vector<std::string>& arguments);

} // namespace platform
