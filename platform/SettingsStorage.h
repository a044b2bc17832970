#pragma once
// Per-user values (the editor's options) that outlive one use of the plug-in.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

/// The longest stored text: longer texts are cut to this many bytes when written (at a
/// UTF-8 character boundary), and a longer stored text reads as missing.
constexpr size_t kMaxSettingTextBytes = 4096;
/// The longest value name: values with longer names are neither written nor read.
constexpr size_t kMaxSettingNameBytes = 256;

/// The part of `text` a storage keeps: all of it, or the first kMaxSettingTextBytes
/// bytes without a UTF-8 character cut in two. [any thread]
inline std::string keptSettingText(const std::string& text)
{
    if (text.size() <= kMaxSettingTextBytes) {
        return text;
    }
    size_t cut = kMaxSettingTextBytes;
    // text[cut] is the first byte dropped; a continuation byte there means the last kept
    // character is incomplete (at most three bytes of it are kept).
    for (int step = 0; step < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++step) {
        --cut;
    }
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) != 0xC0) {
        cut = kMaxSettingTextBytes; // not UTF-8 there: cut at the byte limit
    }
    return text.substr(0, cut);
}

/// Gives `name` `value` in a list of values kept in the order first given, as every
/// storage's write functions do: a name given twice keeps its first place and its last
/// value; a name longer than kMaxSettingNameBytes is not given. [any thread]
template <typename Value>
void giveSettingValue(std::vector<std::pair<std::string, Value>>& given, const std::string& name, Value value)
{
    if (name.size() > kMaxSettingNameBytes) {
        return;
    }
    for (auto& entry : given) {
        if (entry.first == name) {
            entry.second = std::move(value);
            return;
        }
    }
    given.emplace_back(name, std::move(value));
}

/// The stored per-user values of one settings name: read once, written back whole.
/// Linux keeps them in a text file, integers as decimal text, so a value written as a
/// text reads as an integer only when it is one. Windows keeps them as values of one
/// registry key below the current user, integers as 4-byte values and texts as strings
/// of at most 260 bytes. Not thread-safe; separate objects may be used on separate
/// threads. [main thread]
class SettingsStorage {
public:
    virtual ~SettingsStorage() = default;
    /// Reads the stored values; false when there are none (no file or key, unreadable) —
    /// then every read answers false. Never blocks on a special file.
    virtual bool load() = 0;
    /// A stored 32-bit value; false when missing, garbled or not a number.
    virtual bool readInt(const std::string& name, int32_t& value) const = 0;
    /// A stored text (at most kMaxSettingTextBytes bytes kept); false when missing.
    virtual bool readString(const std::string& name, std::string& value) const = 0;
    /// Gives `name` a value for the next save(); a name given twice keeps its first
    /// place and its last value.
    virtual void writeInt(const std::string& name, int32_t value) = 0;
    virtual void writeString(const std::string& name, const std::string& value) = 0;
    /// Writes every value given since creation to storage, in the order first given;
    /// false on failure (no message). On Linux the file is replaced as a whole, so values
    /// only loaded, not given, are not kept; in the registry they stay in the key.
    virtual bool save() = 0;
};

/// The storage of `settingsName` (a file name without folder or extension, such as
/// "Edgeform"); nothing is read or written until load() or save(). Answers null only
/// when out of memory. [main thread]
std::unique_ptr<SettingsStorage> openSettingsStorage(const std::string& settingsName);

} // namespace platform
