/*
 * Keeps one lazily loaded module per channel count, with one channel in slot 0 and anything else
 * in slot 1, and remembers the text of a failed load so that later calls repeat it.
 */
#include "tools/edgeform/EffectModuleSet.h"

#include <utility>

#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {

EffectModuleSet::EffectModuleSet(std::string path) : path(std::move(path)) {}

EffectModule& EffectModuleSet::forChannels(int channels)
{
    const int slot = channels == 1 ? 0 : 1;
    // Held during the load too, so a second thread waits for the result instead of loading again.
    const std::lock_guard<std::mutex> lock(mutex);
    if (!failures[slot].empty())
        throw ToolError(failures[slot]);
    if (!modules[slot]) {
        try {
            modules[slot] = std::make_unique<EffectModule>(path, channels);
        } catch (const ToolError& error) {
            failures[slot] = error.what();
            throw;
        }
    }
    return *modules[slot];
}

} // namespace edgeform_tool
