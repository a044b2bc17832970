#pragma once
// A host stand-in for tests: answers the callback from a script and records what the
// effect told it. One host is active at a time (the callback carries no user data).

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "formats/vst2/AEffect.h"

namespace testing_host {

struct AutomateCall {
    int32_t index;
    float value;
};

/// One automate, begin-edit or end-edit call, in the order the host received them.
struct EditCall {
    int32_t opcode;
    int32_t index;
};

struct ScriptedHost {
    intptr_t version = 2400;
    std::string product = "Test Host";
    std::string vendor = "Test Vendor";
    intptr_t vendorVersion = 1000;
    int32_t connectedInputs = 2;    ///< pins 0..n-1 report connected
    int32_t connectedOutputs = 2;
    std::vector<AutomateCall> automated;
    std::vector<int32_t> beginEdits;
    std::vector<int32_t> endEdits;
    std::vector<EditCall> editCalls;
    /// The sizes audioMasterSizeWindow asked for, in order.
    std::vector<std::pair<int32_t, int32_t>> windowSizes;
    /// Whether the host resizes its window when asked; `resizeWindow`, when set, does it
    /// and answers instead.
    bool resizesWindow = true;
    std::function<bool(int32_t, int32_t)> resizeWindow;

    static ScriptedHost*& active()
    {
        static ScriptedHost* host = nullptr;
        return host;
    }

    ScriptedHost() { active() = this; }
    ~ScriptedHost()
    {
        if (active() == this)
            active() = nullptr;
    }
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    static intptr_t callback(AEffect* /*effect*/, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                             float opt)
    {
        ScriptedHost* host = active();
        if (host == nullptr)
            return 0;
        switch (opcode) {
        case audioMasterVersion:
            return host->version;
        case audioMasterGetProductString:
            std::strncpy(static_cast<char*>(ptr), host->product.c_str(), kVstMaxProductStrLen - 1);
            return host->product.empty() ? 0 : 1;
        case audioMasterGetVendorString:
            std::strncpy(static_cast<char*>(ptr), host->vendor.c_str(), kVstMaxVendorStrLen - 1);
            return host->vendor.empty() ? 0 : 1;
        case audioMasterGetVendorVersion:
            return host->vendorVersion;
        case audioMasterPinConnected:
            // Answers 0 for a connected pin; value 0 asks about an input, 1 an output.
            return index < (value == 0 ? host->connectedInputs : host->connectedOutputs) ? 0 : 1;
        case audioMasterAutomate:
            host->automated.push_back({index, opt});
            host->editCalls.push_back({opcode, index});
            return 1;
        case audioMasterBeginEdit:
            host->beginEdits.push_back(index);
            host->editCalls.push_back({opcode, index});
            return 1;
        case audioMasterEndEdit:
            host->endEdits.push_back(index);
            host->editCalls.push_back({opcode, index});
            return 1;
        case audioMasterSizeWindow:
            host->windowSizes.emplace_back(index, static_cast<int32_t>(value));
            if (host->resizeWindow)
                return host->resizeWindow(index, static_cast<int32_t>(value)) ? 1 : 0;
            return host->resizesWindow ? 1 : 0;
        default:
            return 0;
        }
    }
};

}  // namespace testing_host
