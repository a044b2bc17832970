// The Windows platform backend: the module path and handle its DllMain records, message
// boxes where no box can be shown, file replacement, and loading plug-in modules.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "LoadedLibrary.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/ModulePath.h"
#include "platform/PluginModule.h"
#include "platform/win32/Win32Module.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::MessageAnswer;
using platform::MessageButtons;
using testing_host::LibraryCopies;
using testing_host::LoadedLibrary;

using PathQuery = size_t (*)(char*, size_t);
using InstanceQuery = HMODULE (*)();

// Loads two copies of one module from different paths and asks each, through its own exports,
// where it lies and what its handle is. Both are loaded before either is asked, so a record shared
// between them would give one of the two a wrong answer.
TEST(Win32ModulePath, EachLoadedCopyKnowsItsOwnNameAndHandle)
{
    LibraryCopies copies;
    // Both copies stay loaded together: each keeps its own record.
    const fs::path mono = copies.copy(EDGEFORM_TEST_MODULE, "a\\Edgeform Mono.dll");
    const fs::path folder = copies.copy(EDGEFORM_TEST_MODULE, "Mono Plugins\\Edgeform.dll");
    LoadedLibrary first(mono);
    LoadedLibrary second(folder);
    for (const auto* loaded : {&first, &second}) {
        // The loop runs over addresses, so comparing the pointer with &first picks the path this
        // copy was loaded from.
        const fs::path& expected = loaded == &first ? mono : folder;
        const auto path = reinterpret_cast<PathQuery>(loaded->symbol("testModulePath"));
        const auto instance = reinterpret_cast<InstanceQuery>(loaded->symbol("testModuleInstance"));
        ASSERT_NE(path, nullptr);
        ASSERT_NE(instance, nullptr);
        char buffer[MAX_PATH] = {};
        // The returned length must stay below the buffer size. A path that does not fit ends the
        // test here, before the buffer is compared.
        ASSERT_LT(path(buffer, sizeof buffer), sizeof buffer);
        // equivalent() asks whether both paths lead to the same file, so another spelling of the
        // folder passes. The file name alone is then compared as spelled.
        EXPECT_TRUE(fs::equivalent(buffer, expected)) << buffer << " vs " << expected;
        EXPECT_EQ(fs::path(buffer).filename(), expected.filename());
        EXPECT_EQ(instance(), loaded->module());
    }
}

TEST(Win32ModulePath, InAProgramItIsTheProgram)
{
    char own[MAX_PATH] = {};
    // A null module handle stands for the running program's own file, and the call returns 0 on
    // failure.
    ASSERT_GT(GetModuleFileNameA(nullptr, own, MAX_PATH), 0u);
    EXPECT_EQ(platform::modulePath(), own);
    EXPECT_EQ(platform::moduleInstance(), GetModuleHandleA(nullptr));
}

TEST(Win32MessageBox, WithoutADisplayAnswersTheDefaultButtonAndKeepsTheMessage)
{
    // Only the presence of the variables is tested, not their value. DISPLAY belongs to X11 and
    // WAYLAND_DISPLAY to Wayland, so either one is enough to skip.
    if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr)
        GTEST_SKIP() << "a box could be shown and would wait for a user";
    struct Case {
        MessageButtons buttons;
        const char* text;
        const char* caption;
        const char* line;
    };
    // The expected line is the caption, a colon, a space, the text and one line feed. In the
    // second case CR, LF and the escape character each become one space, which makes the three
    // spaces before "[2J". Null text and caption count as empty and leave ": ".
    for (const Case c : {Case{MessageButtons::Ok, "Corvel Edgeform Native: Fatal Error Occured", "Host",
                              "Host: Corvel Edgeform Native: Fatal Error Occured\n"},
                         Case{MessageButtons::OkCancel, "Overwrite\r\n\x1b[2Jpreset?", "Edgeform",
                              "Edgeform: Overwrite   [2Jpreset?\n"},
                         Case{MessageButtons::OkCancel, nullptr, nullptr, ": \n"}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(platform::showMessageBox(c.text, c.caption, c.buttons), MessageAnswer::Ok);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}

// Shows the same message twice in one process. The first pass expects the line on stderr and the
// second expects nothing, yet both must still answer Ok: only the printing is dropped, not the
// answer.
TEST(Win32MessageBox, WithoutADisplayAOncePerProcessMessageIsWrittenOnce)
{
    if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr)
        GTEST_SKIP() << "a box could be shown and would wait for a user";
    const char* expected[] = {"Once: Load it once?\n", ""};
    for (const char* line : expected) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(platform::showMessageBox("Load it once?", "Once", MessageButtons::OkCancel,
                                           platform::MessagePrinting::OncePerProcess),
                  MessageAnswer::Ok);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
    }
}

// Writes in binary mode so the bytes arrive unchanged. The ASSERT needs a function returning void,
// and when it fails it leaves only this helper, not the calling test.
void writeText(const fs::path& path, const std::string& text)
{
    FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// Reads the file in pieces of up to 64 bytes until fread returns 0. A file that cannot be opened
// gives an empty string, which the replacement test uses to see that no target was made.
std::string readText(const fs::path& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.string().c_str(), "rb")) {
        char buffer[64];
        size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, count);
        std::fclose(file);
    }
    return text;
}

