#pragma once
// What VST3 hosts know the plug-ins by. Hosts store the class ids and the parameter ids in
// projects: they never change.

#include <cstdint>

#include "formats/vst3/Vst3Abi.h"
#include "formats/vst3/Vst3ClassIds.h"

namespace formats::vst3 {

constexpr v3_tuid kStereoClassId = V3_ID(0x4BAC1418, 0xF78340EC, 0x99E4B5B7, 0xD3EC5E07);
constexpr v3_tuid kMonoClassId = V3_ID(0x6A068443, 0xADCB405E, 0x9729C7C9, 0x7E72B58C);
static_assert(idIs(kStereoClassId, kStereoClassWords[0], kStereoClassWords[1], kStereoClassWords[2],
                   kStereoClassWords[3]),
              "the stereo class id");
static_assert(idIs(kMonoClassId, kMonoClassWords[0], kMonoClassWords[1], kMonoClassWords[2], kMonoClassWords[3]),
              "the mono class id");

/// The host's bypass parameter, after the effect's nine (ids 1..9, the table's stableId).
constexpr v3_param_id kBypassParameterId = 1000;
/// The classes' category and sub-categories.
constexpr const char* kAudioEffectCategory = "Audio Module Class";
constexpr const char* kSubCategories = "Fx|Dynamics";
/// The SDK version the classes report.
constexpr const char* kSdkVersion = "VST 3.7.0";

} // namespace formats::vst3
