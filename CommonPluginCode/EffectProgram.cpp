/*
 * Moves a program between flat byte records and atomic values, each read or written on its own in
 * relaxed order, so a thread reading during load or assign can meet old and new values mixed.
 */
#include "CommonPluginCode/EffectProgram.h"

#include <algorithm>
#include <cstring>

namespace corvel {

// count is declared before values, so it is already clamped when it sizes the array.
EffectProgram::EffectProgram(int32_t valueCount)
    : count(std::max(valueCount, 0)), values(new std::atomic<float>[static_cast<size_t>(count)])
{
    for (int32_t i = 0; i < count; ++i)
        values[i].store(0.0f, std::memory_order_relaxed);
}

float EffectProgram::getValue(int32_t index) const
{
    if (index < 0 || index >= count)
        return 0.0f;
    return values[index].load(std::memory_order_relaxed);
}

void EffectProgram::setValue(int32_t index, float value)
{
    if (index >= 0 && index < count)
        values[index].store(value, std::memory_order_relaxed);
}

void EffectProgram::setName(const char* text)
{
    std::memset(name, 0, sizeof(name));
    if (text != nullptr)
        std::memcpy(name, text, strnlen(text, kProgramNameSize - 1));
}

void EffectProgram::load(const uint8_t* record, size_t byteCount)
{
    if (record == nullptr || byteCount < kProgramNameSize)
        return;
    char text[kProgramNameSize];
    std::memcpy(text, record, kProgramNameSize);
    text[kProgramNameSize - 1] = 0;
    setName(text);
    // Only whole values count: 34 bytes give (34 - 24) / 4 = 2, and the last 2 bytes are ignored.
    const size_t carried = std::min<size_t>((byteCount - kProgramNameSize) / 4, static_cast<size_t>(count));
    for (size_t i = 0; i < carried; ++i) {
        float value;
        std::memcpy(&value, record + kProgramNameSize + 4 * i, sizeof(value));
        values[i].store(value, std::memory_order_relaxed);
    }
}

void EffectProgram::store(uint8_t* destination) const
{
    std::memcpy(destination, name, kProgramNameSize);
    for (int32_t i = 0; i < count; ++i) {
        const float value = values[i].load(std::memory_order_relaxed);
        std::memcpy(destination + kProgramNameSize + 4 * static_cast<size_t>(i), &value, sizeof(value));
    }
}

void EffectProgram::assign(const EffectProgram& other)
{
    // setName clears the field before copying, so self-assignment would erase the name.
    if (&other == this)
        return;
    setName(other.name);
    // getValue gives 0.0 past the end of a shorter source, so surplus values here become zero,
    // whereas load keeps them.
    for (int32_t i = 0; i < count; ++i)
        values[i].store(other.getValue(i), std::memory_order_relaxed);
}

}  // namespace corvel
