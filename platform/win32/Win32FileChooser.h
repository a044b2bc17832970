#pragma once
// The dialog records of the Windows file choosers, built from a request without showing
// anything, so that what the dialogs are asked can be checked on its own.

#include "platform/FileChooser.h"

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <string>

namespace platform {

/// The save dialog's record for a kSaveFile request, with the texts and the file name
/// buffer it points into: the title, the one file type ("<name>\0*.<extension>\0\0", or
/// all files "*.*" for an empty extension), the extension appended to a bare name, the
/// initial folder and the owner window. No overwrite question (the caller asks its own),
/// the process's current directory is left alone, the chosen folder must exist. The
/// record points into this object: not copyable. May throw std::bad_alloc. [any thread]
class SaveDialogSetup {
public:
    /// The chosen path holds at most this many characters and the terminating zero.
    static constexpr DWORD kPathChars = MAX_PATH;

    explicit SaveDialogSetup(const ChooserRequest& request);
    SaveDialogSetup(const SaveDialogSetup&) = delete;
    SaveDialogSetup& operator=(const SaveDialogSetup&) = delete;

    OPENFILENAMEA& record() { return record_; }
    const OPENFILENAMEA& record() const { return record_; }
    /// The file name buffer: the chosen path once the dialog returned a choice.
    const char* path() const { return path_; }

private:
    std::string title_;
    std::string filter_;
    std::string extension_;
    std::string initialFolder_;
    char path_[kPathChars] = {};
    OPENFILENAMEA record_{};
};

/// The folder chooser's record for a kFolder request: the title, file system folders
/// only, the resizable dialog with its own "new folder" button, and the initial folder
/// (passed to the callback, which selects it once the dialog is up; none when empty).
/// Not copyable. May throw std::bad_alloc. [any thread]
class FolderDialogSetup {
public:
    explicit FolderDialogSetup(const ChooserRequest& request);
    FolderDialogSetup(const FolderDialogSetup&) = delete;
    FolderDialogSetup& operator=(const FolderDialogSetup&) = delete;

    BROWSEINFOA& record() { return record_; }
    const BROWSEINFOA& record() const { return record_; }

private:
    std::string title_;
    std::string initialFolder_;
    char displayName_[MAX_PATH] = {};
    BROWSEINFOA record_{};
};

} // namespace platform
