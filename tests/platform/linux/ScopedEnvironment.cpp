/*
 * Changes environment variables after pushing each one's current value onto a list, which the
 * destructor walks backwards to put the environment back.
 */
#include "ScopedEnvironment.h"

#include <cstdlib>

namespace edgeform_test {

ScopedEnvironment::~ScopedEnvironment() {
    // Newest first, so the oldest saved value of a variable wins.
    for (auto entry = saved_.rbegin(); entry != saved_.rend(); ++entry) {
        if (entry->second) {
            setenv(entry->first.c_str(), entry->second->c_str(), 1);
        } else {
            unsetenv(entry->first.c_str());
        }
    }
}

void ScopedEnvironment::set(const std::string& name, const std::string& value) {
    remember(name);
    setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::unset(const std::string& name) {
    remember(name);
    unsetenv(name.c_str());
}

void ScopedEnvironment::remember(const std::string& name) {
    // An unset variable is stored as nullopt, distinct from an empty one. The value is copied
    // because a later setenv may invalidate getenv's pointer.
    const char* value = std::getenv(name.c_str());
    saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
}

} // namespace edgeform_test
