#pragma once
// The editor window as the stub window backend shows it: the reference image for the
// window the built module shows on a real display.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "effect/EdgeformParameters.h"
#include "formats/vst2/AEffect.h"

namespace x11host_test {

/// Normalised values of every parameter, by index.
using ParameterValues = std::array<float, edgeform::kEdgeformParameterCount>;

/// Makes a stereo effect with its editor in this process (host callback `host`), resumes
/// it at 48 kHz, sets `values` and the current program's name as a host does, opens the
/// window on the stub backend, idles once and answers its pixels as 0xRRGGBB, row by row
/// (empty when the window did not open). No audio is processed, so the meters are at
/// rest. [test thread]
std::vector<uint32_t> renderOnStub(audioMasterCallback host, const ParameterValues& values,
                                   const std::string& programName);

} // namespace x11host_test
