// The preset bar on the stub window: the presets tree, the name display, stepping,
// loading, saving, deleting, Browse and A/B compare, with scripted dialogs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/PresetFileWriter.h"
#include "EditorFixture.h"
#include "effect/EdgeformParameters.h"
#include "platform/stub/StubClock.h"
#include "platform/stub/StubFileChooser.h"
#include "platform/stub/StubMessageBox.h"
#include "presets/CMenuButton.h"
#include "presets/CPresetBar.h"
#include "sdk/gui/CModalDialog.h"
#include "sdk/gui/CPopupMenuView.h"

namespace editor_test {
namespace {

namespace fs = std::filesystem;
using edgeform::kGain;
using edgeform::kThreshold;

// Places of the bar's controls in the 410-pixel window.
constexpr CPoint kCompare{23, 12};
constexpr CPoint kLoad{63, 12};
constexpr CPoint kPrevious{93, 12};
constexpr CPoint kNext{114, 12};
constexpr CPoint kSave{311, 12};
constexpr CPoint kBrowse{349, 12};
constexpr CPoint kDelete{387, 12};

// Shared base of the tests here. A test writes its preset files first, then calls openWith, then
// drives the bar through clicks, keys and idle calls. Results are read back from the shown name,
// the parameters and the files on disk.
class PresetBar : public EditorFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs before this one adds to it, and the presets folder exists before
        // the effect is created, so tests can fill it before the window opens.
        EditorFixture::SetUp();
        folder = presetsFolder();
        fs::create_directories(folder);
    }

    /// Writes a preset file whose Gain is `gain` (normalised), at `relative` in the folder.
    void writePreset(const std::string& relative, float gain)
    {
        const fs::path path = fs::path(folder) / relative;
        // Makes the subfolder a name such as "Drums/Kick.kpt" needs; for a plain "A.kpt" the
        // parent is the presets folder itself, and creating a folder that exists does no harm.
        fs::create_directories(path.parent_path());
        std::string error;
        // An ASSERT in a helper ends the helper alone: the test is marked as failed but goes on
        // with its next line. The same holds for openWith, answerDialog and chooseInMenu.
        ASSERT_TRUE(testing_host::writePresetFile(path.string(), {{kGain, gain}}, error)) << error;
    }

    // Creates the effect, opens its window and lets one idle pass. The host calls made while
    // opening are then cleared, so a later countCalls sees just what the test itself caused.
    void openWith(int channels = 2)
    {
        createEffect(channels);
        ASSERT_TRUE(openWindow());
        idle();
        clearHostCalls();
    }

    // Asks the editor for the bar at each use instead of keeping a pointer, so tests that close
    // and reopen the window reach the new one. The window must be open.
    CPresetBar& bar() { return *editor->getPresetBar(); }
    std::string shown() { return bar().getShownName(); }

    void clickAt(const CPoint& point) { click(point.x, point.y); }

    /// The modal dialog shown now, or null.
    CModalDialog* dialog() { return dynamic_cast<CModalDialog*>(frame().getModalView()); }
    // Answers through the keyboard: Return stands for OK and Escape for Cancel. A question that
    // leads to a second dialog needs a second call.
    void answerDialog(bool ok)
    {
        ASSERT_NE(dialog(), nullptr);
        pressKey(ok ? platform::Key::kReturn : platform::Key::kEscape);
    }

    /// Chooses entry `index` of the open pop-up list `level` (0 the top one).
    void chooseInMenu(size_t level, int32_t index)
    {
        CPopupMenuView* list = frame().getPopup(level);
        ASSERT_NE(list, nullptr) << "no menu at level " << level;
        platform::WindowEvent event;
        event.x = 30;
        // Positions are relative to the pop-up's own surface, and five pixels below the entry's
        // top lies inside the entry. Separators and titles count in `index`, so the first preset
        // under a title and a separator is entry 2.
        event.y = list->entryTop(index) + 5;
        event.button = 1;
        event.type = platform::WindowEvent::Type::kMotion;
        popupEvent(list->getSurface(), event);
        event.type = platform::WindowEvent::Type::kButtonPress;
        // The list pointer is used again for the release below, so the menu has to stay open
        // through the press.
        popupEvent(list->getSurface(), event);
        event.type = platform::WindowEvent::Type::kButtonRelease;
        popupEvent(list->getSurface(), event);
    }

    /// Opens the Save menu and chooses `position`.
    void saveChoice(int32_t position)
    {
        // A press without a release is enough to open the menu. Position 1 overwrites at once, 2
        // overwrites after a question, and 3 saves under a new name.
        press(kSave.x, kSave.y);
        chooseInMenu(0, position);
    }

    // Path of the presets folder as a string, because dialog captions and chooser requests are
    // compared with it character by character.
    std::string folder;
};

