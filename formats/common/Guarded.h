#pragma once
// The barrier at a plug-in's C entry points: no C++ exception may cross into the host,
// which would end its process. An exception (memory ran out, most likely) turns into the
// entry's refusal. Each guarded body changes the instance only once nothing it still does
// can throw, so a refused call leaves the instance as it was.

#include <utility>

namespace formats {

/// Answers `body()`, or `refused` when it throws.
template <typename Result, typename Body>
Result guarded(Result refused, Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return refused;
    }
}

/// Runs `body()`; an exception from it is dropped.
template <typename Body>
void guarded(Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

}  // namespace formats
