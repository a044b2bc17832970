// The Linux message box runs a desktop dialog program. Here the dialog programs are fake:
// small shell scripts written at test time that record the arguments and environment
// they were started with and exit with a chosen status, so no display is needed.

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScopedEnvironment.h"
#include "support/ScratchFolder.h"
#include "platform/MessageBox.h"

namespace {

namespace fs = std::filesystem;
using platform::MessageAnswer;
using platform::MessageButtons;
using platform::showMessageBox;

// The number is written into each fake script, which looks for it under its own /proc entry, and
// one test opens it before starting a dialog. Both sides have to use the same value.
constexpr int kInheritedDescriptor = 57;

// Gives an empty string for a file that cannot be opened. Where an empty text is a possible
// record, a test has to check ran() first.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Members are public so that the arrangement steps of case tables can use them.
class MessageBoxTest : public ::testing::Test {
public:
    void SetUp() override {
        // Kept because one arrangement below changes the directory, and that setting belongs to
        // the whole process and not to the test.
        initialDirectory_ = fs::current_path();
        bin_ = folder_.path / "bin";
        fs::create_directories(bin_);
        environment_.set("DISPLAY", ":97");
        environment_.unset("WAYLAND_DISPLAY");
        // The desktop name influences which program is chosen, so the value from the session that
        // runs the tests must not leak in.
        environment_.unset("XDG_CURRENT_DESKTOP");
        // Only the fake programs: a real dialog program elsewhere must not be found.
        environment_.set("PATH", bin_.string());
    }

    // Runs after a failed ASSERT too, so a case that stopped inside a scratch folder does not
    // leave later tests there.
    void TearDown() override { fs::current_path(initialDirectory_); }

    // Writes a fake dialog program `name`: it records its arguments and parts of its
    // environment in files beside itself, then runs `ending` (for example "exit 1").
    void installFakeDialog(const std::string& name, const std::string& ending = "exit 0") {
        const fs::path program = bin_ / name;
        std::ofstream script(program);
        // The script keeps the test's PATH, where no system tools are found, so it gets by with
        // what the shell itself provides. Its records are written directly, without a rename,
        // because showMessageBox returns after the dialog has ended and nobody reads them earlier.
        script << "#!/bin/sh\n"
                  "printf '%s' \"$#\" > \"$0.argc\"\n"
                  "n=0\n"
                  "for a in \"$@\"; do\n"
                  "  n=$((n + 1))\n"
                  "  printf '%s' \"$a\" > \"$0.arg$n\"\n"
                  "done\n"
                  "printf '%s' \"${LD_LIBRARY_PATH-<unset>}\" > \"$0.LD_LIBRARY_PATH\"\n"
                  "printf '%s' \"${LD_PRELOAD-<unset>}\" > \"$0.LD_PRELOAD\"\n"
                  "printf '%s' \"${EDGEFORM_TEST_MARKER-<unset>}\" > \"$0.EDGEFORM_TEST_MARKER\"\n"
                  "if [ -e /proc/$$/fd/"
               << kInheritedDescriptor
               << " ]; then printf open > \"$0.fd\"; else printf closed > \"$0.fd\"; fi\n"
               << ending << "\n";
        // Must come before the program is started: Linux does not execute a file that is open for
        // writing, and buffered text would be missing from it.
        script.close();
        fs::permissions(program, fs::perms::owner_all);
    }

    bool ran(const std::string& name) const { return fs::exists(bin_ / (name + ".argc")); }

    std::vector<std::string> argumentsOf(const std::string& name) const {
        std::vector<std::string> arguments;
        // Throws when the program has not run, since stoi rejects empty text. Callers therefore
        // assert ran() first.
        const int count = std::stoi(readFile(bin_ / (name + ".argc")));
        for (int i = 1; i <= count; ++i) {
            arguments.push_back(readFile(bin_ / (name + ".arg" + std::to_string(i))));
        }
        return arguments;
    }

    // Reads one of the script's other records by its suffix, for example "fd" for the file
    // zenity.fd.
    std::string recorded(const std::string& name, const std::string& what) const {
        return readFile(bin_ / (name + "." + what));
    }

