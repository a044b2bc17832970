#pragma once
// The VST3 classes' ids and names as plain values, for the module and for the build tools
// that write files naming the classes (the factory presets). Hosts store them in projects
// and preset files: they never change.

#include <cstdint>

namespace formats::vst3 {

/// The class ids, written as hosts print them (32 hex digits on Linux).
constexpr uint32_t kStereoClassWords[4] = {0x4BAC1418, 0xF78340EC, 0x99E4B5B7, 0xD3EC5E07};
constexpr uint32_t kMonoClassWords[4] = {0x6A068443, 0xADCB405E, 0x9729C7C9, 0x7E72B58C};
/// Appended to the effect's name for the one-channel class.
constexpr const char* kMonoNameSuffix = " Mono";

} // namespace formats::vst3
