#include "platform/linux/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
// Debian's arm64 cross C library (libc6-dev-arm64-cross 2.36-8cross1) declares these
// functions without C linkage for C++; the system's own headers have it already.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr const char* kStrippedVariables[] = {"LD_LIBRARY_PATH", "LD_PRELOAD", "LD_AUDIT"};
// Searched after PATH: where the desktop's dialog programs are installed.
constexpr const char* kFallbackProgramFolder = "/usr/bin";

bool isStripped(const char* entry) {
    for (const char* name : kStrippedVariables) {
        const size_t length = std::strlen(name);
        if (std::strncmp(entry, name, length) == 0 && entry[length] == '=') {
            return true;
        }
    }
    return false;
}

// Pointers into the process's own environment block: valid until the environment is
// next modified, which nothing does while the main thread is blocked here.
std::vector<char*> childEnvironment() {
    std::vector<char*> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (!isStripped(*entry)) {
            entries.push_back(*entry);
        }
    }
    entries.push_back(nullptr);
    return entries;
}

// Owns the spawn attribute objects so that every return path releases them.
class SpawnSettings {
public:
    /// With `outputDescriptor` >= 0 the child's standard output is that descriptor and
    /// its standard input /dev/null; otherwise it shares the host's three.
    explicit SpawnSettings(int outputDescriptor = -1) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
        if (outputDescriptor >= 0) {
            posix_spawn_file_actions_adddup2(&actions_, outputDescriptor, STDOUT_FILENO);
            posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        }
        // The host's descriptors (audio devices, sockets, pipes) stay with the host.
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
        // A host may block or ignore signals for its own threads; the dialog should not
        // inherit that.
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes_, &none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// Starts the child; answers 0 or the errno value.
int spawn(pid_t& child, const std::string& program, const std::vector<std::string>& arguments,
          int outputDescriptor) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> environment = childEnvironment();

    const SpawnSettings settings(outputDescriptor);
    return posix_spawn(&child, program.c_str(), settings.actions(), settings.attributes(), argv.data(),
                       environment.data());
}

ChildProcessResult resultOf(int status) {
    if (WIFEXITED(status)) {
        return {ChildProcessResult::Outcome::Exited, WEXITSTATUS(status)};
    }
    return {ChildProcessResult::Outcome::Signalled, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

ChildProcessResult runChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
    pid_t child = 0;
    const int error = spawn(child, program, arguments, -1);
    if (error != 0) {
        return {ChildProcessResult::Outcome::NotStarted, error};
    }

    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited == -1 && errno == EINTR);
    if (waited != child) {
        return {ChildProcessResult::Outcome::Lost, 0};
    }
    return resultOf(status);
}

std::string findProgram(const std::string& program) {
    const char* searchPath = std::getenv("PATH");
    std::string folders = searchPath != nullptr ? searchPath : "";
    folders += ':';
    folders += kFallbackProgramFolder;
    size_t begin = 0;
    while (begin <= folders.size()) {
        size_t end = folders.find(':', begin);
        if (end == std::string::npos) {
            end = folders.size();
        }
        if (end > begin && folders[begin] == '/') {
            const std::string candidate = folders.substr(begin, end - begin) + "/" + program;
            if (isExecutableFile(candidate)) {
                return candidate;
            }
        }
        begin = end + 1;
    }
    return {};
}

RunningChild::RunningChild(pid_t pid, int processDescriptor, int outputDescriptor)
    : pid_(pid), processDescriptor_(processDescriptor), outputDescriptor_(outputDescriptor) {}

RunningChild::~RunningChild() {
    end();
    if (processDescriptor_ >= 0) {
        close(processDescriptor_);
    }
    if (outputDescriptor_ >= 0) {
        close(outputDescriptor_);
    }
}

bool RunningChild::readOutput(std::string& output, size_t limit) {
    char buffer[4096];
    while (true) {
        const ssize_t count = read(outputDescriptor_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return true; // nothing more for now (EAGAIN), or the child closed its end
        }
        if (output.size() + static_cast<size_t>(count) > limit) {
            return false;
        }
        output.append(buffer, static_cast<size_t>(count));
    }
}

bool RunningChild::collectExit(ChildProcessResult& result) {
    if (!collected_) {
        int status = 0;
        const pid_t waited = waitpid(pid_, &status, WNOHANG);
        if (waited == 0 || (waited == -1 && errno == EINTR)) {
            return false;
        }
        collected_ = true;
        result_ = waited == pid_ ? resultOf(status) : ChildProcessResult{ChildProcessResult::Outcome::Lost, 0};
    }
    result = result_;
    return true;
}

void RunningChild::end() {
    ChildProcessResult ignored;
    if (collectExit(ignored)) {
        return;
    }
    // Through the pidfd where there is one: a plain kill could reach another process that
    // took over the id of a child the host's SIGCHLD handling already reaped.
    const auto send = [this](int number) {
        if (processDescriptor_ >= 0) {
            pidfd_send_signal(processDescriptor_, number, nullptr, 0);
        } else {
            kill(pid_, number);
        }
    };
    send(SIGTERM);
    if (processDescriptor_ >= 0) {
        // Readable once the child has ended.
        pollfd ended{processDescriptor_, POLLIN, 0};
        poll(&ended, 1, kEndWaitMs);
    }
    if (collectExit(ignored)) {
        return;
    }
    // Still there: SIGKILL cannot be caught or ignored, so this wait ends at once.
    send(SIGKILL);
    int status = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(pid_, &status, 0);
    } while (waited == -1 && errno == EINTR);
    collected_ = true;
}

std::unique_ptr<RunningChild> startChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                                                int& error) {
    int output[2] = {-1, -1};
    // Close-on-exec on both ends: the child gets only the copy made by dup2.
    if (pipe2(output, O_CLOEXEC) != 0) {
        error = errno;
        return nullptr;
    }
    // Only the reading end is non-blocking; the child writes as to any pipe.
    fcntl(output[0], F_SETFL, fcntl(output[0], F_GETFL) | O_NONBLOCK);
    pid_t child = 0;
    try {
        error = spawn(child, program, arguments, output[1]);
    } catch (...) {
        close(output[0]);
        close(output[1]);
        throw;
    }
    close(output[1]);
    if (error != 0) {
        close(output[0]);
        return nullptr;
    }
    const int processDescriptor = pidfd_open(child, 0);
    try {
        return std::make_unique<RunningChild>(child, processDescriptor, output[0]);
    } catch (...) {
        RunningChild ending(child, processDescriptor, output[0]);
        throw;
    }
}

} // namespace platform