    void forgetRuns(const std::string& name) const {
        for (const auto& entry : fs::directory_iterator(bin_)) {
            // The dot belongs to the prefix: zenity.argc and zenity.arg1 match and are removed,
            // while the script zenity itself stays installed.
            if (entry.path().filename().string().rfind(name + ".", 0) == 0) {
                fs::remove(entry.path());
            }
        }
    }

    testing_host::ScratchFolder folder_;
    edgeform_test::ScopedEnvironment environment_;
    // Where scripts and records are placed. Tests that give each case its own folder point this at
    // it and have to set PATH along with it.
    fs::path bin_;
    fs::path initialDirectory_;
};

constexpr const char* kMultiLineText = "Unable to open preset file\nMy \x1b[31mPreset\r";
// The caption, a colon and the text on one line. The line break, the escape character and the
// carriage return each become one space, which gives two spaces before "[31m" and one before the
// final line break. Text from a preset can thus neither start a second line nor send a colour code
// to the terminal.
constexpr const char* kOneLine = "Edgeform: Unable to open preset file My  [31mPreset \n";

TEST_F(MessageBoxTest, WithoutAUsableDialogWritesOneLineToStandardErrorAndAnswersOk) {
    struct Case {
        const char* description;
        std::function<void(MessageBoxTest&)> arrange;
    };
    // Each arrangement takes away one thing the dialog needs and leaves the rest working, so each
    // reason for falling back to standard error is seen alone.
    const Case cases[] = {
        {"no display", [](MessageBoxTest& t) {
             t.environment_.unset("DISPLAY");
             t.installFakeDialog("zenity");
         }},
        {"empty display", [](MessageBoxTest& t) {
             // An empty variable has to count like one that is not set.
             t.environment_.set("DISPLAY", "");
             t.environment_.set("WAYLAND_DISPLAY", "");
             t.installFakeDialog("zenity");
         }},
        {"no dialog program", [](MessageBoxTest&) {}},
        {"dialog program cannot be started", [](MessageBoxTest& t) {
             const fs::path program = t.bin_ / "zenity";
             std::ofstream(program) << "this is not a program\n";
             fs::permissions(program, fs::perms::owner_all);
         }},
        {"dialog program only in relative PATH entries", [](MessageBoxTest& t) {
             t.installFakeDialog("zenity");
             fs::current_path(t.bin_);
             // Both entries, the empty one and the dot, mean the current directory. That is now
             // the folder with a working zenity, so the script would run if relative entries were
             // searched.
             t.environment_.set("PATH", ":.");
         }},
    };
    for (const Case& c : cases) {
        for (const MessageButtons buttons : {MessageButtons::Ok, MessageButtons::OkCancel}) {
            SCOPED_TRACE(testing::Message() << c.description << (buttons == MessageButtons::Ok ? ", OK" : ", OK/Cancel"));
            testing_host::ScratchFolder caseFolder;
            bin_ = caseFolder.path;
            // Arrangements change PATH and the display variables, so these are put back for each
            // round. The arrangement has to run after this, or its change would be undone.
            environment_.set("PATH", bin_.string());
            environment_.set("DISPLAY", ":97");
            environment_.unset("WAYLAND_DISPLAY");
            c.arrange(*this);

            testing::internal::CaptureStderr();
            const MessageAnswer answer = showMessageBox(kMultiLineText, "Edgeform", buttons);
            const std::string written = testing::internal::GetCapturedStderr();
            // Leaves the case folder before it is destroyed at the end of the round. The written
            // text is already collected, and bin_ is an absolute path, so the checks below are
            // unaffected.
            fs::current_path(initialDirectory_);

            // Holds for OK/Cancel too: when no dialog can be shown, the question counts as
            // confirmed. A dialog that started and then failed is treated differently, as a later
            // test shows.
            EXPECT_EQ(answer, MessageAnswer::Ok);
            EXPECT_EQ(written, kOneLine);
            EXPECT_FALSE(ran("zenity"));
        }
    }
}

TEST_F(MessageBoxTest, WithoutADisplayAOncePerProcessMessageIsWrittenOnce) {
    environment_.unset("DISPLAY");
    // Gives what one call wrote to standard error. The answer is checked on each call, so a
    // repeated message that prints nothing still has to answer Ok.
    const auto written = [](const char* text, const char* caption, platform::MessagePrinting printing) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(showMessageBox(text, caption, MessageButtons::OkCancel, printing), MessageAnswer::Ok);
        return testing::internal::GetCapturedStderr();
    };
    using platform::MessagePrinting;
    // The record of printed messages lasts as long as the process, not the test. Another test in
    // this program that prints the same text and caption once per process would change the results
    // here.
    EXPECT_EQ(written("Load it once?", "Once", MessagePrinting::OncePerProcess), "Once: Load it once?\n");
    EXPECT_EQ(written("Load it once?", "Once", MessagePrinting::OncePerProcess), "");
    EXPECT_EQ(written("Load it once? ", "Once", MessagePrinting::OncePerProcess), "Once: Load it once? \n")
        << "another text is another message";
    EXPECT_EQ(written("Load it once?", "Twice", MessagePrinting::OncePerProcess), "Twice: Load it once?\n")
        << "another caption is another message";
    EXPECT_EQ(written("Load it again?", "Every", MessagePrinting::EveryTime), "Every: Load it again?\n");
    EXPECT_EQ(written("Load it again?", "Every", MessagePrinting::EveryTime), "Every: Load it again?\n");
}

