#pragma once
// Temporary changes to the test process's environment, undone at scope exit.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace edgeform_test {

/// Sets and unsets environment variables; the destructor restores every variable it
/// touched to its value before the first change. Not thread-safe, like setenv.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    /// Sets `name` to `value`.
    void set(const std::string& name, const std::string& value);
    /// Removes `name` from the environment.
    void unset(const std::string& name);

private:
    void remember(const std::string& name);

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace edgeform_test
