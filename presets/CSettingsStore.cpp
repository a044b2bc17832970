/*
 * Moves an EditorSettings record to and from the platform's settings storage, and names the
 * clip-light hold modes. The stored_ copy links the two directions: read sets it to the record as
 * it stands afterwards, write compares against it to skip needless storing and refreshes it after
 * a successful save. Call read before the first write; otherwise the comparison is against the
 * defaults, and a record equal to them is not written.
 */
#include "presets/CSettingsStore.h"

#include <memory>

#include "platform/SettingsStorage.h"
#include "sdk/gui/EditorZoom.h"

namespace {

constexpr const char* kOverMode = "OverMode";
constexpr const char* kNoLatencyMode = "No Latency Mode";
constexpr const char* kPresetPath = "PresetPath";
constexpr const char* kShowPresetsPath = "Show Presets Path";
constexpr const char* kBackwardCompatibilityMode = "Backward Compatibility Mode";
constexpr const char* kZoom = "Zoom";

// Slot 0 is null because mode 0 goes through the virtual defaultHoldModeName, which a subclass may
// override.
constexpr const char* kHoldModeNames[] = {nullptr, "Hold 2 Seconds", "Hold 5 Seconds", "Disable Over"};

int32_t asSwitch(int32_t value)
{
    return value != 0 ? 1 : 0;
}

// A switch keeps its current value when the stored one is missing or bad.
void readSwitch(const platform::SettingsStorage& storage, const char* name, int32_t& setting)
{
    int32_t value = 0;
    if (storage.readInt(name, value)) {
        setting = asSwitch(value);
    }
}

// Compared after the switches are made 0 or 1, as they are stored.
bool sameAsStored(const EditorSettings& a, const EditorSettings& b)
{
    // Without the same conversion on both sides, a switch of 5 would differ from a stored 1 and
    // cause a write that changes nothing. overMode is stored as it is, so it is compared as it is.
    return a.overMode == b.overMode && asSwitch(a.noLatencyMode) == asSwitch(b.noLatencyMode) &&
           a.presetPath == b.presetPath && asSwitch(a.showPresetsPath) == asSwitch(b.showPresetsPath) &&
           asSwitch(a.backwardCompatibilityMode) == asSwitch(b.backwardCompatibilityMode) &&
           gui::validZoomChoice(a.zoom) == gui::validZoomChoice(b.zoom);
}

} // namespace

CSettingsStore::CSettingsStore(const std::string& settingsName) : settingsName_(settingsName) {}

CSettingsStore::~CSettingsStore() = default;

const char* CSettingsStore::defaultHoldModeName() const
{
    return "Hold Indefinitely";
}

const char* CSettingsStore::holdModeName(int32_t mode) const
{
    if (mode == 0) {
        return defaultHoldModeName();
    }
    // The bound follows the table: with its four slots, modes 1 to 3 pass.
    if (mode > 0 && mode < static_cast<int32_t>(sizeof kHoldModeNames / sizeof kHoldModeNames[0])) {
        return kHoldModeNames[mode];
    }
    return "";
}

void CSettingsStore::read(EditorSettings& settings)
{
    try {
        const std::unique_ptr<platform::SettingsStorage> storage = platform::openSettingsStorage(settingsName_);
        if (storage && storage->load()) {
            int32_t overMode = 0;
            if (storage->readInt(kOverMode, overMode)) {
                settings.overMode = overMode;
            }
            readSwitch(*storage, kNoLatencyMode, settings.noLatencyMode);
            readSwitch(*storage, kShowPresetsPath, settings.showPresetsPath);
            readSwitch(*storage, kBackwardCompatibilityMode, settings.backwardCompatibilityMode);
            std::string presetPath;
            if (storage->readString(kPresetPath, presetPath)) {
                settings.presetPath = presetPath;
            }
            // Missing, or anything but an offered zoom, is "Auto".
            int32_t zoom = 0;
            settings.zoom = storage->readInt(kZoom, zoom) ? gui::validZoomChoice(zoom) : 0;
        }
        // Also reached when there is no storage or nothing loads, so an untouched record counts as
        // stored and is not written.
        stored_ = settings;
    } catch (...) {
        // Out of memory: the record keeps what it held; nothing is known to be stored.
    }
    // Placed after the try block so that the hook runs after a failed read too.
    afterRead(settings);
}

bool CSettingsStore::write(const EditorSettings& settings)
{
    // Returns before the storage is opened, and without calling afterWrite.
    if (sameAsStored(settings, stored_)) {
        return true;
    }
    try {
        const std::unique_ptr<platform::SettingsStorage> storage = platform::openSettingsStorage(settingsName_);
        if (!storage) {
            return false;
        }
        storage->writeInt(kOverMode, settings.overMode);
        storage->writeInt(kNoLatencyMode, asSwitch(settings.noLatencyMode));
        storage->writeString(kPresetPath, settings.presetPath);
        storage->writeInt(kShowPresetsPath, asSwitch(settings.showPresetsPath));
        storage->writeInt(kBackwardCompatibilityMode, asSwitch(settings.backwardCompatibilityMode));
        // "Auto" is the absence of the value; one stored before is overwritten with 0 (also
        // "Auto"), since a registry key keeps the values a write leaves out.
        if (gui::validZoomChoice(settings.zoom) != 0 || gui::validZoomChoice(stored_.zoom) != 0) {
            storage->writeInt(kZoom, gui::validZoomChoice(settings.zoom));
        }
        if (!storage->save()) {
            return false;
        }
        // Updated only once save has succeeded: after a failed save stored_ still holds the old
        // values, so the next write tries again.
        stored_ = settings;
    } catch (...) {
        return false;
    }
    afterWrite(settings);
    return true;
}
