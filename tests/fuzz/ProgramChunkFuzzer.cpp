// libFuzzer entry: arbitrary bytes loaded as a program chunk (the host's preset request).

#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    runFuzzInput(FuzzedLoad::ProgramChunk, data, size);
    return 0;
}