// With no preset to step to, Next and Previous must do nothing at all: no error dialog, and no
// automation sent to the host.
TEST_F(PresetBar, AnEmptyFolderShowsTheProgramNameInParenthesesAndOpensNoMenu)
{
    openWith();
    EXPECT_EQ(shown(), "(Default 1)");
    EXPECT_EQ(bar().getTree(), nullptr);
    clickAt(kLoad);
    EXPECT_EQ(frame().getPopupCount(), 0u);
    clickAt(kNext);
    clickAt(kPrevious);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(countCalls(audioMasterAutomate), 0u);
}

TEST_F(PresetBar, AWindowWithAPresetLoadedAndTheMetersMoving)
{
    writePreset("Drums/Punchy Kick.kpt", 0.45f);
    openWith();
    clickAt(kNext);
    // The bytes C2 BB are the UTF-8 form of the » sign that stands between folder and preset name.
    EXPECT_EQ(shown(), "Drums \xC2\xBB Punchy Kick");
    // The host's automation moves the controls without marking the preset edited.
    effect->setParameterAutomated(edgeform::kRatio, 0.8f);
    effect->setParameterAutomated(kThreshold, 0.55f);
    effect->setParameterAutomated(edgeform::kRiseTime, 0.3f);
    // Loud and quiet blocks take turns while the clock moves 45 ms a round, 360 ms in all, so the
    // meters have changed by the time the picture is written.
    for (int i = 0; i < 8; ++i) {
        processBlock(i % 2 == 0 ? 0.7f : 0.2f, 1024);
        platform::stubAdvanceTickCount(45);
        idle();
    }
    EXPECT_EQ(shown(), "Drums \xC2\xBB Punchy Kick");
    writePng(std::string(EDGEFORM_RENDER_DIR) + "/window-with-preset");
}

// The mark ".kpt" may stand anywhere in the name, and the shown name ends before it: "Pad.kpt.bak"
// is listed as "Pad". Case counts, so "pad.KPT" is left out, and so is the name that begins with a
// dot. A directory holding the mark is listed too, as "Old".
TEST_F(PresetBar, OnlyNamesHoldingTheExactMarkAreListed)
{
    writePreset("Pad.kpt.bak", 0.6f);
    fs::create_directories(fs::path(folder) / "Old.kpt");
    writePreset("pad.KPT", 0.6f);
    writePreset(".hidden.kpt", 0.6f);
    openWith();
    const CPresetFolder* tree = bar().getTree();
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> names;
    for (int32_t i = 0; i < tree->getEntryCount(); ++i) {
        names.push_back(tree->getEntry(i).name);
    }
    // The comparison covers the order as well as the names, so a listing with "Pad" first would
    // fail.
    EXPECT_EQ(names, (std::vector<std::string>{"Old", "Pad"}));
}

TEST_F(PresetBar, TheNameShowsItsFolderAndTheEditMarkByTheOption)
{
    writePreset("Drums/Soft.kpt", 0.6f);
    openWith();
    clickAt(kNext);
    EXPECT_FLOAT_EQ(parameter(kGain), 0.6f);
    EXPECT_EQ(shown(), "Drums \xC2\xBB Soft");
    // Goes through the host's automation path, which changes the live value but must leave the
    // name unmarked; the click below changes a value through the window and does mark it.
    effect->setParameterAutomated(kThreshold, 0.3f);   // from the host: no mark
    EXPECT_EQ(shown(), "Drums \xC2\xBB Soft");
    click(99, 303, kControlKey);   // an edit in the window
    EXPECT_EQ(shown(), "Drums \xC2\xBB Soft*");
    editor->getSettings();
    // Changes what this bar shows and nothing more. The stored option still reads true afterwards,
    // so the folder part can vanish from the name while the setting keeps its value.
    bar().setShowPath(false);
    EXPECT_EQ(shown(), "Soft*");
    EXPECT_TRUE(editor->getSettings().showPresetsPath) << "the option itself is the menu's";
}

// An edit in the window marks the name in every form it takes; the bare name the
// program gets at closing has no mark.
struct EditMarkCase {
    // Describes the case in failure output and, with its spaces replaced, also becomes the end of
    // the test's name, so it must be unique among the cases.
    const char* what;
    bool presets;
    bool selectOne;
    // The mark goes inside the parentheses when no preset is selected, as in "(Default*)", and
    // right after the name when one is, as in "Soft*".
    const char* marked;
    const char* bare;
};

// GoogleTest finds this function by the argument's type and uses it to print the parameter;
// without it, a failure would show the struct as raw bytes.
void PrintTo(const EditMarkCase& c, std::ostream* out)
{
    *out << c.what;
}

class EditMark : public PresetBar, public ::testing::WithParamInterface<EditMarkCase> {};

TEST_P(EditMark, AnEditMarksTheNameWhateverItShows)
{
    const EditMarkCase& c = GetParam();
    if (c.presets) {
        writePreset("Soft.kpt", 0.6f);
    }
    openWith();
    if (c.selectOne) {
        clickAt(kNext);
    }
    // The same click is made in the three cases, so the differences in the name come from the
    // presets and the selection alone.
    click(99, 303, kControlKey); // an edit in the window
    EXPECT_EQ(shown(), c.marked);
    // With both arguments false, displayName leaves out the parentheses as well as the mark.
    EXPECT_EQ(bar().displayName(false, false), c.bare);
}

