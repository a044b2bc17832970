// File choosers on Windows: the common save dialog and the shell's folder chooser, both
// modal to the owner window, as Windows hosts expect. The dialog has been answered when
// startFileChooser returns; the chooser it gives only hands the answer on.

#include "platform/FileChooser.h"

#include "platform/win32/Win32FileChooser.h"

#include <objbase.h>

#include <new>
#include <utility>

namespace platform {
namespace {

// Selects the request's folder once the dialog exists; the dialog has no field for it.
int CALLBACK selectInitialFolder(HWND dialog, UINT message, LPARAM, LPARAM folder)
{
    if (message == BFFM_INITIALIZED && folder != 0) {
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, folder);
    }
    return 0;
}

// A chooser whose dialog has already been answered.
class AnsweredChooser final : public FileChooser {
public:
    AnsweredChooser(ChooserState state, std::string path) : state_(state), path_(std::move(path)) {}

    ChooserState poll(std::string& path) override
    {
        if (state_ == ChooserState::kChosen) {
            path = path_;
        }
        return state_;
    }

private:
    ChooserState state_;
    std::string path_;
};

// The shell's folder chooser needs COM on this thread. A host that already set up COM
// here keeps its setup (a second, compatible set-up only counts up, and is undone); one
// with an incompatible setup keeps it too, and the chooser works with what is there.
class ComOnThisThread {
public:
    ComOnThisThread()
        : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    {
    }
    ~ComOnThisThread()
    {
        if (initialised_) {
            CoUninitialize();
        }
    }
    ComOnThisThread(const ComOnThisThread&) = delete;
    ComOnThisThread& operator=(const ComOnThisThread&) = delete;

private:
    bool initialised_;
};

std::unique_ptr<FileChooser> answered(ChooserState state, std::string path = std::string())
{
    return std::make_unique<AnsweredChooser>(state, std::move(path));
}

std::unique_ptr<FileChooser> runSaveDialog(const ChooserRequest& request)
{
    SaveDialogSetup setup(request);
    if (GetSaveFileNameA(&setup.record())) {
        return answered(ChooserState::kChosen, setup.path());
    }
    // Cancelling, closing and Escape leave no extended error; anything else (a name too
    // long for the buffer, a dialog that could not be made) does.
    return answered(CommDlgExtendedError() == 0 ? ChooserState::kCancelled : ChooserState::kFailed);
}

std::unique_ptr<FileChooser> runFolderDialog(const ChooserRequest& request)
{
    FolderDialogSetup setup(request);
    const ComOnThisThread com;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&setup.record());
    if (chosen == nullptr) {
        return answered(ChooserState::kCancelled);
    }
    char path[MAX_PATH] = {};
    const bool isPath = SHGetPathFromIDListA(chosen, path) && path[0] != '\0';
    CoTaskMemFree(chosen);
    return isPath ? answered(ChooserState::kChosen, path) : answered(ChooserState::kFailed);
}

} // namespace

SaveDialogSetup::SaveDialogSetup(const ChooserRequest& request)
    : title_(request.title), extension_(request.extension), initialFolder_(request.initialFolder)
{
    const std::string pattern = extension_.empty() ? std::string("*.*") : "*." + extension_;
    filter_ = request.fileTypeName.empty() ? pattern : request.fileTypeName;
    // The list is pairs of zero-ended texts, ended by an empty text.
    filter_ += '\0';
    filter_ += pattern;
    filter_ += '\0';
    filter_ += '\0';

    record_.lStructSize = sizeof record_;
    record_.hwndOwner = reinterpret_cast<HWND>(request.owner);
    record_.lpstrFilter = filter_.c_str();
    record_.nFilterIndex = 1;
    record_.lpstrFile = path_;
    record_.nMaxFile = kPathChars;
    record_.lpstrInitialDir = initialFolder_.empty() ? nullptr : initialFolder_.c_str();
    record_.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
    record_.lpstrDefExt = extension_.empty() ? nullptr : extension_.c_str();
    // OFN_NOCHANGEDIR: the dialog would otherwise make the chosen folder the process's
    // current directory, under the host's feet.
    record_.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
}

FolderDialogSetup::FolderDialogSetup(const ChooserRequest& request)
    : title_(request.title), initialFolder_(request.initialFolder)
{
    record_.hwndOwner = reinterpret_cast<HWND>(request.owner);
    record_.pszDisplayName = displayName_;
    record_.lpszTitle = title_.empty() ? nullptr : title_.c_str();
    record_.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    record_.lpfn = selectInitialFolder;
    record_.lParam = initialFolder_.empty() ? 0 : reinterpret_cast<LPARAM>(initialFolder_.c_str());
}

std::unique_ptr<FileChooser> startFileChooser(const ChooserRequest& request)
{
    try {
        return request.kind == ChooserKind::kFolder ? runFolderDialog(request) : runSaveDialog(request);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace platform
