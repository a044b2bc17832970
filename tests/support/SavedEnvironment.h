#pragma once
// Environment variables a test program sets for the whole run (a display, private data
// and settings folders), each put back as it was, in reverse order, by restore().

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_host {

class SavedEnvironment {
public:
    /// Sets `name` to `value`, remembering what it was (or that it was unset).
    void set(const std::string& name, const std::string& value)
    {
        const char* previous = std::getenv(name.c_str());
        saved.emplace_back(name, previous != nullptr ? std::optional<std::string>(previous) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    /// Puts every variable set since the last restore back as it was.
    void restore()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        saved.clear();
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

}  // namespace testing_host