INSTANTIATE_TEST_SUITE_P(PresetBar, EditMark,
                         ::testing::Values(EditMarkCase{"no presets", false, false, "(No Presets*)", "No Presets"},
                                           EditMarkCase{"none selected", true, false, "(Default*)", "Default"},
                                           EditMarkCase{"a preset selected", true, true, "Soft*", "Soft"}),
                         [](const ::testing::TestParamInfo<EditMarkCase>& info) {
                             std::string name;
                             // GoogleTest accepts letters, digits and underscores in a test name,
                             // so each space becomes an underscore: "a preset selected" gives
                             // "a_preset_selected".
                             for (const char* c = info.param.what; *c != '\0'; ++c) {
                                 name += *c == ' ' ? '_' : *c;
                             }
                             return name;
                         });

// Stepping walks the tree in depth: A (0.1), then C inside folder B (0.2), then D (0.3). Each file
// has its own Gain, so the parameter tells which one was loaded.
TEST_F(PresetBar, NextWrapsToTheFirstAndPreviousFromNothingLoadsTheLast)
{
    writePreset("A.kpt", 0.1f);
    writePreset("B/C.kpt", 0.2f);
    writePreset("D.kpt", 0.3f);
    openWith();
    // Nothing is selected yet, so Previous starts from the end and lands on D; the Next after it
    // runs off the end and comes round to A.
    clickAt(kPrevious);
    EXPECT_FLOAT_EQ(parameter(kGain), 0.3f) << "the last preset";
    clickAt(kNext);
    EXPECT_FLOAT_EQ(parameter(kGain), 0.1f) << "wrapped to the first";
    clickAt(kNext);
    EXPECT_FLOAT_EQ(parameter(kGain), 0.2f) << "into the folder";
    EXPECT_EQ(shown(), "B \xC2\xBB C");
    clickAt(kPrevious);
    // The first of the two clicks goes from C back to A, the second from A round to D.
    clickAt(kPrevious);
    EXPECT_FLOAT_EQ(parameter(kGain), 0.3f) << "wrapped to the last";
}

TEST_F(PresetBar, AFailedLoadKeepsTheSelectionAndSaysWhy)
{
    writePreset("A.kpt", 0.1f);
    writePreset("B.kpt", 0.2f);
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the window opens and reads the folder.
    std::ofstream(fs::path(folder) / "C.kpt", std::ios::binary) << "not a preset at all";
    openWith();
    clickAt(kNext);
    clickAt(kNext);
    // Held by value, so the third click cannot change it. By now B is loaded, and C is the next
    // one to try.
    const PresetSelection before = bar().getSelection();
    clickAt(kNext);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->getCaption(), "Error loading preset file " + folder + "/C.kpt");
    EXPECT_FALSE(dialog()->getText().empty());
    answerDialog(true);
    // Both halves count: the selection still points at B, and Gain still holds B's 0.2, so the
    // failed file has altered neither.
    EXPECT_EQ(bar().getSelection().path[0], before.path[0]);
    EXPECT_FLOAT_EQ(parameter(kGain), 0.2f);
}

TEST_F(PresetBar, AFileFromANewerVersionIsAskedAboutInsideTheWindow)
{
    writePreset("A.kpt", 0.1f);
    writePreset("Later.kpt", 0.8f);
    {
        // The chunk's version word (big-endian, bytes 4 to 7) one above ours.
        std::fstream file(fs::path(folder) / "Later.kpt", std::ios::in | std::ios::out | std::ios::binary);
        // Byte 7 is the lowest of the four in big-endian order, so adding one there raises the
        // whole word by one, as long as that byte is below 255.
        file.seekg(7);
        const char low = static_cast<char>(file.get());
        // Reading moved the position on to byte 8. Seeking back aims at the same byte again, and a
        // file stream also needs a seek between a read and a write.
        file.seekp(7);
        file.put(static_cast<char>(low + 1));
    }
    platform::stubReset();
    openWith();
    clickAt(kNext);
    clickAt(kNext);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->getCaption(), "Warning");
    EXPECT_EQ(dialog()->getText(), CCorvelEffect::newerVersionQuestion());
    EXPECT_TRUE(platform::stubShownMessages().empty()) << "no box that waits";
    // Declining leaves A loaded, with its Gain and its name, as if the step had not been made.
    answerDialog(false);
    EXPECT_FLOAT_EQ(parameter(kGain), 0.1f);
    EXPECT_EQ(shown(), "A");

    // The selection is still A, so Next arrives at the same file and asks again; this time the
    // answer is yes and the file's 0.8 is loaded.
    clickAt(kNext);
    answerDialog(true);
    EXPECT_FLOAT_EQ(parameter(kGain), 0.8f);
    EXPECT_EQ(shown(), "Later");
    EXPECT_TRUE(platform::stubShownMessages().empty());
}

