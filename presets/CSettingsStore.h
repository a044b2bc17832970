#pragma once
// The editor's per-user options, kept between uses of the plug-in.

#include <cstdint>
#include <string>

#include "presets/EditorSettings.h"

/// Reads and writes an EditorSettings record under one settings name through the
/// platform's settings storage. Writing is skipped while the record still holds what was
/// read: hosts create and destroy effects while scanning, and a scan must write nothing.
/// Not thread-safe. [main thread]
class CSettingsStore {
public:
    /// `settingsName` names the stored settings (for instance the product's name).
    explicit CSettingsStore(const std::string& settingsName);
    virtual ~CSettingsStore();
    CSettingsStore(const CSettingsStore&) = delete;
    CSettingsStore& operator=(const CSettingsStore&) = delete;

    /// Called after write() stored the record.
    virtual void afterWrite(const EditorSettings&) {}
    /// Called after read() filled the record, also when nothing was stored.
    virtual void afterRead(const EditorSettings&) {}

    /// The name of clip-light hold mode 0: "Hold Indefinitely".
    virtual const char* defaultHoldModeName() const;
    /// 0 → defaultHoldModeName(), 1 "Hold 2 Seconds", 2 "Hold 5 Seconds", 3 "Disable
    /// Over", any other mode "".
    virtual const char* holdModeName(int32_t mode) const;

    /// Reads the values into `settings` in the order "OverMode", "No Latency Mode", "Show
    /// Presets Path", "Backward Compatibility Mode", "PresetPath"; each missing or bad
    /// value keeps the setting's current value; the three switches become 1 when
    /// non-zero. Remembers what the record holds after reading. Never throws.
    void read(EditorSettings& settings);

    /// Writes the five values in the order "OverMode", "No Latency Mode", "PresetPath",
    /// "Show Presets Path", "Backward Compatibility Mode" (switches as 0 or 1), but only
    /// when the record differs from what read() left, or from the defaults before any
    /// read(), or from what the last write stored. True when written or when nothing
    /// needed writing; false when storing failed. Never throws.
    bool write(const EditorSettings& settings);

private:
    std::string settingsName_;
    EditorSettings stored_; // what the storage holds as far as this object knows
};
