// Settings on Linux: a small text file at settingsFilePath(name). It is replaced as a
// whole: the new text goes to a temporary file in the same folder, reaches the disk,
// and is renamed over the old file, so readers (and two instances saving at once) see
// one whole file, never a torn one.

#include "platform/SettingsStorage.h"

#include "platform/FolderList.h"
#include "platform/UserFolders.h"
#include "platform/linux/SettingsText.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Far more than any settings file holds; a larger file is not one of ours.
constexpr off_t kMaxFileBytes = 1 << 20;

// Owns a file descriptor.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor()
    {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return descriptor_; }
    /// Closes now; false when the close reported an error (for a written file, a lost write).
    bool close()
    {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return ::close(descriptor) == 0;
    }

private:
    int descriptor_;
};

bool readWholeFile(const std::string& path, std::string& text)
{
    // O_NONBLOCK: a FIFO put in the file's place must not hold the host until a writer
    // appears. It is refused below, as is anything that is not a regular file.
    Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info {};
    if (file.get() < 0 || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileBytes) {
        return false;
    }
    text.clear();
    char buffer[8192];
    while (true) {
        const ssize_t count = read(file.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        text.append(buffer, static_cast<size_t>(count));
        if (text.size() > static_cast<size_t>(kMaxFileBytes)) {
            return false; // grew while being read
        }
    }
}

bool writeAll(int descriptor, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}

// Writes `text` to a new temporary file in `folder` and renames it to `path`.
bool replaceWithText(const std::string& folder, const std::string& path, const std::string& text)
{
    // Hidden, so a folder listing never shows a half-written settings file.
    std::string temporary = folder + "/.settings-XXXXXX";
    Descriptor file(mkostemp(temporary.data(), O_CLOEXEC));
    if (file.get() < 0) {
        return false;
    }
    const bool stored = writeAll(file.get(), text) && fsync(file.get()) == 0 && file.close() &&
                        rename(temporary.c_str(), path.c_str()) == 0;
    if (!stored) {
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const Descriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) {
        fsync(directory.get());
    }
    return true;
}

class LinuxSettingsStorage final : public SettingsStorage {
public:
    explicit LinuxSettingsStorage(std::string settingsName) : settingsName_(std::move(settingsName)) {}

    bool load() override
    {
        stored_.clear();
        try {
            const std::string path = settingsFilePath(settingsName_);
            std::string text;
            if (path.empty() || !readWholeFile(path, text)) {
                return false;
            }
            parseSettingsText(text, stored_);
            return true;
        } catch (const std::bad_alloc&) {
            stored_.clear();
            return false;
        }
    }

    bool readInt(const std::string& name, int32_t& value) const override
    {
        const auto found = stored_.find(name);
        return found != stored_.end() && parseSettingsInt(found->second, value);
    }

    bool readString(const std::string& name, std::string& value) const override
    {
        const auto found = stored_.find(name);
        if (found == stored_.end()) {
            return false;
        }
        value = found->second;
        return true;
    }

    void writeInt(const std::string& name, int32_t value) override { giveSettingValue(given_, name, std::to_string(value)); }

    void writeString(const std::string& name, const std::string& value) override { giveSettingValue(given_, name, keptSettingText(value)); }

    bool save() override
    {
        try {
            const std::string path = settingsFilePath(settingsName_);
            const size_t slash = path.rfind('/');
            if (path.empty() || slash == std::string::npos || slash == 0) {
                return false;
            }
            const std::string folder = path.substr(0, slash);
            return createFolders(folder) && replaceWithText(folder, path, formatSettingsText(given_));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

private:
    std::string settingsName_;
    std::map<std::string, std::string> stored_;
    std::vector<std::pair<std::string, std::string>> given_;
};

} // namespace

std::unique_ptr<SettingsStorage> openSettingsStorage(const std::string& settingsName)
{
    try {
        return std::make_unique<LinuxSettingsStorage>(settingsName);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace platform