// Covers both ways through the menu: an entry that merely closes it, and a preset reached through
// a folder's submenu.
TEST_F(PresetBar, TheMenuLoadsAChoiceAndTheTitleDoesNothing)
{
    writePreset("Drums/Kick.kpt", 0.7f);
    writePreset("Lead.kpt", 0.4f);
    openWith();
    press(kLoad.x, kLoad.y);
    ASSERT_EQ(frame().getPopupCount(), 1u);
    writePng(std::string(EDGEFORM_RENDER_DIR) + "/window-preset-menu");
    chooseInMenu(0, 0);   // "Select a preset.."
    EXPECT_EQ(frame().getPopupCount(), 0u);
    EXPECT_EQ(countCalls(audioMasterAutomate), 0u);

    press(kLoad.x, kLoad.y);
    // Entries: title, separator, Drums (a submenu), Lead.
    CPopupMenuView* top = frame().getPopup(0);
    ASSERT_NE(top, nullptr);
    platform::WindowEvent over;
    // Motion alone has to open the submenu; no button is pressed until the preset itself is
    // chosen.
    over.type = platform::WindowEvent::Type::kMotion;
    over.x = 30;
    over.y = top->entryTop(2) + 5;
    popupEvent(top->getSurface(), over);
    ASSERT_EQ(frame().getPopupCount(), 2u) << "the folder's submenu opened";
    // The submenu has no title of its own, so entry 0 is already the preset Kick.
    chooseInMenu(1, 0);
    EXPECT_FLOAT_EQ(parameter(kGain), 0.7f);
    EXPECT_EQ(shown(), "Drums \xC2\xBB Kick");
}

// Lookup by name walks the tree in order, so "Soft" finds the one in A although B holds another.
// The host's program name has room for 23 bytes, so a longer preset name must be found again by
// its first 23.
TEST_F(PresetBar, LookupFindsTheFirstOfTwoNamesakesAndMatchesTwentyThreeBytes)
{
    writePreset("A/Soft.kpt", 0.1f);
    writePreset("B/Soft.kpt", 0.2f);
    writePreset("An Extraordinarily Long Preset Name.kpt", 0.3f);
    openWith();
    bar().showPresetName("Soft", true);
    EXPECT_EQ(shown(), "A \xC2\xBB Soft");
    bar().showPresetName("An Extraordinarily Long", true);   // a 23-byte program name
    EXPECT_EQ(shown(), "An Extraordinarily Long Preset Name");
    // A name that matches nothing is still shown, in parentheses, and clears the selection left by
    // the lookup before it.
    bar().showPresetName("Nothing Like It", true);
    EXPECT_EQ(shown(), "(Nothing Like It)");
    EXPECT_TRUE(bar().getSelection().isNone());
}

// Presets exist but none was chosen, so closing the window changes the program's name from
// "Default 1" to "Default".
TEST_F(PresetBar, ClosingWithNothingSelectedNamesTheProgramDefault)
{
    writePreset("A.kpt", 0.1f);
    openWith();
    closeWindow();
    // One byte longer than the limit and filled with zeros, so the text is terminated even when
    // the name takes the full length.
    char name[kVstMaxProgNameLen + 1] = {};
    dispatch(effGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, "Default");
}

TEST_F(PresetBar, ClosingWithoutAnyPresetKeepsTheProgramsName)
{
    openWith();
    closeWindow();
    // The second round checks that closing once did not alter the name in a way that shows up at
    // the next closing.
    ASSERT_TRUE(openWindow());
    closeWindow();
    char name[kVstMaxProgNameLen + 1] = {};
    dispatch(effGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, "Default 1");
}

TEST_F(PresetBar, SaveAsNewAddsTheExtensionOnceAndShowsTheBareName)
{
    // The chooser's first answer lies in this folder, so it has to exist before the save.
    fs::create_directories(fs::path(folder) / "Drums");
    openWith();
    // One answer comes without the extension and one with it; both must end in a file with exactly
    // one ".kpt".
    const struct {
        std::string answer;
        std::string file;
    } cases[] = {{folder + "/Drums/Kick", "Drums/Kick.kpt"}, {folder + "/Snare.kpt", "Snare.kpt"}};
    for (const auto& c : cases) {
        // The 4 keeps the chooser open for a while: the bar still waits right after the menu
        // choice, and the answer has arrived once idle(4) is through.
        platform::stubQueueChooserAnswer(platform::ChooserState::kChosen, c.answer, 4);
        saveChoice(3);
        EXPECT_TRUE(bar().isWaitingForDialog());
        clickAt(kNext);   // ignored while the dialog is open
        EXPECT_FLOAT_EQ(parameter(kGain), 0.5f);
        idle(4);
        EXPECT_FALSE(bar().isWaitingForDialog());
        EXPECT_TRUE(fs::exists(fs::path(folder) / c.file)) << c.file;
        EXPECT_FALSE(fs::exists(fs::path(folder) / (c.file + ".kpt")));
        EXPECT_EQ(shown(), presetBaseName(c.file));
    }
    const std::vector<platform::ChooserRequest> requests = platform::stubChooserRequests();
    // Guards the front() calls below, which are undefined on an empty list.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().title, "Save Preset...");
    EXPECT_EQ(requests.front().initialFolder, folder);
    EXPECT_EQ(requests.front().extension, "kpt");
    EXPECT_EQ(requests.front().owner, window().handle()) << "a modal dialog belongs to the editor's window";
    EXPECT_TRUE(bar().isDeleteShown());
}

