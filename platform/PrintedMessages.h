#pragma once
// The record behind MessagePrinting::OncePerProcess, shared by the backends.

#include <mutex>
#include <set>
#include <string>

#include "platform/MessageBox.h"

namespace platform {

/// True when the line "caption: text" should be written now: always for EveryTime; for
/// OncePerProcess only the first time this process asks about that caption and text.
/// Never throws (out of memory counts as not yet written). [any thread]
inline bool shouldPrintMessage(const char* text, const char* caption, MessagePrinting printing) noexcept
{
    if (printing == MessagePrinting::EveryTime)
        return true;
    static std::mutex mutex;
    static std::set<std::string> printed;
    try {
        std::string key = caption;
        key += '\0';
        key += text;
        const std::lock_guard<std::mutex> lock(mutex);
        return printed.insert(std::move(key)).second;
    } catch (...) {
        return true;
    }
}

} // namespace platform
