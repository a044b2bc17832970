#pragma once
// The desktop's own save dialog and folder chooser, for the preset bar. The dialog runs
// beside the host: starting it and asking after it never hold the host's UI thread.

#include <memory>
#include <string>

namespace platform {

enum class ChooserKind { kSaveFile, kFolder };

/// What to ask. `initialFolder` is where the dialog opens (an absolute path; empty for
/// the dialog's own choice). For kSaveFile, `fileTypeName` and `extension` (without the
/// dot, such as "kpt") name the one file type offered; an empty extension offers all files.
struct ChooserRequest {
    ChooserKind kind = ChooserKind::kSaveFile;
    std::string title;
    std::string initialFolder;
    std::string fileTypeName;
    std::string extension;
};

enum class ChooserState { kPending, kChosen, kCancelled, kFailed };

/// One open dialog. [main thread]
class FileChooser {
public:
    /// Destroying a pending chooser ends the dialog program.
    virtual ~FileChooser() = default;
    /// Never blocks: kPending while the dialog is open; kChosen with the absolute path in
    /// `path` (left alone otherwise); kCancelled; kFailed when the dialog program died or
    /// answered nothing usable. Once the answer is not kPending, every later poll gives
    /// the same answer.
    virtual ChooserState poll(std::string& path) = 0;
};

/// Starts the dialog (zenity, else kdialog, found on PATH or in /usr/bin), or answers
/// null when neither can be started, or there is no display to show it on (the caller
/// then asks inside its own window). Never throws. [main thread]
std::unique_ptr<FileChooser> startFileChooser(const ChooserRequest& request);

} // namespace platform
