// A module that looks like a plug-in but is not a usable one: its entry point answers no
// effect, or (built with BROKEN_MODULE_WITHOUT_ENTRY) it exports no entry point at all.

#include "formats/vst2/AEffect.h"

#define BROKEN_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

#ifdef BROKEN_MODULE_WITHOUT_ENTRY
BROKEN_MODULE_EXPORT int brokenModuleMarker()
{
    return 1;
}
#else
BROKEN_MODULE_EXPORT AEffect* VSTPluginMain(audioMasterCallback /*host*/)
{
    return nullptr;
}
#endif
