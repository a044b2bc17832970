#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/PluginModule.h"
#include "tools/edgeform/EffectInstance.h"
#include "tools/edgeform/ScratchFolder.h"

namespace edgeform_tool {

/// The plug-in module file loaded as a host loads it, for one channel count. The
/// module's file name selects its channel count, so for a one-channel run the file is
/// copied into a private folder as "Edgeform Mono.so" and loaded from there (and for a
/// stereo run from a name without "Mono"). The module stays loaded until the process
/// ends. Instances must be destroyed before the module object. Loading happens on one
/// thread; instances may then be created, run and destroyed on any threads.
class EffectModule {
public:
    /// Loads the module at `path` for `channels` (1 or 2) channels and finds its entry
    /// point. Throws ToolError naming the file when it is missing, cannot be loaded or
    /// exports no VST 2.x entry point.
    EffectModule(const std::string& path, int channels);
    ~EffectModule();
    EffectModule(const EffectModule&) = delete;
    EffectModule& operator=(const EffectModule&) = delete;

    /// Asks the entry point for a new instance and opens it. Throws ToolError when the
    /// module answers no effect, a record without the VST magic, or an effect whose
    /// channel count differs from the one asked for. The entry point, effOpen and
    /// effClose of this module's instances never run at the same time. [any thread]
    std::unique_ptr<EffectInstance> createInstance();

    const std::string& path() const { return displayPath; }

private:
    using EntryPoint = AEffect* (*)(audioMasterCallback);

    std::string displayPath;
    int channels;
    // A copy's folder is removed on destruction; the loaded image stays mapped.
    std::unique_ptr<ScratchFolder> copyFolder;
    platform::PluginModule module;
    EntryPoint entry = nullptr;
    std::mutex lifecycle;
};

} // namespace edgeform_tool
