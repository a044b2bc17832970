#pragma once
// When the module was built, for the about box.

namespace edgeform {

/// The build date like "Apr 19 2007" (English month, day, year), in UTC; taken from
/// SOURCE_DATE_EPOCH when the build sets it, so that builds can be reproduced. [any thread]
const char* buildDate();
/// The build time like "18:08:35", in UTC. [any thread]
const char* buildTime();

}  // namespace edgeform