TEST_F(MessageBoxTest, NullTextAndCaptionCountAsEmpty) {
    environment_.unset("DISPLAY");

    testing::internal::CaptureStderr();
    const MessageAnswer answer = showMessageBox(nullptr, nullptr, MessageButtons::OkCancel);

    // An empty caption, the separator, an empty text and the line break.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ": \n");
    EXPECT_EQ(answer, MessageAnswer::Ok);
}

// kdialog renders text that looks like markup as rich text, so its text must arrive as
// escaped markup in a paragraph that keeps spaces and line breaks. Answers the plain text
// that such an argument displays, or a marker when it would not display literally.
std::string kdialogDisplayedText(const std::string& markup) {
    const std::string start = "<qt><p style=\"white-space:pre-wrap\">";
    const std::string end = "</p></qt>";
    // The length is checked first: it keeps the subtraction for the end from going below zero and
    // the two parts from sharing characters. They are 36 and 9 characters long, so an empty text
    // arrives as exactly 45 and passes with an empty body.
    if (markup.size() < start.size() + end.size() || markup.compare(0, start.size(), start) != 0
        || markup.compare(markup.size() - end.size(), end.size(), end) != 0) {
        return "<not in a pre-formatted paragraph>";
    }
    const std::string body = markup.substr(start.size(), markup.size() - start.size() - end.size());
    const std::pair<const char*, char> entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    std::string text;
    // One pass from left to right, with no increment in the loop head because a step covers a
    // whole entity or a single character. Decoded characters are not looked at again: "&amp;lt;"
    // gives "&lt;" and not "<", which is what the dialog would display.
    for (size_t i = 0; i < body.size();) {
        if (body[i] == '<' || body[i] == '>') {
            return "<raw markup>";
        }
        bool decoded = false;
        for (const auto& [entity, character] : entities) {
            if (body.compare(i, std::strlen(entity), entity) == 0) {
                text += character;
                i += std::strlen(entity);
                decoded = true;
                break;
            }
        }
        if (!decoded) {
            // An ampersand that starts none of the four entities was not escaped by the sender, so
            // it is reported and not copied.
            if (body[i] == '&') {
                return "<raw entity>";
            }
            text += body[i++];
        }
    }
    return text;
}

// The arguments as the dialog displays them: kdialog's text options decoded.
std::vector<std::string> displayedArguments(std::vector<std::string> arguments) {
    for (std::string& argument : arguments) {
        for (const std::string option : {"--msgbox=", "--yesno="}) {
            // The option stays in front and only its value is decoded. A value that would not
            // display literally turns into a marker and fails the caller's comparison. zenity's
            // arguments start with neither option and pass through unchanged.
            if (argument.compare(0, option.size(), option) == 0) {
                argument = option + kdialogDisplayedText(argument.substr(option.size()));
            }
        }
    }
    return arguments;
}

