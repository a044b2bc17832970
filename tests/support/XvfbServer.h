#pragma once
// A private virtual X server for the tests of the display code: Xvfb on a free display
// number it picks itself, 1024x768 at depth 24, no TCP, no reset between clients. Stopped (only that one) at scope
// exit. Linux only.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_host {

class XvfbServer {
public:
    XvfbServer() { start(); }
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    /// True when the server runs and reported its display.
    bool running() const { return pid_ > 0 && !display_.empty(); }
    /// The display name, ":N"; empty when the server did not start.
    const std::string& display() const { return display_; }
    /// Why the server did not start; empty when it runs.
    const std::string& error() const { return error_; }

private:
    static std::string findOnPath(const char* program)
    {
        const char* path = std::getenv("PATH");
        std::string folders = path != nullptr ? path : "/usr/bin:/bin";
        size_t start = 0;
        while (start <= folders.size()) {
            size_t end = folders.find(':', start);
            if (end == std::string::npos) {
                end = folders.size();
            }
            std::string candidate = folders.substr(start, end - start);
            candidate = (candidate.empty() ? "." : candidate) + "/" + program;
            struct stat info {};
            if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
            start = end + 1;
        }
        return {};
    }

    void start()
    {
        const std::string program = findOnPath("Xvfb");
        if (program.empty()) {
            error_ = "Xvfb is not on PATH: install the Debian package xvfb (scripts/setup.sh does)";
            return;
        }
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            error_ = "pipe failed";
            return;
        }
        // Xvfb writes its display number and a newline to descriptor 3 once it is ready.
        constexpr int kDisplayFd = 3;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], kDisplayFd);
        posix_spawn_file_actions_addclosefrom_np(&actions, kDisplayFd + 1);
        std::string fdText = std::to_string(kDisplayFd);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-displayfd"), fdText.data(),
                        const_cast<char*>("-screen"), const_cast<char*>("0"), const_cast<char*>("1024x768x24"),
                        const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),
                        // Else the server resets, refusing connections for a moment,
                        // each time its last client leaves: between two tests.
                        const_cast<char*>("-noreset"), nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            error_ = "could not start " + program;
            return;
        }
        pid_ = pid;
        std::string reported;
        bool complete = false;
        // Bounded: a server that says nothing for this long is taken as failed.
        constexpr int kStartTimeoutMs = 20000;
        pollfd wait{fds[0], POLLIN, 0};
        while (!complete && poll(&wait, 1, kStartTimeoutMs) > 0) {
            char buffer[32];
            const ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            for (ssize_t i = 0; i < got && !complete; ++i) {
                if (buffer[i] == '\n') {
                    complete = true;
                } else {
                    reported += buffer[i];
                }
            }
        }
        close(fds[0]);
        if (!complete || reported.empty() || reported.find_first_not_of("0123456789") != std::string::npos) {
            error_ = program + " started but reported no display";
            stop();
            return;
        }
        display_ = ":" + reported;
    }

    void stop()
    {
        if (pid_ <= 0) {
            return;
        }
        kill(pid_, SIGTERM);
        // Bounded wait, then the hard way.
        for (int i = 0; i < 500; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = 0;
                return;
            }
            usleep(10000);
        }
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = 0;
    }

    pid_t pid_ = 0;
    std::string display_;
    std::string error_;
};

} // namespace testing_host
