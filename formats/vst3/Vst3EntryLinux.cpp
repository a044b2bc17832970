// The module's entry points as Linux hosts look them up: the factory, and the entry and exit
// functions they call around the module's use. The module keeps no state of its own
// between them.

#include "formats/vst3/Vst3Abi.h"
#include "formats/vst3/Vst3Factory.h"

/// The caller owns one reference to the factory it gets.
extern "C" __attribute__((visibility("default"))) void* V3_API GetPluginFactory()
{
    return formats::vst3::makeFactory();
}

extern "C" __attribute__((visibility("default"))) bool ModuleEntry(void* /*sharedLibraryHandle*/)
{
    return true;
}

extern "C" __attribute__((visibility("default"))) bool ModuleExit()
{
    return true;
}
