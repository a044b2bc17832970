#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "tools/edgeform/EffectModule.h"

namespace edgeform_tool {

/// One module file, loaded at most once for each channel count it is asked for and
/// shared by every file and thread of a run. Thread-safe.
class EffectModuleSet {
public:
    /// Nothing is loaded yet.
    explicit EffectModuleSet(std::string path);
    EffectModuleSet(const EffectModuleSet&) = delete;
    EffectModuleSet& operator=(const EffectModuleSet&) = delete;

    /// The module loaded for `channels` (1 or 2), loaded on first use. Throws ToolError as
    /// EffectModule does; a load that failed is not tried again, its error is thrown
    /// again. [any thread]
    EffectModule& forChannels(int channels);

private:
    std::string path;
    std::mutex mutex;
    std::unique_ptr<EffectModule> modules[2];
    std::string failures[2];
};

} // namespace edgeform_tool
