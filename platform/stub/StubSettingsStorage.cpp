// Settings for tests: kept in memory, with the same text rules as a real store (the
// integer text read strictly, texts cut to the same length).

#include "platform/SettingsStorage.h"
#include "platform/stub/StubSettings.h"

#include <charconv>
#include <map>
#include <mutex>

namespace platform {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// Shared by all storage objects and the test functions; the mutex guards every other field.
struct SettingsState {
    std::mutex mutex;
    std::map<std::string, Values> stored;
    std::vector<std::string> reads;
    int writes = 0;
    bool saveFails = false;
};

SettingsState& settingsState()
{
    static SettingsState state;
    return state;
}

// The first match wins. The pointer refers into `values`, so it is good only until that list
// changes.
const std::string* find(const Values& values, const std::string& name)
{
    for (const auto& entry : values) {
        if (entry.first == name) {
            return &entry.second;
        }
    }
    return nullptr;
}

// Takes the mutex itself, so it must not be called with the mutex held: std::mutex is not
// recursive. The readers call it before looking the name up, so names that are not found are
// recorded too.
void noteRead(const std::string& name)
{
    SettingsState& state = settingsState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.reads.push_back(name);
}

// Reads and writes use separate lists: reads see what the last load() copied, while writes gather
// in given_ until save(). A value just written can therefore be read back only after a save() and
// a load().
class StubSettingsStorage final : public SettingsStorage {
public:
    explicit StubSettingsStorage(std::string settingsName) : settingsName_(std::move(settingsName)) {}

    bool load() override
    {
        SettingsState& state = settingsState();
        const std::lock_guard<std::mutex> lock(state.mutex);
        const auto found = state.stored.find(settingsName_);
        // An unknown name empties loaded_, so values from an earlier load do not linger.
        loaded_ = found != state.stored.end() ? found->second : Values();
        return found != state.stored.end();
    }

    bool readInt(const std::string& name, int32_t& value) const override
    {
        noteRead(name);
        const std::string* text = find(loaded_, name);
        if (text == nullptr || text->empty()) {
            return false;
        }
        int32_t parsed = 0;
        const char* end = text->data() + text->size();
        const std::from_chars_result result = std::from_chars(text->data(), end, parsed);
        // The whole text must be one integer in range: "42" gives 42, while "42x" stops early, "
        // 42" and "+42" do not parse and "2147483648" overflows. In each failing case `value` is
        // left untouched.
        if (result.ec != std::errc() || result.ptr != end) {
            return false;
        }
        value = parsed;
        return true;
    }

    bool readString(const std::string& name, std::string& value) const override
    {
        noteRead(name);
        const std::string* text = find(loaded_, name);
        if (text == nullptr) {
            return false;
        }
        value = *text;
        return true;
    }

    void writeInt(const std::string& name, int32_t value) override { giveSettingValue(given_, name, std::to_string(value)); }
    void writeString(const std::string& name, const std::string& value) override { giveSettingValue(given_, name, keptSettingText(value)); }

    bool save() override
    {
        SettingsState& state = settingsState();
        const std::lock_guard<std::mutex> lock(state.mutex);
        // A failing save leaves both the stored values and the write count as they were.
        if (state.saveFails) {
            return false;
        }
        // Replaces the whole list instead of merging: if a and b were stored and this object was
        // given only a, then b is gone. given_ is not cleared, so a second save() stores the same
        // values again.
        state.stored[settingsName_] = given_;
        ++state.writes;
        return true;
    }

private:
    std::string settingsName_;
    Values loaded_;
    Values given_;
};

} // namespace

std::unique_ptr<SettingsStorage> openSettingsStorage(const std::string& settingsName)
{
    return std::make_unique<StubSettingsStorage>(settingsName);
}

int stubSettingsWrites()
{
    SettingsState& state = settingsState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.writes;
}

std::vector<std::pair<std::string, std::string>> stubStoredSettings(const std::string& settingsName)
{
    SettingsState& state = settingsState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    const auto found = state.stored.find(settingsName);
    return found != state.stored.end() ? found->second : Values();
}

void stubStoreSettings(const std::string& settingsName, const std::vector<std::pair<std::string, std::string>>& values)
{
    SettingsState& state = settingsState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.stored[settingsName] = values;
}

std::vector<std::string> stubSettingsReads()
{
    SettingsState& state = settingsState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.reads;
}

void stubSetSettingsSaveFails(bool fails)
{
    SettingsState& state = settingsState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.saveFails = fails;
}

// Clears only the shared state; storage objects that still exist keep their loaded and given
// values, and a later save() stores the given ones again.
void stubResetSettings()
{
    SettingsState& state = settingsState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.stored.clear();
    state.reads.clear();
    state.writes = 0;
    state.saveFails = false;
}

} // namespace platform
