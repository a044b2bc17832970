#pragma once
// Running a helper program from inside a host process: waiting for it, or beside the
// host with its standard output read as it comes.

#include <memory>
#include <string>
#include <sys/types.h>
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

/// The absolute file name of the executable `program` (a bare name such as "zenity")
/// from the absolute entries of PATH (relative and empty entries are skipped: they would
/// run whatever the host's current directory holds), else from /usr/bin; empty when
/// there is none. Allocates; may throw std::bad_alloc. [any thread]
std::string findProgram(const std::string& program);

/// A child program running beside the host, started by startChildProcess. Its standard
/// output is a pipe read without blocking; its standard input is /dev/null; standard
/// error is the host's. Destroying a child that has not been collected ends it: SIGTERM,
/// a bounded wait (at most kEndWaitMs) for it to go, then SIGKILL, and it is reaped, so
/// it never outlives this object as a zombie. [main thread]
class RunningChild {
public:
    /// How long the destructor waits for a child to obey SIGTERM before killing it.
    static constexpr int kEndWaitMs = 200;

    RunningChild(pid_t pid, int processDescriptor, int outputDescriptor);
    ~RunningChild();
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    /// Appends what the child has written to its standard output since the last call
    /// to `output`, without blocking. False when more than `limit` bytes would be held in
    /// total (the rest is dropped).
    bool readOutput(std::string& output, size_t limit);

    /// Without blocking: false while the child runs; true once it ended, with `result`
    /// saying how (Lost when the host reaps children itself). Output written before the
    /// end stays readable.
    bool collectExit(ChildProcessResult& result);

    pid_t pid() const { return pid_; }

private:
    void end();

    pid_t pid_;
    int processDescriptor_; // a pidfd: signals reach this child even after its id is reused
    int outputDescriptor_;
    bool collected_ = false;
    ChildProcessResult result_;
};

/// Starts `program` as runChildProcess does (absolute name, one argv entry per
/// argument, the environment without the loader variables, default signals, no other
/// descriptors) but returns at once. Null, with the errno value in `error`, when it
/// cannot be started. Allocates; may throw std::bad_alloc. [main thread]
std::unique_ptr<RunningChild> startChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                                                int& error);

} // namespace platform