// The expected arguments are a function because they are built anew for each text and caption.
// They hold the plain text for kdialog as well, since its escaping is decoded before the
// comparison.
struct DialogCase {
    const char* program;
    MessageButtons buttons;
    std::function<std::vector<std::string>(const std::string& text, const std::string& caption)> expected;
};

// The order of the arguments counts, because whole vectors are compared. zenity is told not to
// interpret markup, while kdialog relies on escaped text, and its yes/no box is relabelled to
// serve as OK/Cancel.
const DialogCase kDialogCases[] = {
    {"zenity", MessageButtons::Ok,
     [](const std::string& text, const std::string& caption) {
         return std::vector<std::string>{"--info", "--title=" + caption, "--text=" + text, "--no-markup"};
     }},
    {"zenity", MessageButtons::OkCancel,
     [](const std::string& text, const std::string& caption) {
         return std::vector<std::string>{"--question", "--title=" + caption, "--text=" + text,
                                         "--no-markup", "--ok-label=OK", "--cancel-label=Cancel"};
     }},
    {"kdialog", MessageButtons::Ok,
     [](const std::string& text, const std::string& caption) {
         return std::vector<std::string>{"--title=" + caption, "--msgbox=" + text};
     }},
    {"kdialog", MessageButtons::OkCancel,
     [](const std::string& text, const std::string& caption) {
         return std::vector<std::string>{"--title=" + caption, "--yes-label=OK", "--no-label=Cancel",
                                         "--yesno=" + text};
     }},
};

// Each text stays inside the value of one "--option=value" argument and is displayed as
// it is: no shell expands it, nothing splits it, the toolkit's own option scan never sees
// it at the start of an argument, and markup in it is not rendered.
TEST_F(MessageBoxTest, UntrustedTextReachesTheDialogUnchangedInOneArgument) {
    const std::string pwned = (folder_.path / "pwned").string();
    // The text that looks like kdialog's wrapper has to be escaped like any other and not be taken
    // for finished markup. The empty text still has to arrive as an option with an empty value.
    const std::string texts[] = {
        "He said \"stop\" and 'go' \\ \\\"",
        "$(touch " + pwned + ")",
        "`touch " + pwned + "`",
        "a; touch " + pwned + "; b",
        "' ; touch " + pwned + " ; '",
        "first line\nsecond line\n\n",
        "--gtk-module=/nonexistent/evil.so",
        "<b>not bold</b> &amp; & %s %n ${HOME} *",
        "<qt><p>starts like the wrapper</p></qt>",
        "",
        "Caf\xC3\xA9 \xE2\x9C\x93",
    };
    const std::string caption = "Host \"$(touch " + pwned + ")\"; `id`";

    for (const DialogCase& dialog : kDialogCases) {
        installFakeDialog(dialog.program);
        for (const std::string& text : texts) {
            SCOPED_TRACE(testing::Message() << dialog.program << " " << static_cast<int>(dialog.buttons)
                                            << " text [" << text << "]");
            // Without this, the count file from the text before would make ran() true even if the
            // dialog had not been started again.
            forgetRuns(dialog.program);

            showMessageBox(text.c_str(), caption.c_str(), dialog.buttons);

            ASSERT_TRUE(ran(dialog.program));
            EXPECT_EQ(displayedArguments(argumentsOf(dialog.program)), dialog.expected(text, caption));
            EXPECT_FALSE(fs::exists(pwned));
        }
        // With no desktop named, zenity wins when both are installed. Left in place, it would
        // answer the kdialog cases.
        fs::remove(bin_ / dialog.program);
    }
}

