#pragma once
// What CLAP hosts know the plug-ins by. Hosts store the ids in projects: they never change.

namespace formats::clap {

constexpr const char* kStereoPluginId = "com.keltplugins.corvel.edgeform";
constexpr const char* kMonoPluginId = "com.keltplugins.corvel.edgeform.mono";
/// Appended to the effect's name for the one-channel plug-in.
constexpr const char* kMonoNameSuffix = " Mono";

}  // namespace formats::clap
