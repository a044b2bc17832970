// libFuzzer entry: arbitrary bytes read as the text of a settings file. Whatever the
// reader accepts must respect the length limits and survive being written and read again
// unchanged; anything else would make a damaged file spread its damage on the next save.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/SettingsStorage.h"
#include "platform/linux/SettingsText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> values;
    platform::parseSettingsText(text, values);

    std::vector<std::pair<std::string, std::string>> lines;
    for (const auto& [name, value] : values) {
        if (name.size() > platform::kMaxSettingNameBytes || value.size() > platform::kMaxSettingTextBytes) {
            std::abort();
        }
        int32_t number = 0;
        if (platform::parseSettingsInt(value, number) &&
            (value.find_first_not_of("0123456789", value[0] == '-' ? 1 : 0) != std::string::npos)) {
            std::abort(); // only decimal digits after an optional minus are numbers
        }
        lines.emplace_back(name, value);
    }
    std::map<std::string, std::string> again;
    platform::parseSettingsText(platform::formatSettingsText(lines), again);
    if (again != values) {
        std::abort();
    }
    return 0;
}
