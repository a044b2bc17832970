// Settings on Windows: the values of one registry key below HKEY_CURRENT_USER, integers
// as REG_DWORD and texts as REG_SZ, where other versions of the plug-in family keep them
// too. Values are queried one by one from the key load() opened, so only the values
// asked for are ever read; save() creates the key and sets the values given, leaving any
// other value of the key as it is.

#include "platform/SettingsStorage.h"

#include "platform/win32/Win32SettingsStorage.h"

#include <windows.h>

#include <new>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr const char* kSettingsKeyParent = "SOFTWARE\\Kelt Plugins\\";

// The room a stored text is read into: a longer one reads as missing.
constexpr DWORD kMaxStoredTextBytes = 260;

// Owns an open registry key.
class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() { close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    HKEY get() const { return key_; }
    /// Takes over a key a successful open or create returned.
    void adopt(HKEY key)
    {
        close();
        key_ = key;
    }
    void close()
    {
        if (key_ != nullptr) {
            RegCloseKey(key_);
            key_ = nullptr;
        }
    }

private:
    HKEY key_ = nullptr;
};

struct GivenValue {
    bool isText = false;
    int32_t number = 0;
    std::string text;
};

// An empty name would put the values into the key shared by every plug-in of the
// family, and a backslash would reach into another key.
bool isUsableSettingsName(const std::string& settingsName)
{
    return !settingsName.empty() && settingsName.find('\\') == std::string::npos;
}

bool writeNumber(HKEY key, const std::string& name, const GivenValue& value)
{
    const DWORD number = static_cast<DWORD>(value.number);
    return RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                          sizeof number) == ERROR_SUCCESS;
}

// The text is stored with its length, without a terminating zero. The registry adds a
// zero on its own when the byte after the given length is one, so the bytes handed over
// end in a byte that is not.
bool writeText(HKEY key, const std::string& name, const GivenValue& value)
{
    std::vector<BYTE> bytes(value.text.begin(), value.text.end());
    bytes.push_back(0xFF);
    return RegSetValueExA(key, name.c_str(), 0, REG_SZ, bytes.data(), static_cast<DWORD>(value.text.size())) ==
           ERROR_SUCCESS;
}

class Win32SettingsStorage final : public SettingsStorage {
public:
    explicit Win32SettingsStorage(std::string settingsName) : settingsName_(std::move(settingsName)) {}

    bool load() override
    {
        key_.close();
        if (!isUsableSettingsName(settingsName_)) {
            return false;
        }
        try {
            const std::string path = settingsKeyPath(settingsName_);
            HKEY opened = nullptr;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) {
                return false;
            }
            key_.adopt(opened);
            return true;
        } catch (const std::bad_alloc&) {
            key_.close();
            return false;
        }
    }

    // Any stored value of exactly four bytes is taken, as the family has always read it.
    bool readInt(const std::string& name, int32_t& value) const override
    {
        if (key_.get() == nullptr || name.size() > kMaxSettingNameBytes) {
            return false;
        }
        DWORD number = 0;
        DWORD size = sizeof number;
        if (RegQueryValueExA(key_.get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) !=
                ERROR_SUCCESS ||
            size != sizeof number) {
            return false;
        }
        value = static_cast<int32_t>(number);
        return true;
    }

    bool readString(const std::string& name, std::string& value) const override
    {
        if (key_.get() == nullptr || name.size() > kMaxSettingNameBytes) {
            return false;
        }
        char bytes[kMaxStoredTextBytes];
        DWORD size = sizeof bytes;
        if (RegQueryValueExA(key_.get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(bytes), &size) !=
                ERROR_SUCCESS ||
            size > sizeof bytes) {
            return false;
        }
        // The text is what was stored, up to a terminating zero when the writer stored one;
        // no text of ours holds a zero byte.
        size_t length = 0;
        while (length < size && bytes[length] != '\0') {
            ++length;
        }
        try {
            value.assign(bytes, length);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    void writeInt(const std::string& name, int32_t value) override
    {
        GivenValue given;
        given.number = value;
        give(name, std::move(given));
    }

    void writeString(const std::string& name, const std::string& value) override
    {
        try {
            GivenValue given;
            given.isText = true;
            given.text = keptSettingText(value);
            give(name, std::move(given));
        } catch (const std::bad_alloc&) {
        }
    }

    bool save() override
    {
        if (!isUsableSettingsName(settingsName_)) {
            return false;
        }
        try {
            const std::string path = settingsKeyPath(settingsName_);
            HKEY created = nullptr;
            if (RegCreateKeyA(HKEY_CURRENT_USER, path.c_str(), &created) != ERROR_SUCCESS) {
                return false;
            }
            RegistryKey key;
            key.adopt(created);
            // A value that cannot be set is passed over so the others still reach the key;
            // the answer then tells that not everything was stored.
            bool allWritten = true;
            for (const auto& [name, value] : given_) {
                const bool written = value.isText ? writeText(key.get(), name, value) : writeNumber(key.get(), name, value);
                allWritten = allWritten && written;
            }
            return allWritten;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

private:
    void give(const std::string& name, GivenValue value)
    {
        try {
            giveSettingValue(given_, name, std::move(value));
        } catch (const std::bad_alloc&) {
            // Out of memory: this value is not given; save() stores the others.
        }
    }

    std::string settingsName_;
    RegistryKey key_; // open from a successful load() on
    std::vector<std::pair<std::string, GivenValue>> given_;
};

} // namespace

std::string settingsKeyPath(const std::string& settingsName)
{
    return kSettingsKeyParent + settingsName;
}

std::unique_ptr<SettingsStorage> openSettingsStorage(const std::string& settingsName)
{
    try {
        return std::make_unique<Win32SettingsStorage>(settingsName);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace platform
