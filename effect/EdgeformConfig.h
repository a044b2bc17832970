#pragma once
// Fixed configuration values of the Edgeform effect.

#include <cstdint>

#include "effect/EdgeformVersion.h"
#include "CommonPluginCode/FourCharCode.h"

namespace edgeform {

/// Identifier of a program chunk and of a preset file ('Ef'); 16 bits, held in 32.
constexpr uint32_t kProgramChunkId = 0x4566;
/// Alternate program identifier accepted on load; this effect has only one.
constexpr uint32_t kAlternateProgramChunkId = kProgramChunkId;
/// Identifier of a bank chunk ('Eb').
constexpr uint32_t kBankChunkId = 0x4562;
/// Version written into chunks; a newer version asks before loading.
constexpr uint32_t kChunkVersion = 1;
/// The identifier hosts use to recognise the plug-in.
constexpr int32_t kUniqueId = corvel::fourCharCode('K', 'E', 'd', 'g');
/// The engine's look-ahead in samples at the base rate family; reported as latency.
constexpr uint8_t kLatencySamples = 20;
constexpr int32_t kProgramCount = 16;
/// The version as one number, as hosts read it: 1.3.1 is 1301 (the minor and
/// the patch number below ten and a hundred; the LV2 description splits it the same way).
constexpr int32_t kVendorVersion = kVersionMajor * 1000 + kVersionMinor * 100 + kVersionPatch;
static_assert(kVersionMinor < 10 && kVersionPatch < 100,
              "the vendor version holds one minor digit and two patch digits");

constexpr const char* kEffectName = "Corvel Edgeform Native";
constexpr const char* kProductShortName = "Kelt AS";
/// One line on what the effect does, for hosts' plug-in browsers.
constexpr const char* kEffectDescription =
    "Transient shaper: makes the attacks of drums, plucks and speech louder or softer";

}  // namespace edgeform