// When the chooser cannot be used, the bar falls back to a text field of its own. The typed name
// is taken relative to the presets folder and gets the extension: "Room" becomes Room.kpt there.
TEST_F(PresetBar, WithoutADialogProgramTheNameIsAskedInTheWindow)
{
    platform::stubSetChooserUnavailable(true);
    openWith();
    saveChoice(3);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->hasTextField());
    writePng(std::string(EDGEFORM_RENDER_DIR) + "/window-save-prompt");
    typeText("Room");
    answerDialog(true);
    EXPECT_TRUE(fs::exists(fs::path(folder) / "Room.kpt"));

    // The same name again: the file is there now, so the bar asks first.
    saveChoice(3);
    typeText("Room");
    answerDialog(true);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->getCaption(), "Overwrite Preset?");
    answerDialog(false);
    platform::stubSetChooserUnavailable(false);
}

TEST_F(PresetBar, SavingAsNewOverAFileAsksOnceAndOnlyWhenTheDialogDidNot)
{
    writePreset("Kick.kpt", 0.1f);
    openWith();
    const fs::path kick = fs::path(folder) / "Kick.kpt";
    // Reads the file whole and in binary, and closes it on return, so no open handle stands in the
    // way of the next save.
    const auto bytesOf = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytesOf(kick);
    // The live Gain must differ from the 0.1 in the file; otherwise a real overwrite could leave
    // the same bytes, and the checks below could not tell it from a cancelled one.
    effect->setParameterAutomated(kGain, 0.9f);

    // The dialog answered without a question of its own: the bar asks, Cancel keeps the file.
    // The question names the file as the dialog gave it, with the extension added.
    platform::stubQueueChooserAnswer(platform::ChooserState::kChosen, folder + "/Kick");
    saveChoice(3);
    idle();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->getCaption(), "Overwrite Preset?");
    // The question names the file as the dialog answered it (with the extension added).
    EXPECT_EQ(dialog()->getText(),
              "Are you sure you want to overwrite " + folder + "/Kick.kpt?\n\tThis action cannot be undone.");
    answerDialog(false);
    EXPECT_EQ(bytesOf(kick), before);

    platform::stubQueueChooserAnswer(platform::ChooserState::kChosen, folder + "/Kick.kpt");
    saveChoice(3);
    idle();
    answerDialog(true);
    EXPECT_NE(bytesOf(kick), before);
    EXPECT_EQ(shown(), "Kick");

    // A dialog that asked already (kdialog's): no second question.
    effect->setParameterAutomated(kGain, 0.3f);
    // The last argument says that the chooser has already asked about overwriting, so the save
    // goes ahead without a dialog of the bar's.
    platform::stubQueueChooserAnswer(platform::ChooserState::kChosen, folder + "/Kick.kpt", 0, true);
    saveChoice(3);
    idle();
    EXPECT_EQ(dialog(), nullptr);
    // Moves the live Gain away from the 0.3 just saved. Loading the file then has to bring 0.3
    // back, which shows that the save reached the disk.
    effect->setParameterAutomated(kGain, 0.7f);
    clickAt(kNext); // the only preset: loads it again
    EXPECT_FLOAT_EQ(parameter(kGain), 0.3f);
}

TEST_F(PresetBar, ANewNameWithoutTheExtensionIsCutAtACharacterBeforeItGetsOne)
{
#ifdef _WIN32
    GTEST_SKIP() << "file names on Windows are in the ANSI code page";
#endif
    openWith();
    // Two-byte characters placed so that the 255th byte of the path is the first half
    // of one: that whole character goes, and the name keeps only complete ones.
    std::string prefix = folder + "/";
    // The space left up to byte 255 must be odd, so that two-byte characters cannot fill it
    // evenly. A prefix of 21 bytes leaves 234, which is even, so an "x" makes it 22 and leaves
    // 233.
    if ((255 - prefix.size()) % 2 == 0) {
        prefix += "x";
    }
    std::string name;
    while (prefix.size() + name.size() < 300) {
        name += "\xC3\xA9"; // é
    }
    // Rounds down to whole characters: of 233 bytes 232 are kept. With the prefix of 22 that makes
    // 254, and the four bytes of ".kpt" bring the path to 258, whatever the length of the folder.
    const size_t kept = (255 - prefix.size()) / 2 * 2;
    const std::string expected = prefix + name.substr(0, kept) + ".kpt";
    ASSERT_EQ(expected.size(), 258u);

    platform::stubQueueChooserAnswer(platform::ChooserState::kChosen, prefix + name);
    saveChoice(3);
    idle();
    EXPECT_EQ(dialog(), nullptr) << (dialog() != nullptr ? dialog()->getCaption() : "");
    EXPECT_TRUE(fs::exists(expected));
    EXPECT_EQ(shown(), presetBaseName(expected));
}

