#include "tools/edgeform/HostCallback.h"

#include <cstdio>

namespace edgeform_tool {
namespace {

constexpr intptr_t kHostVstVersion = 2400;
constexpr intptr_t kHostVendorVersion = 1;
constexpr const char* kHostProduct = "edgeform batch tool";
constexpr const char* kHostVendor = "Edgeform";

} // namespace

intptr_t hostCallback(AEffect* /*effect*/, int32_t opcode, int32_t /*index*/, intptr_t /*value*/, void* ptr,
                      float /*opt*/) noexcept
{
    switch (opcode) {
    case audioMasterVersion: return kHostVstVersion;
    case audioMasterGetProductString:
        if (ptr == nullptr)
            return 0;
        std::snprintf(static_cast<char*>(ptr), kVstMaxProductStrLen, "%s", kHostProduct);
        return 1;
    case audioMasterGetVendorString:
        if (ptr == nullptr)
            return 0;
        std::snprintf(static_cast<char*>(ptr), kVstMaxVendorStrLen, "%s", kHostVendor);
        return 1;
    case audioMasterGetVendorVersion: return kHostVendorVersion;
    // 0 means connected: the effect counts consecutive connected pins up to its own
    // channel count, so the mono module settles on one channel and the stereo on two.
    case audioMasterPinConnected: return 0;
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit: return 1;
    default: return 0;
    }
}

} // namespace edgeform_tool
