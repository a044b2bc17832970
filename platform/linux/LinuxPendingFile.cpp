// Pending files on Linux: O_TMPFILE gives an unnamed file in the target's folder, and
// linkat through /proc/self/fd names it once complete. linkat never replaces a name, so
// an existing target is replaced by linking under a short temporary name and renaming
// that over the target; that name exists only between the two calls.

#include "platform/PendingFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kSlotCount = 256;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Temporary names to remove when the process is interrupted. Each entry is owned by the
// PendingFile that registered it; the handler only reads the pointers.
std::atomic<const char*> pendingNames[kSlotCount];
std::once_flag handlersInstalled;

// Runs inside a signal handler, so it keeps to atomic loads and calls that POSIX permits there: no
// locks, allocation or std::string. That is why the table holds plain character pointers.
extern "C" void removePendingNames(int signal)
{
    for (std::atomic<const char*>& slot : pendingNames) {
        if (const char* name = slot.load(std::memory_order_acquire))
            unlink(name);
    }
    // The signal is blocked while its handler runs, so the raised one stays pending until this
    // function returns. The default action then ends the process, and its parent sees death by
    // that signal.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void installHandlers()
{
    for (const int signal : kSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue; // a signal the process ignores stays ignored
        struct sigaction action {};
        action.sa_handler = removePendingNames;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(signal, &action, nullptr);
    }
}

// Returns the claimed index, or -1 when all 256 slots are taken; the file then still works, but a
// signal leaves its name behind. The string must stay unchanged until unregisterName, since only
// its pointer is stored.
int registerName(const char* name)
{
    std::call_once(handlersInstalled, installHandlers);
    for (int i = 0; i < kSlotCount; ++i) {
        // Reset on each turn, because a failed exchange overwrites it with the slot's current
        // pointer.
        const char* empty = nullptr;
        if (pendingNames[i].compare_exchange_strong(empty, name, std::memory_order_acq_rel))
            return i;
    }
    return -1;
}

// Sets the caller's slot to -1, so a second call, such as the destructor's after publish(), does
// nothing and cannot clear a slot that another file has since claimed.
void unregisterName(int& slot)
{
    if (slot >= 0)
        pendingNames[slot].store(nullptr, std::memory_order_release);
    slot = -1;
}

std::string randomName(const std::string& folder)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    // The bounds are inclusive: 36 characters plus the terminating null give a sizeof of 37, so
    // the highest index is 35, the '9'.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof(kLetters)) - 2);
    std::string name = folder + "/.edgeform-";
    for (int i = 0; i < 8; ++i)
        name += kLetters[pick(device)];
    return name;
}

std::string describe(const char* what, const std::string& name, int error)
{
    return std::string(what) + " " + name + ": " + std::strerror(error);
}

} // namespace

PendingFile::PendingFile(const std::string& target) : target_(target)
{
    const size_t slash = target.find_last_of('/');
    // "out/a.txt" gives "out", "a.txt" gives "." and "/a.txt" gives "/", where substr would give
    // an empty path. Staying in the target's folder lets linkat and rename work within one
    // filesystem.
    folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    descriptor_ = open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (descriptor_ >= 0)
        return;
    const int unnamedError = errno;
    // These errors can mean that the kernel or filesystem lacks O_TMPFILE, so a named file is
    // tried instead. Others, such as a missing folder, are reported at once.
    if (unnamedError != EOPNOTSUPP && unnamedError != EISDIR && unnamedError != EINVAL) {
        error_ = describe("cannot create a file in", folder_, unnamedError);
        return;
    }
    for (int attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
        temporary_ = randomName(folder_);
        // Registered before open, so there is no moment when the file exists but the handler
        // doesn't know its name.
        slot_ = registerName(temporary_.c_str());
        descriptor_ = open(temporary_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (descriptor_ < 0) {
            const int error = errno;
            unregisterName(slot_);
            if (error != EEXIST) {
                error_ = describe("cannot create a file in", folder_, error);
                temporary_.clear();
                return;
            }
        }
    }
    if (descriptor_ < 0) {
        error_ = "cannot find a free temporary name in " + folder_;
        temporary_.clear();
    }
}

PendingFile::~PendingFile()
{
    if (descriptor_ >= 0)
        close(descriptor_);
    // After a successful rename the temporary name no longer belongs to this object, hence the
    // published_ check. Unlinking comes before unregistering, so a signal between the two still
    // finds the name.
    if (!temporary_.empty() && !published_)
        unlink(temporary_.c_str());
    unregisterName(slot_);
}

// Loops because ::write may accept only part of the data: if 4096 of 10000 bytes are taken, the
// next turn offers the remaining 5904. Without a descriptor it returns true only for a count of
// zero.
bool PendingFile::write(const void* data, size_t count)
{
    const auto* bytes = static_cast<const char*>(data);
    while (count > 0 && descriptor_ >= 0) {
        const ssize_t written = ::write(descriptor_, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error_ = describe("cannot write", target_, written < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return count == 0;
}

bool PendingFile::publish()
{
    if (descriptor_ < 0 || published_)
        return false;
    // An empty temporary_ means the file has no name yet. In the fallback case, or after an
    // earlier rename failed, the name exists and control goes straight to the rename.
    if (temporary_.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
        // AT_SYMLINK_FOLLOW makes linkat follow the /proc entry to the open file instead of
        // linking the symlink itself.
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            published_ = true;
            return true;
        }
        if (errno != EEXIST) {
            error_ = describe("cannot write", target_, errno);
            return false;
        }
        // The target exists: name the content beside it, then move that name over it.
        for (int attempt = 0; attempt < 100 && temporary_.empty(); ++attempt) {
            temporary_ = randomName(folder_);
            slot_ = registerName(temporary_.c_str());
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                const int error = errno;
                // Unregister first: clearing or reassigning temporary_ would change the characters
                // the handler may be reading.
                unregisterName(slot_);
                temporary_.clear();
                if (error != EEXIST) {
                    error_ = describe("cannot write", target_, error);
                    return false;
                }
            }
        }
        if (temporary_.empty()) {
            error_ = "cannot find a free temporary name in " + folder_;
            return false;
        }
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error_ = describe("cannot write", target_, errno);
        return false; // the destructor removes the temporary name
    }
    published_ = true;
    unregisterName(slot_);
    return true;
}

} // namespace platform
