#include "platform/linux/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr const char* kStrippedVariables[] = {"LD_LIBRARY_PATH", "LD_PRELOAD", "LD_AUDIT"};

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
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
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

} // namespace

ChildProcessResult runChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> environment = childEnvironment();

    const SpawnSettings settings;
    pid_t child = 0;
    const int error = posix_spawn(&child, program.c_str(), settings.actions(), settings.attributes(),
                                  argv.data(), environment.data());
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
    if (WIFEXITED(status)) {
        return {ChildProcessResult::Outcome::Exited, WEXITSTATUS(status)};
    }
    return {ChildProcessResult::Outcome::Signalled, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

} // namespace platform
