// The Linux file chooser runs the desktop's dialog program beside the host. Here the
// dialog programs are fake: shell scripts written at test time that record how they
// were started, print an answer and exit as told, so no display is needed.

#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ScopedEnvironment.h"
#include "platform/FileChooser.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::ChooserKind;
using platform::ChooserRequest;
using platform::ChooserState;

// A file that cannot be opened reads as an empty string, so a record that was not written shows up
// in the caller's comparison.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool processExists(pid_t pid)
{
    // Signal 0 delivers nothing and only looks the process up. An error other than ESRCH, such as
    // EPERM, still means that it exists, and so does a zombie that nobody has waited for.
    return kill(pid, 0) == 0 || errno != ESRCH;
}

class FileChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bin_ = folder_.path / "bin";
        fs::create_directories(bin_);
        // The scripts do not connect to this display. It is set because the chooser is expected to
        // give no dialog when neither display variable names one.
        environment_.set("DISPLAY", ":97");
        environment_.unset("WAYLAND_DISPLAY");
        // Only the fake programs: a real dialog program elsewhere on PATH must not be found.
        environment_.set("PATH", bin_.string());
    }

    // Writes a fake dialog program `name` that records its arguments, its process id
    // and parts of its environment beside itself, then runs `ending`.
    void installFakeDialog(const std::string& name, const std::string& ending) const
    {
        const fs::path program = bin_ / name;
        // The script renames the argument count and the process id into place, so a reader that
        // polls for them cannot see half a number. The count is renamed after the argument files
        // are written, so once it exists they are complete.
        std::ofstream script(program);
        // The test's PATH holds only the fake programs; the script's own tools come from
        // the system's folders.
        script << "#!/bin/sh\n"
                  "PATH=/usr/bin:/bin\n"
                  "n=0\n"
                  "for a in \"$@\"; do\n"
                  "  n=$((n + 1))\n"
                  "  printf '%s' \"$a\" > \"$0.arg$n\"\n"
                  "done\n"
                  "printf '%s' \"${LD_LIBRARY_PATH-<unset>}\" > \"$0.LD_LIBRARY_PATH\"\n"
                  "printf '%s' \"${EDGEFORM_TEST_MARKER-<unset>}\" > \"$0.EDGEFORM_TEST_MARKER\"\n"
                  "printf '%s' \"$#\" > \"$0.argc.new\" && mv \"$0.argc.new\" \"$0.argc\"\n"
                  "printf '%s' \"$$\" > \"$0.pid.new\" && mv \"$0.pid.new\" \"$0.pid\"\n"
               << ending << "\n";
        // Closing flushes the text and gives up write access. Linux refuses to execute a file that
        // is still open for writing, so starting the dialog with the stream open would fail.
        script.close();
        fs::permissions(program, fs::perms::owner_all);
    }

    bool ran(const std::string& name) const { return fs::exists(bin_ / (name + ".argc")); }

    std::vector<std::string> argumentsOf(const std::string& name) const
    {
        std::vector<std::string> arguments;
        // Needs a program that has already run: without the count file the text is empty and stoi
        // throws.
        const int count = std::stoi(readFile(bin_ / (name + ".argc")));
        // The script increments its counter before it writes, so the files start at .arg1.
        for (int i = 1; i <= count; ++i) {
            arguments.push_back(readFile(bin_ / (name + ".arg" + std::to_string(i))));
        }
        return arguments;
    }

    // Waits (bounded) until the fake program has recorded its start.
    pid_t startedPid(const std::string& name) const
    {
        const fs::path file = bin_ / (name + ".pid");
        // At most 1000 waits of 10 ms, about 10 seconds. After that the result is -1, which
        // callers must reject before they use it, because kill gives negative ids a meaning of
        // their own.
        for (int i = 0; i < 1000 && !fs::exists(file); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return fs::exists(file) ? static_cast<pid_t>(std::stol(readFile(file))) : -1;
    }

    testing_host::ScratchFolder folder_;
    edgeform_test::ScopedEnvironment environment_;
    // The helpers write and read here, while the chooser searches PATH. A test that points this
    // elsewhere has to set PATH to the same folder.
    fs::path bin_;
};

