// The registry settings storage: values below HKEY_CURRENT_USER under a settings name of
// the test's own, removed afterwards.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/SettingsStorage.h"
#include "platform/win32/Win32SettingsStorage.h"

namespace {

// A settings name no installed plug-in uses; each test runs in its own process.
std::string testSettingsName()
{
    // The process id keeps test processes that run at the same time out of each other's key.
    return "Edgeform Test " + std::to_string(GetCurrentProcessId());
}

// Gives each test an empty place in the registry and two ways into it: through the storage under
// test, and through direct registry calls that check or prepare what the storage sees.
class Win32SettingsStorageTest : public ::testing::Test {
protected:
    // The key is removed beforehand too, because a run that was cut short may have left one behind
    // and process ids are used again.
    void SetUp() override { removeKey(); }
    void TearDown() override { removeKey(); }

    // The result is ignored, since a key that does not exist is the usual case in SetUp.
    void removeKey() const { RegDeleteKeyA(HKEY_CURRENT_USER, keyPath.c_str()); }

    bool keyExists() const
    {
        HKEY key = nullptr;
        // Opening never creates a key, so asking does not change the answer.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(key);
        return true;
    }

    // Sets a value as another writer would, with any type and size.
    void setRaw(const char* name, DWORD type, const void* data, DWORD size) const
    {
        HKEY key = nullptr;
        // RegCreateKeyA opens the key when it already exists, so a test may call this repeatedly
        // and overwrite the value.
        ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, keyPath.c_str(), &key), ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // Opens a fresh storage and loads it. load() answers false without a key, so a test must have
    // saved or set something first. The checks are EXPECTs because a fatal ASSERT cannot be used
    // in a function that returns a value.
    std::unique_ptr<platform::SettingsStorage> loaded() const
    {
        auto storage = platform::openSettingsStorage(name);
        EXPECT_NE(storage, nullptr);
        if (storage != nullptr) {
            EXPECT_TRUE(storage->load());
        }
        return storage;
    }

    // Writes the text through a storage of its own and hands back the result of save(), so the
    // caller decides how to treat a failure.
    bool saveText(const std::string& text) const
    {
        auto storage = platform::openSettingsStorage(name);
        storage->writeString("PresetPath", text);
        return storage->save();
    }