// Runs replaceFile through a table of starting states. A success must move the new content and
// leave no source behind; a refusal must leave target, source and folder as they were.
TEST(Win32FileSystem, ReplaceFileReplacesAnExistingTargetAndRefusesWhatItCannotDo)
{
    testing_host::ScratchFolder scratch("edgeform-files-");
    const fs::path from = scratch.path / "Kick.kpt.saving";
    const fs::path to = scratch.path / "Kick.kpt";
    const fs::path folder = scratch.path / "A folder";
    fs::create_directory(folder);
    struct Case {
        const char* what;
        bool targetExists;
        bool sourceExists;
        // A reference, so the paths must outlive the table; both are locals of the test.
        const fs::path& target;
        bool replaced;
    };
    for (const Case c :
         {Case{"new target", false, true, to, true}, Case{"existing target", true, true, to, true},
          Case{"missing source", true, false, to, false}, Case{"target is a folder", false, true, folder, false}}) {
        std::error_code ignored;
        // Each case starts without either file. Otherwise the "old" written for the missing source
        // would still be there in the folder case, which expects to read "". The error_code
        // overload reports trouble without throwing.
        fs::remove(to, ignored);
        fs::remove(from, ignored);
        if (c.targetExists)
            writeText(to, "old");
        if (c.sourceExists)
            writeText(from, "new");
        EXPECT_EQ(platform::replaceFile(from.string().c_str(), c.target.string().c_str()), c.replaced) << c.what;
        if (c.replaced) {
            EXPECT_EQ(readText(to), "new") << c.what;
            EXPECT_FALSE(fs::exists(from)) << c.what;
        } else {
            EXPECT_EQ(readText(to), c.targetExists ? "old" : "") << c.what;
            EXPECT_EQ(fs::exists(from), c.sourceExists) << c.what;
            EXPECT_TRUE(fs::is_directory(folder)) << c.what;
        }
    }
    writeText(from, "new");
    // The cast gives both list entries the type const char*; a bare nullptr beside "" would leave
    // the loop's list without a common type. The source exists by now, so a missing file cannot be
    // the reason for a refusal.
    for (const char* empty : {static_cast<const char*>(nullptr), ""}) {
        EXPECT_FALSE(platform::replaceFile(empty, to.string().c_str()));
        EXPECT_FALSE(platform::replaceFile(from.string().c_str(), empty));
    }
    EXPECT_TRUE(fs::exists(from));
}

// A module is loaded for as long as the object holds it, its exports are found by name,
// and what cannot be loaded or found is refused with the system's reason.
TEST(Win32PluginModule, LoadsFindsAndUnloadsAndRefusesWithAReason)
{
    LibraryCopies copies;
    const fs::path file = copies.copy(EDGEFORM_TEST_MODULE, "Edgeform.dll");
    {
        platform::PluginModule module;
        ASSERT_TRUE(module.open(file.string())) << module.errorText();
        EXPECT_TRUE(module.isOpen());
        EXPECT_TRUE(module.errorText().empty());
        // The pointer leads into the loaded module, so it may be called only before close().
        const auto path = reinterpret_cast<PathQuery>(module.findSymbol("testModulePath"));
        ASSERT_NE(path, nullptr) << module.errorText();
        char buffer[MAX_PATH] = {};
        path(buffer, sizeof buffer);
        EXPECT_TRUE(fs::equivalent(buffer, file)) << buffer;
        // The test module is expected not to export this name, so the lookup gives null and sets
        // the error text that was empty after open().
        EXPECT_EQ(module.findSymbol("VSTPluginMain"), nullptr);
        EXPECT_FALSE(module.errorText().empty());
        // GetModuleHandleA finds only modules already loaded and adds no reference, so this check
        // does not itself keep the module loaded and spoil the one after close().
        EXPECT_NE(GetModuleHandleA(file.string().c_str()), nullptr);
        module.close();
        EXPECT_FALSE(module.isOpen());
        EXPECT_EQ(GetModuleHandleA(file.string().c_str()), nullptr) << "closing did not unload the module";
        EXPECT_EQ(module.findSymbol("testModulePath"), nullptr);
    }

    testing_host::ScratchFolder scratch("edgeform-modules-");
    const fs::path text = scratch.path / "Not A Module.dll";
    // The file begins with the two letters of a DOS header but ends before any module header, so
    // it is refused for its content, whereas the other path is refused because no file is there.
    writeText(text, "MZ but nothing after it");
    for (const fs::path& refused : {scratch.path / "Missing.dll", text}) {
        platform::PluginModule module;
        EXPECT_FALSE(module.open(refused.string())) << refused;
        EXPECT_FALSE(module.isOpen()) << refused;
        EXPECT_FALSE(module.errorText().empty()) << refused;
    }
}

} // namespace