// Polls until the dialog answers (bounded, so a hang fails instead of stalling).
ChooserState answerOf(platform::FileChooser& chooser, std::string& path)
{
    // Allows 2000 polls with 5 ms between them, about 10 seconds. A dialog that is still open then
    // yields kPending, which differs from the final state each checking caller expects.
    ChooserState state = ChooserState::kPending;
    for (int i = 0; i < 2000 && state == ChooserState::kPending; ++i) {
        state = chooser.poll(path);
        if (state == ChooserState::kPending) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return state;
}

// A complete request for a save dialog. Tests that need another kind, title or folder change just
// those fields in their own copy.
ChooserRequest saveRequest()
{
    ChooserRequest request;
    request.kind = ChooserKind::kSaveFile;
    request.title = "Save Preset";
    request.initialFolder = "/home/alice/Presets";
    request.fileTypeName = "Edgeform Preset";
    request.extension = "kpt";
    return request;
}

// Exit status 0 counts as a choice only together with one absolute path, and 1 means cancelled.
// Another status or death by a signal is a failure, even when a good path was printed first.
TEST_F(FileChooserTest, TheAnswerFollowsHowTheDialogEnded)
{
    struct Case {
        const char* ending;
        ChooserState state;
        const char* path;
    };
    // In the first case the single quotes keep $HOME literal, and the line break that printf adds
    // ends the answer without becoming part of the path. The second case shows that this line
    // break may be missing.
    const Case cases[] = {
        {"printf '/home/alice/Presets/My \"Kick\" $HOME.kpt\\n'; exit 0", ChooserState::kChosen,
         "/home/alice/Presets/My \"Kick\" $HOME.kpt"},
        {"printf '/home/alice/no line break.kpt'; exit 0", ChooserState::kChosen, "/home/alice/no line break.kpt"},
        {"exit 1", ChooserState::kCancelled, ""},
        {"exit 5", ChooserState::kFailed, ""},
        {"printf '/home/alice/x.kpt\\n'; kill -KILL $$", ChooserState::kFailed, ""},
        // Exit 0 without a usable path: nothing the caller could save to.
        {"exit 0", ChooserState::kFailed, ""},
        {"printf 'relative.kpt\\n'; exit 0", ChooserState::kFailed, ""},
        {"printf '/a\\n/b\\n'; exit 0", ChooserState::kFailed, ""},
        {"head -c 100000 /dev/zero | tr '\\0' '/'; exit 0", ChooserState::kFailed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        installFakeDialog("zenity", c.ending);
        std::unique_ptr<platform::FileChooser> chooser = platform::startFileChooser(saveRequest());
        ASSERT_NE(chooser, nullptr);

        // A marker instead of an empty string, so that a poll which clears or fills the path
        // without a choice is noticed.
        std::string path = "untouched";
        EXPECT_EQ(answerOf(*chooser, path), c.state);
        EXPECT_EQ(path, c.state == ChooserState::kChosen ? c.path : "untouched");
        std::string again;
        EXPECT_EQ(chooser->poll(again), c.state) << "the answer stays";
    }
}

TEST_F(FileChooserTest, EachDialogGetsItsArgumentsByteForByte)
{
    const std::string title = "Save \"My\" 'Preset' $(touch pwned) `id`; *";
    const std::string folder = "/home/alice/My Presets/Drums \"&\" Bass";
    // The caller asks about replacing a file: zenity is not told to ask too, and only
    // kdialog's save dialog, which always asks, says that it did.
    struct Case {
        const char* program;
        ChooserKind kind;
        std::vector<std::string> expected;
        bool askedBeforeReplacing;
    };
    // The programs take the same request differently. zenity gets the folder with a trailing
    // slash, which makes it open inside that folder, and a filter written as name and then
    // pattern. kdialog gets the folder as an argument of its own and the pattern before the name.
    const Case cases[] = {
        {"zenity",
         ChooserKind::kSaveFile,
         {"--file-selection", "--save", "--title=" + title, "--filename=" + folder + "/",
          "--file-filter=Edgeform Preset | *.kpt"},
         false},
        {"zenity",
         ChooserKind::kFolder,
         {"--file-selection", "--directory", "--title=" + title, "--filename=" + folder + "/"},
         false},
        {"kdialog",
         ChooserKind::kSaveFile,
         {"--getsavefilename", folder, "*.kpt|Edgeform Preset", "--title", title},
         true},
        {"kdialog", ChooserKind::kFolder, {"--getexistingdirectory", folder, "--title", title}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.program << " " << static_cast<int>(c.kind));
        // Each case needs a fresh folder: zenity is preferred, so its script left on PATH from the
        // first cases would take the kdialog cases too.
        testing_host::ScratchFolder caseBin;
        bin_ = caseBin.path;
        environment_.set("PATH", bin_.string());
        installFakeDialog(c.program, "exit 1");
        ChooserRequest request = saveRequest();
        request.kind = c.kind;
        request.title = title;
        request.initialFolder = folder;

        std::unique_ptr<platform::FileChooser> chooser = platform::startFileChooser(request);
        ASSERT_NE(chooser, nullptr);
        std::string path;
        // Waiting for the answer also guarantees that the script has finished, so its argument
        // files can be read below.
        ASSERT_EQ(answerOf(*chooser, path), ChooserState::kCancelled);

        EXPECT_EQ(argumentsOf(c.program), c.expected);
        EXPECT_EQ(chooser->askedBeforeReplacing(), c.askedBeforeReplacing);
        EXPECT_FALSE(fs::exists(bin_ / "pwned"));
    }
}

TEST_F(FileChooserTest, ZenityIsPreferredAndKdialogTakesOverWithoutIt)
{
    installFakeDialog("zenity", "exit 1");
    installFakeDialog("kdialog", "exit 1");
    std::string path;
    // The returned chooser is a temporary that lives until the end of the full expression, so it
    // stays alive while answerOf polls it.
    answerOf(*platform::startFileChooser(saveRequest()), path);
    EXPECT_TRUE(ran("zenity"));
    EXPECT_FALSE(ran("kdialog"));

    // Only the script goes; zenity's records stay. That is why the second half looks at kdialog's
    // record alone.
    fs::remove(bin_ / "zenity");
    answerOf(*platform::startFileChooser(saveRequest()), path);
    EXPECT_TRUE(ran("kdialog"));
}

TEST_F(FileChooserTest, WithoutADialogOrADisplayThereIsNoChooser)
{
    if (fs::exists("/usr/bin/zenity") || fs::exists("/usr/bin/kdialog")) {
        GTEST_SKIP() << "a real dialog program is installed in /usr/bin";
    }
    EXPECT_EQ(platform::startFileChooser(saveRequest()), nullptr) << "no dialog program";

    const fs::path notAProgram = bin_ / "zenity";
    // The file is executable but has neither a #! line nor a binary header, so the kernel refuses
    // to run it. The temporary stream closes at the end of the statement, before the chooser tries
    // to start the file.
    std::ofstream(notAProgram) << "not a program\n";
    fs::permissions(notAProgram, fs::perms::owner_all);
    EXPECT_EQ(platform::startFileChooser(saveRequest()), nullptr) << "a dialog program that cannot start";

    // Puts a working script in place of the unusable file, so that the missing display is the one
    // reason left for getting no chooser.
    installFakeDialog("zenity", "exit 1");
    environment_.unset("DISPLAY");
    EXPECT_EQ(platform::startFileChooser(saveRequest()), nullptr) << "no display";
    EXPECT_FALSE(ran("zenity"));
}

TEST_F(FileChooserTest, DestroyingAPendingChooserEndsTheDialog)
{
    struct Case {
        const char* description;
        const char* ending;
    };
    // exec replaces the shell, so the recorded process id is that of sleep itself. An ignored
    // signal stays ignored across exec, so in the second case SIGTERM has no effect and the
    // chooser has to end the dialog by stronger means.
    const Case cases[] = {
        {"obeys SIGTERM", "exec sleep 60"},
        {"ignores SIGTERM", "trap '' TERM; exec sleep 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // startedPid takes an existing file as the sign of a start. The one from the case before
        // would hand back the id of a process that has already ended.
        fs::remove(bin_ / "zenity.pid");
        installFakeDialog("zenity", c.ending);
        std::unique_ptr<platform::FileChooser> chooser = platform::startFileChooser(saveRequest());
        ASSERT_NE(chooser, nullptr);
        const pid_t pid = startedPid("zenity");
        ASSERT_GT(pid, 0);
        std::string path;
        EXPECT_EQ(chooser->poll(path), ChooserState::kPending);

        // The destructor has to wait for the child to end, since the check follows at once with no
        // time allowed in between.
        chooser.reset();

        // Ended and reaped: not even a zombie is left.
        EXPECT_FALSE(processExists(pid));
    }
}

TEST_F(FileChooserTest, TheDialogGetsTheHostEnvironmentWithoutLoaderVariables)
{
    environment_.set("LD_LIBRARY_PATH", "/opt/host/lib");
    environment_.set("EDGEFORM_TEST_MARKER", "kept");
    installFakeDialog("zenity", "exit 1");

    std::string path;
    answerOf(*platform::startFileChooser(saveRequest()), path);

    // The script writes <unset> only when the variable is missing. One that was passed on with an
    // empty value would leave an empty record and fail here.
    EXPECT_EQ(readFile(bin_ / "zenity.LD_LIBRARY_PATH"), "<unset>");
    // Shows that the environment is filtered and not simply emptied.
    EXPECT_EQ(readFile(bin_ / "zenity.EDGEFORM_TEST_MARKER"), "kept");
}

} // namespace
