#pragma once
// VST3 preset files (.vstpreset), as the build writes one for each factory preset.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace formats::vst3 {

/// The bytes of a preset file for the class whose id is `classWords` (as Vst3ClassIds.h
/// gives it), holding `size` bytes of component state. Layout, integers little-endian:
///   0  "VST3"
///   4  version, 1 (32-bit)
///   8  the class id as 32 upper-case hex digits, its four words in order
///   40 offset of the chunk list (64-bit)
///   48 the component state
///   then the chunk list: "List", the entry count (32-bit, here 1), and for each entry its
///   id ("Comp", the component state), offset and size (64-bit each).
/// Hosts give the component state to the component's setState, and then to the
/// controller's setComponentState. [any thread]
std::vector<uint8_t> presetFileBytes(const uint32_t classWords[4], const uint8_t* state, size_t size);

} // namespace formats::vst3
