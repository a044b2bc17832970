// The per-user settings through the editor: read once when the effect is made, written
// when it goes and only when a value changed; the options menu built from them.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "EditorFixture.h"
#include "editor/CClipLight.h"
#include "editor/COptionsButton.h"
#include "platform/stub/StubSettings.h"
#include "presets/CPresetBar.h"
#include "sdk/gui/CPopupMenuView.h"

namespace editor_test {
namespace {

// Must match the name the effect stores under, or stored() finds nothing and prepared values are
// not read.
constexpr const char* kSettingsName = "Edgeform (Native)";

class EditorSettingsTest : public EditorFixture {
protected:
    // Answers a marker for a missing name, so a test can tell "not written" from an empty value.
    std::string stored(const std::string& name)
    {
        for (const auto& [key, value] : platform::stubStoredSettings(kSettingsName)) {
            if (key == name) {
                return value;
            }
        }
        return "<none>";
    }
    // Opens the options menu with a click, then moves, presses and releases over the entry. Needs
    // an open window. A failed assertion here leaves only this helper, not the calling test.
    void chooseOption(int32_t index)
    {
        click(60, 38);
        CPopupMenuView* list = frame().getPopup(0);
        ASSERT_NE(list, nullptr);
        platform::WindowEvent event;
        event.x = 30;
        // Relative to the popup: five units below the entry's top edge, to land inside its row.
        event.y = list->entryTop(index) + 5;
        event.button = 1;
        for (auto type : {platform::WindowEvent::Type::kMotion, platform::WindowEvent::Type::kButtonPress,
                          platform::WindowEvent::Type::kButtonRelease}) {
            event.type = type;
            popupEvent(list->getSurface(), event);
        }
    }
};

// Covers two lifetimes, one without a window and one with; the count spans both.
TEST_F(EditorSettingsTest, AnEffectMadeAndEndedWithoutChangesWritesNothing)
{
    createEffect();
    destroyEffect();
    createEffect();
    ASSERT_TRUE(openWindow());
    idle();
    closeWindow();
    destroyEffect();
    EXPECT_EQ(platform::stubSettingsWrites(), 0);
}

// Entry 4 stands for hold mode 2, so "2" has to reach the store and come back in the second
// effect.
TEST_F(EditorSettingsTest, AChangedHoldModeIsWrittenAndReadByTheNextInstance)
{
    createEffect();
    ASSERT_TRUE(openWindow());
    chooseOption(4);   // hold 5 seconds
    destroyEffect();
    EXPECT_EQ(platform::stubSettingsWrites(), 1);
    EXPECT_EQ(stored("OverMode"), "2");

    createEffect();
    ASSERT_TRUE(openWindow());
    EXPECT_TRUE(editor->getOptionsButton()->isCheckEntry(4));
    EXPECT_EQ(editor->getClipLight(0)->getHoldMode(), 2);
    const std::vector<std::string> reads = platform::stubSettingsReads();
    const std::vector<std::string> order = {
        "OverMode", "No Latency Mode", "Show Presets Path", "Backward Compatibility Mode", "PresetPath", "Zoom"};
    // The read log holds both instances' reads, so only the last six are compared; this check
    // keeps end() - 6 inside the vector.
    ASSERT_GE(reads.size(), order.size());
    EXPECT_EQ(std::vector<std::string>(reads.end() - 6, reads.end()), order);
}

// Mode 3 matches none of the entries 2 to 4, yet it is passed on unchanged rather than clamped.
TEST_F(EditorSettingsTest, AStoredHoldModeOutsideTheMenuChecksNoEntryAndReachesTheLights)
{
    platform::stubStoreSettings(kSettingsName, {{"OverMode", "3"}});
    createEffect();
    ASSERT_TRUE(openWindow());
    for (int32_t entry : {2, 3, 4}) {
        EXPECT_FALSE(editor->getOptionsButton()->isCheckEntry(entry)) << entry;
    }
    EXPECT_EQ(editor->getClipLight(2)->getHoldMode(), 3);
}

// No window is needed, since the settings are read on creation. "many" falls back to 0, while "7"
// is a number and becomes 1.
TEST_F(EditorSettingsTest, GarbledValuesKeepTheirDefaults)
{
    platform::stubStoreSettings(kSettingsName,
                                {{"OverMode", "many"}, {"Show Presets Path", "7"}, {"No Latency Mode", "\x01\xff"}});
    createEffect();
    EXPECT_EQ(editor->getSettings().overMode, 0);
    EXPECT_EQ(editor->getSettings().showPresetsPath, 1) << "non-zero reads as on";
    EXPECT_EQ(editor->getSettings().noLatencyMode, 0);
    EXPECT_EQ(editor->getSettings().presetPath, presetsFolder());
}

TEST_F(EditorSettingsTest, TheDitherEntryMarksThePresetAsEdited)
{
    createEffect();
    ASSERT_TRUE(openWindow());
    chooseOption(0);
    EXPECT_TRUE(effect->getDitherMenuState());
    // Both start as true, so a false cleanA can only come from the call.
    bool cleanA = true;
    bool cleanB = true;
    int32_t slot = -1;
    editor->getPresetBar()->getCompareState(cleanA, cleanB, slot);
    EXPECT_FALSE(cleanA) << "dither is part of a preset: the live slot is edited";
    EXPECT_TRUE(cleanB);
}

// The live setting is 0 right after the choice; the stored one is checked after destroyEffect,
// which writes it.
TEST_F(EditorSettingsTest, ThePathOptionChangesTheNameDisplayAtOnce)
{
    createEffect();
    ASSERT_TRUE(openWindow());
    chooseOption(6);
    EXPECT_EQ(editor->getSettings().showPresetsPath, 0);
    destroyEffect();
    EXPECT_EQ(stored("Show Presets Path"), "0");
}

}  // namespace
}  // namespace editor_test
