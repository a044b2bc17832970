// libFuzzer entry: arbitrary bytes loaded as the content of a preset file.

#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    runFuzzInput(FuzzedLoad::PresetFile, data, size);
    return 0;
}
