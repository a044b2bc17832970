#pragma once
// What LV2 hosts know the plug-ins by, and the port layout both plug-ins share. Hosts store
// the URIs and the port symbols in projects and preset files: they never change.

#include <cstdint>

#include "effect/EdgeformParameters.h"

namespace formats::lv2 {

constexpr const char* kStereoPluginUri = "https://keltplugins.com/lv2/corvel/edgeform";
constexpr const char* kMonoPluginUri = "https://keltplugins.com/lv2/corvel/edgeform/mono";
/// The editor window, for both plug-ins.
constexpr const char* kUiUri = "https://keltplugins.com/lv2/corvel/edgeform#ui";
/// The state property holding the adapter's envelope.
constexpr const char* kStateKeyUri = "https://keltplugins.com/lv2/corvel/edgeform#state";
/// The factory presets are named below this, by folder and name.
constexpr const char* kPresetUriBase = "https://keltplugins.com/lv2/corvel/edgeform/presets/";
/// Appended to the effect's name for the one-channel plug-in.
constexpr const char* kMonoNameSuffix = " Mono";

/// The file names inside the bundle.
constexpr const char* kDspBinary = "EdgeformDsp.so";
constexpr const char* kUiBinary = "EdgeformUi.so";

// Ports: the parameters first, by parameter index (port i is parameter i), then the
// latency, then the audio inputs and the audio outputs.
constexpr uint32_t kControlPortCount = edgeform::kEdgeformParameterCount;
constexpr uint32_t kLatencyPort = kControlPortCount;
constexpr uint32_t kFirstAudioPort = kLatencyPort + 1;

/// The first input and the first output port of a plug-in with `channels` channels.
constexpr uint32_t firstInputPort(int32_t /*channels*/)
{
    return kFirstAudioPort;
}
constexpr uint32_t firstOutputPort(int32_t channels)
{
    return kFirstAudioPort + static_cast<uint32_t>(channels);
}
constexpr uint32_t portCount(int32_t channels)
{
    return kFirstAudioPort + 2u * static_cast<uint32_t>(channels);
}

static_assert(kLatencyPort == 9 && kFirstAudioPort == 10, "hosts store port indices in sessions");

} // namespace formats::lv2
