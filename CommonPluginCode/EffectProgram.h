#pragma once
// One program: a name and one normalised value per stored parameter.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace corvel {

/// Length of a program's name field: 23 characters and a terminating zero.
constexpr size_t kProgramNameSize = 24;

/// A program. Its record (the name field followed by the values as host-order floats)
/// is the unit of chunks and preset files. Values are atomics because the host may set
/// a parameter on one thread while another reads it; the name is [main thread] only.
class EffectProgram {
public:
    explicit EffectProgram(int32_t valueCount);

    int32_t valueCount() const { return count; }
    /// Bytes of the record: 24 + 4 * valueCount.
    int32_t recordSize() const { return static_cast<int32_t>(kProgramNameSize) + 4 * count; }

    /// [any thread] Value by stored index; 0.0 outside 0..valueCount-1.
    float getValue(int32_t index) const;
    /// [any thread] Ignored outside 0..valueCount-1.
    void setValue(int32_t index, float value);

    /// The zero-terminated name (at most 23 characters).
    const char* getName() const { return name; }
    /// Copies at most 23 characters of text and zero-fills the rest of the field.
    void setName(const char* text);

    /// Takes up to byteCount bytes of a record (name field, then values); values the
    /// bytes do not carry keep their previous contents.
    void load(const uint8_t* record, size_t byteCount);
    /// Writes the whole record (recordSize bytes) to destination.
    void store(uint8_t* destination) const;
    void assign(const EffectProgram& other);

private:
    int32_t count;
    char name[kProgramNameSize] = {};
    std::unique_ptr<std::atomic<float>[]> values;
};

}  // namespace corvel
