#pragma once
// Reading the desktop's scale from the X server's resources and the environment.

#include <string>

namespace platform {

/// The scale that the resource text `resources` (the root window's RESOURCE_MANAGER
/// property: "name:\tvalue" lines) gives through "Xft.dpi", over 96 dots per inch; 0 when
/// it has none or its value is not a plain positive number. [any thread]
double xftDpiScale(const std::string& resources);

/// The scale a GDK_SCALE value gives (a plain positive number); 0 for null or anything
/// else. [any thread]
double gdkScale(const char* value);

} // namespace platform
