#pragma once
// VST3's strings are UTF-16 in fixed arrays; the effect's are UTF-8.

#include <cstddef>
#include <cstdint>

namespace formats::vst3 {

/// Writes UTF-8 `text` as UTF-16 into `out` of `units` units, cut at a character boundary
/// and always terminated. Null text gives "". [any thread]
void toUtf16(const char* text, int16_t* out, size_t units);

/// Writes zero-terminated UTF-16 `text` (read at most `units` units) as UTF-8 into `out` of
/// `size` bytes, always terminated; false, with `out` empty, when it does not fit or is not
/// valid UTF-16.
bool toUtf8(const int16_t* text, size_t units, char* out, size_t size);

} // namespace formats::vst3
