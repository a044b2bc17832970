// The module's entry points as Windows hosts look them up: the factory, and the entry and
// exit functions they call around the module's use (exported by Vst3Exports.def). The
// module keeps no state of its own between them.

#include "formats/vst3/Vst3Abi.h"
#include "formats/vst3/Vst3Factory.h"

/// The caller owns one reference to the factory it gets.
extern "C" void* V3_API GetPluginFactory()
{
    return formats::vst3::makeFactory();
}

extern "C" bool InitDll()
{
    return true;
}

extern "C" bool ExitDll()
{
    return true;
}
