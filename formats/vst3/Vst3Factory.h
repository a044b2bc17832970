#pragma once
// The module's plug-in factory.

namespace formats::vst3 {

/// A new factory object's IPluginFactory3 interface, with one reference for the caller;
/// null when memory runs out. [any thread]
void* makeFactory();

} // namespace formats::vst3
