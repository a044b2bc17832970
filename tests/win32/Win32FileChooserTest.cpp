// What the Windows dialogs are asked, read from their records without showing one.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/FileChooser.h"
#include "platform/win32/Win32FileChooser.h"

namespace {

// The filter list with its zeros, up to and including the empty text that ends it.
std::string filterBytes(const char* filter)
{
    // Stops at the first of two zeros in a row and then takes both. "Kelt Preset File\0*.kpt\0\0"
    // stops at index 22 and gives 24 bytes. The text must end in such a pair, as nothing else ends
    // the loop.
    size_t length = 0;
    while (filter[length] != '\0' || filter[length + 1] != '\0') {
        ++length;
    }
    return std::string(filter, length + 2);
}

// A request with every field the save tests look at filled in. A test that wants a field absent
// clears it in its own copy.
platform::ChooserRequest saveRequest()
{
    platform::ChooserRequest request;
    request.kind = platform::ChooserKind::kSaveFile;
    request.title = "Save Preset...";
    request.initialFolder = "C:\\Presets\\Drums";
    request.fileTypeName = "Kelt Preset File";
    request.extension = "kpt";
    // A made-up handle is enough: the tests only read it back from the record, and no dialog uses
    // it.
    request.owner = 0x1234;
    return request;
}

TEST(Win32FileChooser, TheSaveDialogOffersTheOneFileTypeAndLeavesTheCurrentDirectory)
{
    // The setup has to stay a named local, since the reference taken below lives inside it.
    const platform::SaveDialogSetup setup(saveRequest());
    const OPENFILENAMEA& record = setup.record();
    EXPECT_EQ(record.lStructSize, sizeof(OPENFILENAMEA));
    EXPECT_EQ(record.hwndOwner, reinterpret_cast<HWND>(0x1234));
    EXPECT_STREQ(record.lpstrTitle, "Save Preset...");
    // The length is spelled out because a string built from the literal alone would end at the
    // first zero.
    EXPECT_EQ(filterBytes(record.lpstrFilter), std::string("Kelt Preset File\0*.kpt\0\0", 24));
    EXPECT_EQ(record.nFilterIndex, 1u);
    EXPECT_STREQ(record.lpstrDefExt, "kpt");
    EXPECT_STREQ(record.lpstrInitialDir, "C:\\Presets\\Drums");
    // Compares addresses, not text: the dialog writes the chosen path into this buffer, and path()
    // must be where it is read.
    EXPECT_EQ(record.lpstrFile, setup.path());
    EXPECT_STREQ(record.lpstrFile, "");
    EXPECT_EQ(record.nMaxFile, static_cast<DWORD>(MAX_PATH));
    // The current directory belongs to the whole process, so a dialog that moved it would move it
    // for the host too.
    EXPECT_NE(record.Flags & OFN_NOCHANGEDIR, 0u);
    EXPECT_NE(record.Flags & OFN_PATHMUSTEXIST, 0u);
    EXPECT_NE(record.Flags & OFN_EXPLORER, 0u);
    EXPECT_EQ(record.Flags & OFN_OVERWRITEPROMPT, 0u) << "the preset bar asks its own question";
    EXPECT_EQ(record.Flags & OFN_ALLOWMULTISELECT, 0u);
}

TEST(Win32FileChooser, WithoutExtensionTheSaveDialogOffersAllFiles)
{
    platform::ChooserRequest request = saveRequest();
    request.extension.clear();
    request.title.clear();
    request.initialFolder.clear();
    request.owner = 0;
    const platform::SaveDialogSetup setup(request);
    // The type name stays and only the pattern widens: 16 characters, a zero, 3 for the pattern
    // and two zeros make 22.
    EXPECT_EQ(filterBytes(setup.record().lpstrFilter), std::string("Kelt Preset File\0*.*\0\0", 22));
    // A null pointer, not an empty text, so that the dialog appends nothing to a typed name.
    EXPECT_EQ(setup.record().lpstrDefExt, nullptr);
    // The dialog's own title and starting folder.
    EXPECT_EQ(setup.record().lpstrTitle, nullptr);
    EXPECT_EQ(setup.record().lpstrInitialDir, nullptr);
    EXPECT_EQ(setup.record().hwndOwner, nullptr);
}

TEST(Win32FileChooser, TheFolderChooserStartsAtTheRequestedFolder)
{
    platform::ChooserRequest request;
    request.kind = platform::ChooserKind::kFolder;
    request.title = "Choose new presets folder";
    request.initialFolder = "D:\\My Presets";
    request.owner = 0x5678;
    const platform::FolderDialogSetup setup(request);
    const BROWSEINFOA& record = setup.record();
    EXPECT_EQ(record.hwndOwner, reinterpret_cast<HWND>(0x5678));
    EXPECT_STREQ(record.lpszTitle, "Choose new presets folder");
    // Compared as a whole, so one more flag fails as surely as a missing one.
    EXPECT_EQ(record.ulFlags, static_cast<UINT>(BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE));
    EXPECT_EQ(record.pidlRoot, nullptr);
    EXPECT_NE(record.pszDisplayName, nullptr);
    EXPECT_NE(record.lpfn, nullptr);
    // Windows hands lParam to the callback in lpfn. It must not be zero here, as the next line
    // reads it as text.
    ASSERT_NE(record.lParam, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(record.lParam), "D:\\My Presets");

    request.initialFolder.clear();
    EXPECT_EQ(platform::FolderDialogSetup(request).record().lParam, 0) << "nothing to select";
}

} // namespace
