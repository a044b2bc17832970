// The editor's settings record through the registry storage, as the plug-in keeps it.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/win32/Win32SettingsStorage.h"
#include "presets/CSettingsStore.h"
#include "presets/EditorSettings.h"

namespace {

// Keeps one registry key per test process, cleared before and after each test, so that several
// stores made in turn under the same name see each other's values and nothing older.
class Win32SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteKeyA(HKEY_CURRENT_USER, keyPath.c_str()); }
    void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, keyPath.c_str()); }

    const std::string name = "Edgeform Test Store " + std::to_string(GetCurrentProcessId());
    // Uses name, so it must be declared after it.
    const std::string keyPath = platform::settingsKeyPath(name);
};

// Passes a record from one store to a second one and then looks at the raw values. The inner block
// ends the first store before the second is built, so what the second reads has to come from the
// registry.
TEST_F(Win32SettingsStoreTest, ARecordWrittenAtDestructionIsReadAtTheNextConstruction)
{
    EditorSettings changed;
    changed.presetPath = "C:\\Default";
    {
        CSettingsStore store(name);
        store.read(changed); // first use: no key, the record keeps what it held
        EXPECT_EQ(changed.overMode, 0);
        EXPECT_EQ(changed.showPresetsPath, 1);
        EXPECT_EQ(changed.presetPath, "C:\\Default");
        changed.overMode = 2;
        changed.showPresetsPath = 5; // a switch is stored as 0 or 1
        changed.presetPath = "E:\\My Presets";
        EXPECT_TRUE(store.write(changed));
    }
    EditorSettings next;
    // Differs from the saved path, so the check below fails if read() leaves the text alone.
    next.presetPath = "the default";
    CSettingsStore store(name);
    store.read(next);
    EXPECT_EQ(next.overMode, 2);
    EXPECT_EQ(next.noLatencyMode, 0);
    EXPECT_EQ(next.showPresetsPath, 1);
    EXPECT_EQ(next.backwardCompatibilityMode, 0);
    EXPECT_EQ(next.presetPath, "E:\\My Presets");

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    // Without a data buffer the call gives just type and size. For the path that size must be 13,
    // the characters without a terminator.
    EXPECT_EQ(RegQueryValueExA(key, "Show Presets Path", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(RegQueryValueExA(key, "PresetPath", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, std::string("E:\\My Presets").size());
    RegCloseKey(key);
}

TEST_F(Win32SettingsStoreTest, TheZoomIsADwordWrittenOnlyOnceChosenAndAnythingElseReadsAsAuto)
{
    {
        EditorSettings settings;
        CSettingsStore store(name);
        store.read(settings);
        settings.overMode = 1;
        EXPECT_TRUE(store.write(settings));
    }
    HKEY key = nullptr;
    // The right to set values is needed for the garbled entries further down. The handle stays
    // open while the stores work on the same key.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key, "Zoom", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND)
        << "\"Auto\" is not written while it was never chosen";
    {
        EditorSettings settings;
        CSettingsStore store(name);
        store.read(settings);
        EXPECT_EQ(settings.zoom, 0);
        settings.zoom = 200;
        EXPECT_TRUE(store.write(settings));
    }
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    ASSERT_EQ(RegQueryValueExA(key, "Zoom", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 200u);

    // Each entry is wrong in its own way. The first is a proper DWORD holding 175. The second is
    // text that takes four bytes with its terminator, as many as a DWORD, so size alone cannot
    // tell it apart. The third has the low byte of 200 but only that byte. The explicit lengths
    // keep the zero bytes in the strings.
    const struct {
        const char* what;
        DWORD type;
        std::string bytes;
    } garbled[] = {
        {"a zoom not offered", REG_DWORD, std::string("\xaf\0\0\0", 4)},
        {"a string", REG_SZ, std::string("200", 4)},
        {"too short", REG_BINARY, std::string("\xc8", 1)},
    };
    for (const auto& c : garbled) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(RegSetValueExA(key, "Zoom", 0, c.type, reinterpret_cast<const BYTE*>(c.bytes.data()),
                                 static_cast<DWORD>(c.bytes.size())),
                  ERROR_SUCCESS);
        EditorSettings settings;
        // Starts at a value other than 0, so the result shows that read() sets the zoom back to 0
        // and does not just leave it as it was.
        settings.zoom = 150;
        CSettingsStore store(name);
        store.read(settings);
        EXPECT_EQ(settings.zoom, 0);
        EXPECT_EQ(settings.overMode, 1) << "the other values are read as before";
    }
    RegCloseKey(key);
}

} // namespace