    const std::string name = testSettingsName();
    // Built from name, so it must stay declared after it: members are initialised in the order of
    // declaration.
    const std::string keyPath = platform::settingsKeyPath(name);
};

TEST_F(Win32SettingsStorageTest, ValuesSavedByOneStorageAreReadByTheNext)
{
    {
        auto storage = platform::openSettingsStorage(name);
        storage->writeInt("OverMode", 7);
        storage->writeInt("No Latency Mode", 1);
        storage->writeString("PresetPath", "C:\\Users\\me\\Presets\\Drums");
        storage->writeInt("Show Presets Path", 0);
        // A negative number must survive the trip through an unsigned DWORD: -2 has the bits
        // 0xFFFFFFFE and has to come back as -2.
        storage->writeInt("Backward Compatibility Mode", -2);
        storage->writeInt("OverMode", 2); // given twice: the last value counts
        EXPECT_FALSE(keyExists()) << "nothing is written before save()";
        EXPECT_TRUE(storage->save());
    }
    auto storage = loaded();
    int32_t value = 0;
    EXPECT_TRUE(storage->readInt("OverMode", value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(storage->readInt("No Latency Mode", value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(storage->readInt("Show Presets Path", value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(storage->readInt("Backward Compatibility Mode", value));
    EXPECT_EQ(value, -2);
    std::string text;
    EXPECT_TRUE(storage->readString("PresetPath", text));
    EXPECT_EQ(text, "C:\\Users\\me\\Presets\\Drums");
    // The key exists and is loaded here, so these two show that a single missing value is refused
    // on its own.
    EXPECT_FALSE(storage->readInt("Never Written", value));
    EXPECT_FALSE(storage->readString("Never Written", text));
}

// Reads the values back with the registry's own calls, so that a mistake made alike in saving and
// loading would still show.
TEST_F(Win32SettingsStorageTest, IntegersAreDwordsAndTextsAreStoredWithoutTerminator)
{
    const std::string path = "D:\\Presets";
    {
        auto storage = platform::openSettingsStorage(name);
        storage->writeInt("OverMode", 1);
        storage->writeInt("No Latency Mode", 0);
        storage->writeString("PresetPath", path);
        storage->writeInt("Show Presets Path", 1);
        storage->writeInt("Backward Compatibility Mode", 1);
        ASSERT_TRUE(storage->save());
    }
    struct Expected {
        const char* name;
        DWORD type;
        DWORD size;
    };
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    for (const Expected& expected :
         {Expected{"OverMode", REG_DWORD, 4}, Expected{"No Latency Mode", REG_DWORD, 4},
          Expected{"PresetPath", REG_SZ, static_cast<DWORD>(path.size())}, Expected{"Show Presets Path", REG_DWORD, 4},
          Expected{"Backward Compatibility Mode", REG_DWORD, 4}}) {
        SCOPED_TRACE(expected.name);
        char data[64] = {};
        DWORD type = 0;
        // The size goes in as the room in the buffer and comes back as the bytes stored, so it is
        // set anew for each value. "D:\Presets" must come back as 10, with no eleventh byte for a
        // terminator.
        DWORD size = sizeof data;
        ASSERT_EQ(RegQueryValueExA(key, expected.name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, expected.type);
        EXPECT_EQ(size, expected.size);
        if (expected.type == REG_SZ) {
            EXPECT_EQ(std::string(data, size), path);
        }
    }
    RegCloseKey(key);
}

TEST_F(Win32SettingsStorageTest, APresetPathIsReadUpTo260Bytes)
{
    struct Case {
        size_t length;
        bool readable;
    };
    for (const Case c : {Case{0, true}, Case{259, true}, Case{260, true}, Case{261, false}, Case{600, false}}) {
        SCOPED_TRACE(c.length);
        std::string path = "C:\\";
        // resize() also shortens: length 0 cuts "C:\" away and leaves an empty text, which must
        // still be read and replace "default". At 261 saving succeeds but reading is refused, and
        // "default" stays.
        path.resize(c.length, 'p');
        ASSERT_TRUE(saveText(path));
        auto storage = loaded();
        std::string text = "default";
        EXPECT_EQ(storage->readString("PresetPath", text), c.readable);
        EXPECT_EQ(text, c.readable ? path : "default");
    }
}

TEST_F(Win32SettingsStorageTest, ATextStoredWithItsTerminatorReadsWithoutIt)
{
    // The eight bytes are six characters, the zero written out and the literal's own zero. Both
    // zeros must be gone from the text read.
    setRaw("PresetPath", REG_SZ, "C:\\Old\0", 8);
    auto storage = loaded();
    std::string text;
    EXPECT_TRUE(storage->readString("PresetPath", text));
    EXPECT_EQ(text, "C:\\Old");
}

TEST_F(Win32SettingsStorageTest, AnIntegerOfAnotherSizeReadsAsMissing)
{
    // The low byte comes first, so two, four or eight of these bytes all mean 3. A refusal can
    // therefore only come from the size.
    const unsigned char bytes[8] = {3, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        DWORD size;
        bool readable;
    };
    for (const Case c : {Case{2, false}, Case{4, true}, Case{8, false}}) {
        SCOPED_TRACE(c.size);
        setRaw("OverMode", REG_DWORD, bytes, c.size);
        auto storage = loaded();
        int32_t value = -1;
        EXPECT_EQ(storage->readInt("OverMode", value), c.readable);
        EXPECT_EQ(value, c.readable ? 3 : -1);
    }
}

// A failed load() and failed reads must leave the caller's variables untouched, so defaults set
// beforehand stay valid, and must not create the key as a side effect.
TEST_F(Win32SettingsStorageTest, WithoutAKeyNothingIsReadAndNothingIsCreated)
{
    auto storage = platform::openSettingsStorage(name);
    EXPECT_FALSE(storage->load());
    int32_t value = 5;
    std::string text = "kept";
    EXPECT_FALSE(storage->readInt("OverMode", value));
    EXPECT_FALSE(storage->readString("PresetPath", text));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(keyExists());
}

TEST_F(Win32SettingsStorageTest, NothingIsReadBeforeLoad)
{
    const DWORD mode = 1;
    // The value is in the registry before the storage is opened, so the first failed read shows
    // that opening alone fetches nothing.
    setRaw("OverMode", REG_DWORD, &mode, sizeof mode);
    auto storage = platform::openSettingsStorage(name);
    int32_t value = 0;
    EXPECT_FALSE(storage->readInt("OverMode", value));
    ASSERT_TRUE(storage->load());
    EXPECT_TRUE(storage->readInt("OverMode", value));
    EXPECT_EQ(value, 1);
}

TEST_F(Win32SettingsStorageTest, AKeyThatCannotBeMadeIsNotSaved)
{
    // A key name may hold 255 characters; an empty settings name would write into the
    // family's shared key, and a backslash would reach into a key below another name.
    for (const std::string& bad : {std::string(300, 'k'), std::string(), std::string("..\\Other")}) {
        SCOPED_TRACE(bad);
        auto storage = platform::openSettingsStorage(bad);
        storage->writeInt("OverMode", 1);
        EXPECT_FALSE(storage->save());
        EXPECT_FALSE(storage->load());
    }
    HKEY key = nullptr;
    // The shared parent key may be absent, and then there is nothing to check. If it exists, the
    // empty name must not have left a value in it.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Kelt Plugins", 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        DWORD size = 0;
        // With no data buffer the call only tells whether the value exists.
        EXPECT_NE(RegQueryValueExA(key, "OverMode", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
}

} // namespace