// The dialog programs reject malformed UTF-8 and would show nothing.
TEST_F(MessageBoxTest, MalformedUtf8BytesReachTheDialogAsReplacementCharacters) {
    const std::string kReplacement = "\xEF\xBF\xBD";
    struct Case {
        const char* description;
        std::string text;
        std::string expected;
    };
    // Each byte that belongs to no valid sequence becomes one replacement character: two for the
    // overlong slash, three for the surrogate, and two for the cut-off sequence although they
    // began a valid one. U+10FFFF is still valid and stays as it is. The overlong literal is split
    // because "b" would otherwise be read as a further hex digit.
    const Case cases[] = {
        {"a single-byte code page letter", "Caf\xE9!", "Caf" + kReplacement + "!"},
        {"an overlong slash", "a\xC0\xAF" "b", "a" + kReplacement + kReplacement + "b"},
        {"a surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
        {"above U+10FFFF", "\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
        {"a sequence cut off by the end", "ok \xE2\x9C", "ok " + kReplacement + kReplacement},
        {"the largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    };
    installFakeDialog("zenity");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        forgetRuns("zenity");

        // The same bytes serve as text and caption, so one run checks both.
        showMessageBox(c.text.c_str(), c.text.c_str(), MessageButtons::Ok);

        ASSERT_TRUE(ran("zenity"));
        const std::vector<std::string> arguments = argumentsOf("zenity");
        // Positions follow zenity's argument list: 0 is the kind of box, 1 the title and 2 the
        // text. With fewer arguments at() throws and the test fails.
        EXPECT_EQ(arguments.at(1), "--title=" + c.expected);
        EXPECT_EQ(arguments.at(2), "--text=" + c.expected);
    }
}

TEST_F(MessageBoxTest, AnswerFollowsHowTheDialogEnded) {
    struct Case {
        const char* ending;
        MessageButtons buttons;
        MessageAnswer answer;
        bool keepsMessageOnStandardError;
    };
    // Status 0 and 1 are the user's own answers and leave standard error empty. Other endings
    // count as a failed dialog: the message is written out as well, and the answer is Cancel where
    // the box has that button and Ok where it does not.
    const Case cases[] = {
        {"exit 0", MessageButtons::OkCancel, MessageAnswer::Ok, false},
        {"exit 1", MessageButtons::OkCancel, MessageAnswer::Cancel, false},
        {"exit 0", MessageButtons::Ok, MessageAnswer::Ok, false},
        // An information box closed with Escape: it has no Cancel to answer.
        {"exit 1", MessageButtons::Ok, MessageAnswer::Ok, false},
        // The dialog failed, maybe before anyone saw it: never a confirmation.
        {"exit 255", MessageButtons::OkCancel, MessageAnswer::Cancel, true},
        {"kill -KILL $$", MessageButtons::OkCancel, MessageAnswer::Cancel, true},
        {"exit 5", MessageButtons::Ok, MessageAnswer::Ok, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ending << ", buttons " << static_cast<int>(c.buttons));
        installFakeDialog("zenity", c.ending);

        testing::internal::CaptureStderr();
        const MessageAnswer answer = showMessageBox("Overwrite preset?", "Edgeform", c.buttons);
        const std::string written = testing::internal::GetCapturedStderr();

        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(written, c.keepsMessageOnStandardError ? "Edgeform: Overwrite preset?\n" : "");
    }
}

// With SIGCHLD ignored the kernel reaps the dialog itself and its exit status is gone:
// the user's choice is unknown, so it must not be taken for a confirmation.
TEST_F(MessageBoxTest, UnknownChoiceIsNeverAConfirmation) {
    // The script reports OK, so a confirmation would be the answer if its status could be read.
    installFakeDialog("zenity", "exit 0");
    // The struct keyword is needed because sigaction is also the name of the function called
    // below.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &previous), 0);

    testing::internal::CaptureStderr();
    const MessageAnswer question = showMessageBox("Delete preset?", "Edgeform", MessageButtons::OkCancel);
    const MessageAnswer information = showMessageBox("Deleted.", "Edgeform", MessageButtons::Ok);
    const std::string written = testing::internal::GetCapturedStderr();
    // Restored before the first ASSERT, which could leave the test early and keep SIGCHLD ignored
    // for the tests that follow.
    sigaction(SIGCHLD, &previous, nullptr);

    ASSERT_TRUE(ran("zenity"));
    EXPECT_EQ(question, MessageAnswer::Cancel);
    EXPECT_EQ(information, MessageAnswer::Ok);
    // The dialogs did run and were presumably seen, so unlike after a failed dialog the messages
    // are not repeated on standard error.
    EXPECT_EQ(written, "");
}

TEST_F(MessageBoxTest, DialogGetsTheHostEnvironmentWithoutLoaderVariablesOrDescriptors) {
    environment_.set("LD_LIBRARY_PATH", "/opt/host/lib");
    // The loader reads this variable when a program starts, so setting it here does not affect the
    // test that is already running, only programs it starts.
    environment_.set("LD_PRELOAD", "/opt/host/lib/libhook-that-does-not-exist.so");
    environment_.set("EDGEFORM_TEST_MARKER", "kept");
    const int descriptor = open("/dev/null", O_RDONLY);
    ASSERT_GE(descriptor, 0);
    // A descriptor made by dup2 does not have the close-on-exec flag, so it would reach the dialog
    // unless the message box closes it on the way.
    ASSERT_EQ(dup2(descriptor, kInheritedDescriptor), kInheritedDescriptor);
    close(descriptor);
    installFakeDialog("zenity");

    showMessageBox("text", "caption", MessageButtons::Ok);
    // Closed before the checks, so a failing ASSERT does not leave it open for later tests.
    close(kInheritedDescriptor);

    ASSERT_TRUE(ran("zenity"));
    EXPECT_EQ(recorded("zenity", "LD_LIBRARY_PATH"), "<unset>");
    EXPECT_EQ(recorded("zenity", "LD_PRELOAD"), "<unset>");
    EXPECT_EQ(recorded("zenity", "EDGEFORM_TEST_MARKER"), "kept");
    EXPECT_EQ(recorded("zenity", "fd"), "closed");
}

TEST_F(MessageBoxTest, ChoosesTheDialogProgramForTheDesktop) {
    struct Case {
        const char* description;
        std::vector<const char*> installed;
        const char* desktop;   // XDG_CURRENT_DESKTOP, nullptr for unset
        bool waylandOnly;
        const char* expectedProgram;
    };
    // The desktop variable can hold several names separated by colons, as in "ubuntu:GNOME". It
    // expresses a preference only: when the matching program is not installed, the other one is
    // used.
    const Case cases[] = {
        {"both, no desktop named", {"zenity", "kdialog"}, nullptr, false, "zenity"},
        {"both, GNOME", {"zenity", "kdialog"}, "ubuntu:GNOME", false, "zenity"},
        {"both, KDE", {"zenity", "kdialog"}, "KDE", false, "kdialog"},
        {"only kdialog, GNOME", {"kdialog"}, "GNOME", false, "kdialog"},
        {"only zenity, KDE", {"zenity"}, "KDE", false, "zenity"},
        {"Wayland without X", {"zenity"}, nullptr, true, "zenity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // A new folder for each case, so that neither programs nor records from the case before
        // are found.
        testing_host::ScratchFolder caseFolder;
        bin_ = caseFolder.path;
        environment_.set("PATH", bin_.string());
        for (const char* program : c.installed) {
            installFakeDialog(program);
        }
        if (c.desktop != nullptr) {
            environment_.set("XDG_CURRENT_DESKTOP", c.desktop);
        } else {
            // Each case sets or removes the desktop and both display variables explicitly, because
            // the values of the case before are still in effect.
            environment_.unset("XDG_CURRENT_DESKTOP");
        }
        if (c.waylandOnly) {
            environment_.unset("DISPLAY");
            environment_.set("WAYLAND_DISPLAY", "wayland-0");
        } else {
            environment_.set("DISPLAY", ":97");
            environment_.unset("WAYLAND_DISPLAY");
        }

        showMessageBox("text", "caption", MessageButtons::Ok);

        for (const char* program : c.installed) {
            // Checks both directions: the expected program ran, and another installed one was not
            // started as well.
            EXPECT_EQ(ran(program), std::string(program) == c.expectedProgram) << program;
        }
    }
}

} // namespace
