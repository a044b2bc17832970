#pragma once
// The desktop's own save dialog and folder chooser, for the preset bar. On Linux the
// dialog runs beside the host: starting it and asking after it never hold the host's UI
// thread. On Windows the dialog is modal, as Windows hosts expect of a plug-in: starting
// it returns once the user has answered.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

enum class ChooserKind { kSaveFile, kFolder };

/// What to ask. `initialFolder` is where the dialog opens (an absolute path; empty for
/// the dialog's own choice). For kSaveFile, `fileTypeName` and `extension` (without the
/// dot, such as "kpt") name the one file type offered; an empty extension offers all files.
/// `owner` is the window the dialog belongs to: on Windows its HWND (0 for none), which
/// the modal dialog disables while open; ignored on Linux.
struct ChooserRequest {
    ChooserKind kind = ChooserKind::kSaveFile;
    std::string title;
    std::string initialFolder;
    std::string fileTypeName;
    std::string extension;
    uintptr_t owner = 0;
};

enum class ChooserState { kPending, kChosen, kCancelled, kFailed };

/// One dialog, open or answered. [main thread]
class FileChooser {
public:
    /// Destroying a pending chooser ends the dialog program (Linux).
    virtual ~FileChooser() = default;
    /// Never blocks: kPending while the dialog is open (Linux only: on Windows the answer
    /// is there from the start); kChosen with the absolute path in `path` (left alone
    /// otherwise); kCancelled; kFailed when the dialog program died or answered nothing
    /// usable, or the Windows dialog reported an error. Once the answer is not kPending,
    /// every later poll gives the same answer.
    virtual ChooserState poll(std::string& path) = 0;
    /// Whether the dialog itself asked before answering with a file that exists, so that
    /// the caller asks no second time. Only kdialog does: Qt's save dialog always asks,
    /// and kdialog has no switch to stop it. zenity and the Windows dialog are started
    /// without their question.
    virtual bool askedBeforeReplacing() const { return false; }
};

/// Starts the dialog, or answers null when none can be shown (the caller then asks
/// inside its own window). Never throws. [main thread]
/// - Linux: zenity, else kdialog, found on PATH or in /usr/bin, as a separate program;
///   null when neither can be started or there is no display to show it on. Never blocks.
/// - Windows: the system's save dialog or folder chooser, run to its end before this
///   returns (it never changes the process's current directory); null only when out of
///   memory.
/// A save dialog asks no overwrite question where it can be told not to (everywhere but
/// kdialog, see askedBeforeReplacing): that question is the caller's.
std::unique_ptr<FileChooser> startFileChooser(const ChooserRequest& request);

} // namespace platform