TEST_F(PresetBar, OverwritingAsksFirstAndCancelLeavesTheFileAlone)
{
    writePreset("Soft.kpt", 0.1f);
    openWith();
    clickAt(kNext);
    // The live setting now differs from the file's 0.1, so an overwrite that slipped through would
    // show in the bytes.
    effect->setParameterAutomated(kGain, 0.9f);
    const auto before = fs::last_write_time(fs::path(folder) / "Soft.kpt");
    const std::string bytes = [&] {
        std::ifstream in(fs::path(folder) / "Soft.kpt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    saveChoice(2);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->getCaption(), "Overwrite Preset?");
    EXPECT_EQ(dialog()->getText(),
              "Are you sure you want to overwrite " + folder + "/Soft.kpt?\n\tThis action cannot be undone.");
    answerDialog(false);
    {
        // Closed before the next save: Windows does not replace a file that is open.
        std::ifstream in(fs::path(folder) / "Soft.kpt", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    }
    // Equal bytes alone would also pass if the same content had been written again; the unchanged
    // time shows that the file was not touched.
    EXPECT_EQ(fs::last_write_time(fs::path(folder) / "Soft.kpt"), before);

    saveChoice(1);   // now, without a question
    EXPECT_EQ(dialog(), nullptr);
    // Soft is the only preset, so Next wraps round to it and reads the file again. Had the save
    // not reached the file, Gain would fall back to 0.1.
    clickAt(kNext);
    EXPECT_FLOAT_EQ(parameter(kGain), 0.9f) << "the overwritten preset loads the new setting";
}

TEST_F(PresetBar, AFailedSaveIsShownAndChangesNothing)
{
    openWith();
    // A folder where the file should be: the preset cannot be written.
    fs::create_directories(fs::path(folder) / "Busy.kpt");
    platform::stubQueueChooserAnswer(platform::ChooserState::kChosen, folder + "/Busy.kpt");
    saveChoice(3);
    idle();
    ASSERT_NE(dialog(), nullptr);
    // The error is the first dialog to appear: a folder in the file's place brings no question
    // about overwriting.
    EXPECT_EQ(dialog()->getCaption(), "Error saving preset file " + folder + "/Busy.kpt");
    answerDialog(true);
    // A failed save selects nothing, so there is no preset for Delete to offer.
    EXPECT_FALSE(bar().isDeleteShown());
}

TEST_F(PresetBar, DeleteAsksThenShowsUntitledAndHidesItsButton)
{
    writePreset("Gone.kpt", 0.1f);
    writePreset("Kept.kpt", 0.2f);
    openWith();
    EXPECT_FALSE(bar().isDeleteShown()) << "offered only for a preset loaded here";
    clickAt(kNext);
    ASSERT_TRUE(bar().isDeleteShown());
    clickAt(kDelete);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->getCaption(), "Delete Preset?");
    // Cancel keeps both the file and the selection, which is why the next click on Delete can ask
    // about the same preset again.
    answerDialog(false);
    EXPECT_TRUE(fs::exists(fs::path(folder) / "Gone.kpt"));
    clickAt(kDelete);
    answerDialog(true);
    EXPECT_FALSE(fs::exists(fs::path(folder) / "Gone.kpt"));
    // The name does not move on to Kept, the remaining preset; nothing is selected, so the Delete
    // button goes too.
    EXPECT_EQ(shown(), "untitled");
    EXPECT_FALSE(bar().isDeleteShown());
    EXPECT_FALSE(frame().isChild(nullptr));
}

TEST_F(PresetBar, BrowseToAFolderWithoutPresetsKeepsTheNameAndRemembersTheFolder)
{
    writePreset("A.kpt", 0.1f);
    const std::string empty = (home->path / "elsewhere").string();
    fs::create_directories(empty);
    openWith();
    // Taken before browsing, because the new folder has no tree to derive a name from and the old
    // text must remain.
    const std::string before = shown();
    platform::stubQueueChooserAnswer(platform::ChooserState::kChosen, empty);
    clickAt(kBrowse);
    // The chooser's answer reaches the bar during idle, so the checks come after it.
    idle();
    EXPECT_EQ(bar().getFolder(), empty);
    EXPECT_EQ(bar().getTree(), nullptr);
    EXPECT_EQ(shown(), before);
    // The chosen folder goes into the settings at once, without waiting for the window to close.
    EXPECT_EQ(editor->getSettings().presetPath, empty);
}

TEST_F(PresetBar, AFolderThatCannotBeOpenedShowsNoPresetsAndStaysTheSetting)
{
    const std::string missing = (home->path / "unplugged drive" / "Presets").string();
    openWith();
    platform::stubQueueChooserAnswer(platform::ChooserState::kChosen, missing);
    clickAt(kBrowse);
    idle();
    closeWindow();
    // Reopening makes the bar start from the stored setting. It must keep the path that cannot be
    // opened rather than go back to the default folder.
    ASSERT_TRUE(openWindow());
    EXPECT_EQ(bar().getFolder(), missing);
    EXPECT_EQ(bar().displayName(false, false), "No Presets");
    EXPECT_FALSE(fs::exists(missing)) << "only the default folder is created";
}

TEST_F(PresetBar, ALinkToAFolderAboveDoesNotLoopAndNamesStayWhole)
{
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows, and file names there are in the ANSI code page";
#endif
    const std::string longName(300, 'x');
    writePreset("Deep/" + std::string("Caf\xC3\xA9") + ".kpt", 0.1f);
    // Up points back to the presets folder, so a reader that followed links blindly would go
    // through Deep/Up/Deep/Up without end.
    fs::create_symlink(folder, fs::path(folder) / "Deep" / "Up");
    // With the extension the name has 204 bytes, which fits the usual limit of 255 for a file
    // name, while the tree may have to shorten it.
    std::ofstream(fs::path(folder) / (longName.substr(0, 200) + ".kpt")) << "x";
    openWith();
    const CPresetFolder* tree = bar().getTree();
    ASSERT_NE(tree, nullptr);
    int32_t folders = 0;
    // A std::function rather than a plain lambda, because the body calls itself through the
    // captured reference.
    std::function<void(const CPresetFolder&)> count = [&](const CPresetFolder& f) {
        ++folders;
        for (int32_t i = 0; i < f.getEntryCount(); ++i) {
            // An entry that is not a preset is a folder, and its child holds the next level.
            if (!f.getEntry(i).isPreset()) {
                count(*f.getEntry(i).child);
            }
        }
    };
    count(*tree);
    EXPECT_EQ(folders, 2) << "the presets folder and Deep, each once";
    // Deep sorts before the name made of x's, so entry 1 is the long one.
    EXPECT_LE(tree->getEntry(1).name.size(), CPresetFolder::kMaxNameLength);
}

// Adds the two gestures of the compare button: a click that swaps the slots A and B, and a hold
// that opens a menu.
class CompareButton : public PresetBar {
protected:
    void shortClick() { clickAt(kCompare); }
    void longPress(int32_t choice)
    {
        press(kCompare.x, kCompare.y);
        // 450 ms is past the 400 ms at which a press counts as a hold, so the idle that follows
        // opens the menu while the button is still down.
        platform::stubAdvanceTickCount(450);
        idle();
        ASSERT_EQ(frame().getPopupCount(), 1u) << "the held button opened its menu";
        // Entry 1 copies to the other slot and entry 2 cancels; a negative choice closes the menu
        // with Escape instead.
        if (choice >= 0) {
            chooseInMenu(0, choice);
        } else {
            pressKey(platform::Key::kEscape);
        }
    }
};

TEST_F(CompareButton, TheHoldIsTimedFromThePressAlsoWithoutAnIdleBeforeTheRelease)
{
    openWith();
    // Each release comes with no idle since the press's own: the frame hands it over
    // before it idles the views.
    const struct {
        uint32_t heldMs;
        bool menu;
    } cases[] = {{399, false}, {400, true}, {600, true}};
    // The cases run in one window, so each compares with the slot live just before it: a swap in
    // the first leaves B live for the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heldMs);
        bool cleanA = false;
        bool cleanB = false;
        int32_t before = -1;
        bar().getCompareState(cleanA, cleanB, before);
        press(kCompare.x, kCompare.y);
        platform::stubAdvanceTickCount(c.heldMs);
        release(kCompare.x, kCompare.y);
        int32_t after = -1;
        bar().getCompareState(cleanA, cleanB, after);
        if (c.menu) {
            EXPECT_EQ(frame().getPopupCount(), 1u) << "held long enough: the menu";
            EXPECT_EQ(after, before) << "no swap";
            chooseInMenu(0, 2); // Cancel
        } else {
            EXPECT_EQ(frame().getPopupCount(), 0u);
            // Slots are numbered 0 and 1, so 1 - before is the other one.
            EXPECT_EQ(after, 1 - before) << "a short click swaps";
        }
    }
}

TEST_F(CompareButton, TheHoldIsTheTimeBetweenThePressAndTheReleaseHoweverLateTheyAreRead)
{
    openWith();
    // The host stops calling idle: events wait in the queue and are read at the next
    // idle, `readLateMs` after the release. The press is read at once only where said.
    const struct {
        const char* name;
        // The last case starts 512 ms before the 32-bit clock wraps, so the release falls at tick
        // 188. Unsigned subtraction still gives 700, where a plain comparison of the two times
        // would go wrong.
        uint32_t startTick;
        bool pressReadAtOnce;
        uint32_t heldMs;
        // Time that passes after the release and must not count. In the 100 ms click read 600 ms
        // late, 700 ms have gone by since the press, yet it is still a click.
        uint32_t readLateMs;
        bool menu;
    } cases[] = {
        {"held 700 ms, both read in one idle", 100000, false, 700, 0, true},
        {"held 399 ms, both read in one idle", 100000, false, 399, 0, false},
        {"held 400 ms, both read in one idle", 100000, false, 400, 0, true},
        {"a 100 ms click whose release is read 600 ms late", 100000, true, 100, 600, false},
        {"held 700 ms across the clock's wrap", 0xFFFFFE00u, false, 700, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the clock anew for each case, so the time used up by earlier ones plays no part.
        platform::stubSetTickCount(c.startTick);
        bool cleanA = false;
        bool cleanB = false;
        int32_t before = -1;
        bar().getCompareState(cleanA, cleanB, before);
        // Forgets the calls of earlier cases, so the count below covers this press alone.
        clearHostCalls();

        platform::WindowEvent event;
        event.x = kCompare.x;
        event.y = kCompare.y;
        event.button = 1;
        event.type = platform::WindowEvent::Type::kButtonPress;
        window().push(event);
        if (c.pressReadAtOnce) {
            // Lets the frame see the press while the button is still down; otherwise press and
            // release are both read in the idle at the end.
            idle();
        }
        platform::stubAdvanceTickCount(c.heldMs);
        event.type = platform::WindowEvent::Type::kButtonRelease;
        window().push(event);
        platform::stubAdvanceTickCount(c.readLateMs);
        idle();

        int32_t after = -1;
        bar().getCompareState(cleanA, cleanB, after);
        if (c.menu) {
            EXPECT_EQ(frame().getPopupCount(), 1u) << "held long enough: the menu";
            EXPECT_EQ(after, before) << "no swap";
            EXPECT_EQ(countCalls(audioMasterAutomate), 0u);
            chooseInMenu(0, 2); // Cancel
        } else {
            EXPECT_EQ(frame().getPopupCount(), 0u) << "a click opens no menu";
            EXPECT_EQ(after, 1 - before) << "a click swaps";
        }
    }
}

TEST_F(CompareButton, SwapAndSwapBackWithTheEditMarkOfEachSlot)
{
    writePreset("Soft.kpt", 0.25f);
    openWith();
    clickAt(kNext);
    click(99, 303, kControlKey);   // edit A
    EXPECT_EQ(shown(), "Soft*");
    // Remembers a value of A after the edit, so the swap back can be checked against more than the
    // preset's Gain.
    const float editedA = parameter(edgeform::kDeadBand);
    shortClick();                  // to B: the setting the effect had when it was opened
    EXPECT_FLOAT_EQ(parameter(kGain), 0.5f);
    EXPECT_EQ(shown(), "(Default 1)");
    shortClick();                  // back to A, with its mark
    EXPECT_FLOAT_EQ(parameter(kGain), 0.25f);
    EXPECT_FLOAT_EQ(parameter(edgeform::kDeadBand), editedA);
    EXPECT_EQ(shown(), "Soft*");
}

// After the copy both slots hold the edited Soft, so a swap must change neither the Gain nor the
// name with its mark.
TEST_F(CompareButton, CopyToOtherCarriesTheSettingAndItsMark)
{
    writePreset("Soft.kpt", 0.25f);
    openWith();
    clickAt(kNext);
    click(99, 303, kControlKey);
    longPress(1);   // Copy to Other
    EXPECT_FLOAT_EQ(parameter(kGain), 0.25f) << "the live setting stays";
    shortClick();
    EXPECT_FLOAT_EQ(parameter(kGain), 0.25f) << "the other slot holds the same";
    EXPECT_EQ(shown(), "Soft*");
}

TEST_F(CompareButton, CancelOrNoChoiceChangesNothing)
{
    openWith();
    // Differs from the 0.5 that the other slot holds, so an unwanted swap would show in the Gain.
    effect->setParameterAutomated(kGain, 0.8f);
    longPress(2);
    EXPECT_FLOAT_EQ(parameter(kGain), 0.8f);
    longPress(-1);
    EXPECT_FLOAT_EQ(parameter(kGain), 0.8f);
    bool cleanA = false;
    bool cleanB = false;
    int32_t slot = -1;
    bar().getCompareState(cleanA, cleanB, slot);
    EXPECT_EQ(slot, 0);
}

TEST_F(CompareButton, TheLiveSlotAndMarksSurviveClosingTheWindow)
{
    openWith();
    shortClick();
    click(99, 303, kControlKey);   // edit B
    closeWindow();
    ASSERT_TRUE(openWindow());
    bool cleanA = false;
    // The three variables start out opposite to the values expected below, so an output that
    // getCompareState failed to write would be noticed.
    bool cleanB = true;
    int32_t slot = 0;
    bar().getCompareState(cleanA, cleanB, slot);
    EXPECT_EQ(slot, 1);
    // The edit was made while B was live, so A stays unmarked; the marks belong to the slots and
    // outlive the window.
    EXPECT_TRUE(cleanA);
    EXPECT_FALSE(cleanB);
}

}  // namespace
}  // namespace editor_test
