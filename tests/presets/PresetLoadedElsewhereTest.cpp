// A preset file loaded other than through the Load menu (a host's preset browser): the
// preset bar of an open window selects and shows it as the Load menu's load of that file
// does, and a window opened after a load made with it closed finds it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/PresetFileWriter.h"
#include "editor/EditorFixture.h"
#include "effect/EdgeformParameters.h"
#include "presets/CPresetBar.h"
#include "presets/CPresetFolder.h"

namespace {

namespace fs = std::filesystem;
using edgeform::kGain;

// The bar's Load button and next arrow in the 410-pixel window.
constexpr int32_t kLoadX = 63;
constexpr int32_t kLoadY = 12;
constexpr int32_t kNextX = 114;
constexpr int32_t kNextY = 12;
const std::string kFolderMark = " \xC2\xBB ";

class PresetLoadedElsewhere : public editor_test::EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        folder = presetsFolder();
        // Namesakes in two folders: a lookup by name finds the first, Drums/Pad.
        writePreset("Drums/Pad.kpt", 0.2f);
        writePreset("Keys/Pad.kpt", 0.4f);
        writePreset("Keys/Zither.kpt", 0.6f);
    }

    /// Writes a preset file whose Gain is `gain` (normalised) at `relative` in the folder.
    void writePreset(const std::string& relative, float gain)
    {
        const fs::path path = fs::path(folder) / relative;
        fs::create_directories(path.parent_path());
        std::string error;
        ASSERT_TRUE(testing_host::writePresetFile(path.string(), {{kGain, gain}}, error)) << error;
    }

    /// What a host's preset browser does: the Load menu's load of `file`, then the notice
    /// with the path it has for it, `given` (the file's own by default).
    void hostLoads(const std::string& file, const std::string& given = "")
    {
        char error[CCorvelEffect::kErrorTextSize] = {};
        ASSERT_TRUE(effect->loadPresetFile(file.c_str(), error)) << error;
        effect->presetFileLoaded(given.empty() ? file.c_str() : given.c_str());
        idle();
    }

    std::string programName()
    {
        // As the host reads it.
        char name[CCorvelEffect::kHostTextSize] = {};
        dispatch(effGetProgramName, 0, 0, name);
        return name;
    }

    CPresetBar& bar() { return *editor->getPresetBar(); }
    /// A file in the presets folder, as the bar writes its paths (the stub backend's "/").
    std::string path(const std::string& relative) const { return folder + "/" + relative; }

    std::string folder;
};

TEST_F(PresetLoadedElsewhere, AnOpenWindowSelectsTheFileItselfAndStepsOnFromIt)
{
    // The host's path and a factory preset's path inside the presets folder.
    for (const std::string& given : {path("Keys/Pad.kpt"), std::string("Keys/Pad.kpt")}) {
        SCOPED_TRACE(given);
        createEffect();
        ASSERT_TRUE(openWindow());
        idle();
        EXPECT_EQ(bar().getShownName(), "(Default 1)");
        hostLoads(path("Keys/Pad.kpt"), given);
        EXPECT_EQ(bar().getShownName(), "Keys" + kFolderMark + "Pad");
        // Save's "Overwrite current preset" and Delete act on this file.
        EXPECT_EQ(bar().selectedPath(), path("Keys/Pad.kpt"));
        EXPECT_TRUE(bar().isDeleteShown());
        click(kNextX, kNextY);
        EXPECT_EQ(bar().getShownName(), "Keys" + kFolderMark + "Zither");
        EXPECT_FLOAT_EQ(parameter(kGain), 0.6f);
        closeWindow();
        EXPECT_EQ(programName(), "Zither");
        destroyEffect();
    }
}

TEST_F(PresetLoadedElsewhere, AFileWrittenSinceTheWindowOpenedIsFoundAndOneOutsideIsLookedUpByName)
{
    createEffect();
    ASSERT_TRUE(openWindow());
    idle();
    writePreset("Strings/Bowed.kpt", 0.3f);
    hostLoads(path("Strings/Bowed.kpt"));
    EXPECT_EQ(bar().getShownName(), "Strings" + kFolderMark + "Bowed");
    EXPECT_EQ(bar().selectedPath(), path("Strings/Bowed.kpt"));

    // While the Load menu is open it holds on to the list: a newer file is shown by its
    // name, and the list stays the one the menu shows.
    const CPresetFolder* listed = bar().getTree();
    press(kLoadX, kLoadY);
    ASSERT_EQ(frame().getPopupCount(), 1u);
    writePreset("Strings/Plucked.kpt", 0.5f);
    hostLoads(path("Strings/Plucked.kpt"));
    EXPECT_EQ(bar().getShownName(), "(Plucked)");
    EXPECT_EQ(bar().getTree(), listed);
    pressKey(platform::Key::kEscape);
    EXPECT_EQ(frame().getPopupCount(), 0u);
    hostLoads(path("Strings/Plucked.kpt"));
    EXPECT_EQ(bar().getShownName(), "Strings" + kFolderMark + "Plucked");

    // A file the Load menu does not list: shown by its name, nothing selected.
    const std::string outside = (home->path / "Elsewhere.kpt").string();
    fs::copy_file(path("Keys/Zither.kpt"), outside);
    hostLoads(outside);
    EXPECT_EQ(bar().getShownName(), "(Elsewhere)");
    EXPECT_EQ(bar().selectedPath(), "");
    EXPECT_FLOAT_EQ(parameter(kGain), 0.6f);
}

TEST_F(PresetLoadedElsewhere, WithTheWindowClosedTheProgramTakesTheFilesNameAndTheNextWindowFindsIt)
{
    // A file renamed since it was saved: its program is still named for the old file.
    fs::rename(path("Keys/Zither.kpt"), path("Keys/Harp.kpt"));
    createEffect();
    hostLoads(path("Keys/Harp.kpt"));
    EXPECT_EQ(programName(), "Harp");
    ASSERT_TRUE(openWindow());
    idle();
    EXPECT_EQ(bar().getShownName(), "Keys" + kFolderMark + "Harp");
    EXPECT_EQ(bar().selectedPath(), path("Keys/Harp.kpt"));
    EXPECT_FLOAT_EQ(parameter(kGain), 0.6f);
}

}  // namespace
