#pragma once
// Test control of the stub platform backend's settings storage: values are kept in
// memory per settings name and shared by every storage object of that name, so what one
// instance saves is what the next one loads.

#include <string>
#include <utility>
#include <vector>

namespace platform {

/// How many save() calls succeeded since the last stubResetSettings, for every name.
/// [any thread]
int stubSettingsWrites();

/// The values last saved under `settingsName`, as text in their saved order (integers
/// as decimal text); empty when nothing was saved. [any thread]
std::vector<std::pair<std::string, std::string>> stubStoredSettings(const std::string& settingsName);

/// Stores `values` under `settingsName` as though a save() had written them, without
/// counting a write: a test's way to arrange what a later load() finds. [any thread]
void stubStoreSettings(const std::string& settingsName, const std::vector<std::pair<std::string, std::string>>& values);

/// The value names asked for through readInt and readString since the last
/// stubResetSettings, in the order asked, for every name. [any thread]
std::vector<std::string> stubSettingsReads();

/// Makes every save() from now on fail (true) or succeed again (false). [any thread]
void stubSetSettingsSaveFails(bool fails);

/// Forgets every stored value, read and write and the failing saves. [any thread]
void stubResetSettings();

} // namespace platform
