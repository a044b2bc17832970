/*
 * Loads a plug-in file under a name that suits the wanted channel count, finds its entry point and
 * creates checked instances from it. The constructor does all the loading or throws, so a
 * constructed object has a usable entry point. One mutex, shared with the instances, keeps
 * creation, opening and closing from overlapping.
 */
#include "tools/edgeform/EffectModule.h"

#include <filesystem>
#include <system_error>

#include "tools/edgeform/HostCallback.h"
#include "tools/edgeform/ToolError.h"

namespace edgeform_tool {
namespace {

constexpr const char* kMonoFileName = "Edgeform Mono.so";
constexpr const char* kStereoFileName = "Edgeform.so";

} // namespace

EffectModule::EffectModule(const std::string& path, int channels) : displayPath(path), channels(channels)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        throw ToolError("plug-in module " + path + " does not exist (build it, or name it with --module)");

    // The module decides mono or stereo by whether its file name holds "Mono".
    const bool nameIsMono = path.find("Mono") != std::string::npos;
    std::string loadPath = path;
    // A copy is needed only when name and channel count disagree: one channel with "Edgeform.so"
    // compares true with false and copies, two channels with the same file loads it in place.
    if ((channels == 1) != nameIsMono) {
        copyFolder = std::make_unique<ScratchFolder>();
        const fs::path copy = fs::path(copyFolder->path()) / (channels == 1 ? kMonoFileName : kStereoFileName);
        fs::copy_file(path, copy, error);
        if (error)
            throw ToolError("cannot copy plug-in module " + path + ": " + error.message());
        loadPath = copy.string();
    }

    // The message names the path the caller gave, not the temporary copy.
    if (!module.open(loadPath))
        throw ToolError("cannot load plug-in module " + path + ": " + module.errorText());
    entry = reinterpret_cast<EntryPoint>(module.findSymbol("VSTPluginMain"));
    if (entry == nullptr)
        throw ToolError("plug-in module " + path + " has no VSTPluginMain entry point");
}

EffectModule::~EffectModule()
{
    // The module carries its own C++ runtime, whose emergency exception buffer is never
    // freed; unloading would turn it into a leak. The process ends soon after anyway.
    module.keepLoaded();
}

std::unique_ptr<EffectInstance> EffectModule::createInstance()
{
    AEffect* effect = nullptr;
    {
        // The lock must be released before the instance is built below, because its constructor
        // takes the same non-recursive mutex to send effOpen and would otherwise deadlock.
        const std::lock_guard<std::mutex> lock(lifecycle);
        effect = entry(&hostCallback);
    }
    if (effect == nullptr)
        throw ToolError("plug-in module " + displayPath + " returned no effect");
    // These checks come before the instance is built, since its constructor already calls the
    // dispatcher.
    if (effect->magic != kEffectMagic || effect->dispatcher == nullptr || effect->processReplacing == nullptr ||
        effect->setParameter == nullptr || effect->getParameter == nullptr)
        throw ToolError("plug-in module " + displayPath + " returned no usable VST 2.x effect");
    auto instance = std::make_unique<EffectInstance>(effect, lifecycle);
    if (instance->inputCount() != channels || instance->outputCount() != channels) {
        // By now the effect is open; the throw destroys the instance, which closes it again.
        throw ToolError("plug-in module " + displayPath + " runs with " + std::to_string(instance->outputCount()) +
                        " channels, not " + std::to_string(channels));
    }
    return instance;
}

} // namespace edgeform_tool
