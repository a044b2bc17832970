/*
 * Serves the effect's preset file calls from a byte vector instead of the disk. setFileContent
 * fills the vector, and readFile then moves a position through it while the file is open.
 */
#include "MemoryPresetEffect.h"

#include <algorithm>
#include <cstring>

MemoryPresetEffect::MemoryPresetEffect(corvel::EffectHost& host) : CEdgeformEffect(host) {}

void MemoryPresetEffect::setFileContent(const uint8_t* data, size_t size)
{
    content.assign(data, data + size);
    position = 0;
}

bool MemoryPresetEffect::openFile(const char* path, const char* mode)
{
    // Mirrors the file-backed version: one file at a time, and only for reading here.
    if (path == nullptr || mode == nullptr || fileOpen || std::strcmp(mode, "rb") != 0)
        return false;
    fileOpen = true;
    position = 0;
    return true;
}

bool MemoryPresetEffect::closeFile()
{
    const bool wasOpen = fileOpen;
    fileOpen = false;
    return wasOpen;
}

size_t MemoryPresetEffect::readFile(uint8_t* buffer, size_t count)
{
    if (!fileOpen)
        return 0;
    // The position never passes the end, so the subtraction cannot wrap: with 10 bytes held and 8
    // read, a request for 4 gives 2, then 0.
    const size_t available = std::min(count, content.size() - position);
    if (available > 0)
        std::memcpy(buffer, content.data() + position, available);
    position += available;
    return available;
}

bool MemoryPresetEffect::writeFile(const uint8_t* /*data*/, size_t /*count*/)
{
    return false;
}
