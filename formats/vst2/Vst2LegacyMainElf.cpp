// The legacy entry name "main" for ELF modules (Linux). A C++ function cannot be called
// main with this signature, so the symbol gets its name from the assembler.

#include "formats/vst2/AEffect.h"

extern "C" {

AEffect* VSTPluginMain(audioMasterCallback audioMaster);

/// The same as VSTPluginMain, under the name hosts of the first plug-in generation ask for.
__attribute__((visibility("default"))) AEffect* vstLegacyMain(audioMasterCallback audioMaster) __asm__("main");
__attribute__((visibility("default"))) AEffect* vstLegacyMain(audioMasterCallback audioMaster)
{
    return VSTPluginMain(audioMaster);
}

} // extern "C"
