// libFuzzer entry: arbitrary bytes loaded as a bank chunk (the host's bank request).

#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    runFuzzInput(FuzzedLoad::BankChunk, data, size);
    return 0;
}
