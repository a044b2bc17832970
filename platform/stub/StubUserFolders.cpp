// Per-user folders for tests: set by the test, never the real user's folders.

#include "platform/stub/StubUserFolders.h"
#include "platform/UserFolders.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace platform {
namespace {

// The start state: two folders below the system's temporary folder.
struct Folders {
    Folders()
    {
        std::error_code error;
        std::string temporary = std::filesystem::temp_directory_path(error).generic_string();
        // The error_code overload reports a missing temporary folder here instead of throwing, so
        // a fixed folder can take over.
        if (error || temporary.empty()) {
            temporary = "/tmp";
        }
        // Trailing slashes go so that the joins below do not double them: "/var/tmp/" becomes
        // "/var/tmp". The size test keeps a bare "/" from becoming empty.
        while (temporary.size() > 1 && temporary.back() == '/') {
            temporary.pop_back();
        }
        dataHome = temporary + "/edgeform-stub-user/data";
        configHome = temporary + "/edgeform-stub-user/config";
    }

    std::mutex mutex;
    std::string dataHome;
    std::string configHome;
};

Folders& folders()
{
    static Folders state;
    return state;
}

} // namespace

void stubSetUserFolders(const std::string& dataHome, const std::string& configHome)
{
    Folders& state = folders();
    // Both folders change under one lock, so another thread cannot read between the two
    // assignments.
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.dataHome = dataHome;
    state.configHome = configHome;
}

// Only joins text: no folder is created or checked, and an empty product name leaves a trailing
// slash.
std::string defaultPresetsFolder(const std::string& productName)
{
    Folders& state = folders();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.dataHome + "/Tamrel/Corvel Plugins/Presets/Native/" + productName;
}

// Tests of the editor start from the folders they arrange; the system has no presets here.
bool seedPresetsFolder(const std::string&, const std::string&)
{
    return false;
}

// Uses the config folder, not the data folder, and likewise touches no file.
std::string settingsFilePath(const std::string& settingsName)
{
    Folders& state = folders();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.configHome + "/Kelt Plugins/" + settingsName + ".conf";
}

} // namespace platform
