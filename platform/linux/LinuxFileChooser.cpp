// File choosers on Linux: the desktop's dialog program (zenity, else kdialog) runs as a
// child process beside the host and prints the chosen path on its standard output.
// Both exit 0 with a path, 1 when cancelled or closed. zenity's save dialog asks nothing
// about an existing file unless told to; kdialog's always asks, and says so through
// askedBeforeReplacing. Arguments go to the program as
// separate argv entries, never through a shell.

#include "platform/FileChooser.h"

#include "platform/linux/ChildProcess.h"

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace platform {
namespace {

// More than any path; a dialog printing more than this is not answering with a path.
constexpr size_t kMaxOutputBytes = 65536;

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

bool hasDesktop()
{
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

// The folder to open in: the request's when absolute, else the home folder, else the root.
std::string startFolder(const ChooserRequest& request)
{
    if (!request.initialFolder.empty() && request.initialFolder[0] == '/') {
        return request.initialFolder;
    }
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? std::string(home) : std::string("/");
}

std::string withTrailingSeparator(std::string folder)
{
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::vector<std::string> zenityArguments(const ChooserRequest& request)
{
    std::vector<std::string> arguments = {"--file-selection"};
    if (request.kind == ChooserKind::kSaveFile) {
        // No --confirm-overwrite: the caller asks about replacing a file, once.
        arguments.push_back("--save");
    } else {
        arguments.push_back("--directory");
    }
    arguments.push_back("--title=" + request.title);
    // The trailing separator opens the folder itself rather than selecting it by name.
    arguments.push_back("--filename=" + withTrailingSeparator(startFolder(request)));
    if (request.kind == ChooserKind::kSaveFile && !request.extension.empty()) {
        arguments.push_back("--file-filter=" + request.fileTypeName + " | *." + request.extension);
    }
    return arguments;
}

std::vector<std::string> kdialogArguments(const ChooserRequest& request)
{
    if (request.kind == ChooserKind::kFolder) {
        return {"--getexistingdirectory", startFolder(request), "--title", request.title};
    }
    const std::string filter =
        request.extension.empty() ? std::string("*") : "*." + request.extension + "|" + request.fileTypeName;
    return {"--getsavefilename", startFolder(request), filter, "--title", request.title};
}

class LinuxFileChooser final : public FileChooser {
public:
    LinuxFileChooser(std::unique_ptr<RunningChild> child, bool askedBeforeReplacing)
        : child_(std::move(child)), askedBeforeReplacing_(askedBeforeReplacing)
    {
    }

    ChooserState poll(std::string& path) override
    {
        if (state_ == ChooserState::kPending) {
            state_ = answer();
        }
        if (state_ == ChooserState::kChosen) {
            path = path_;
        }
        return state_;
    }

    bool askedBeforeReplacing() const override { return askedBeforeReplacing_; }

private:
    ChooserState answer()
    {
        if (!child_->readOutput(output_, kMaxOutputBytes)) {
            return ChooserState::kFailed; // the child is ended when the chooser goes
        }
        ChildProcessResult result;
        if (!child_->collectExit(result)) {
            return ChooserState::kPending;
        }
        // What it wrote before exiting is all in the pipe now.
        if (!child_->readOutput(output_, kMaxOutputBytes) || result.outcome != ChildProcessResult::Outcome::Exited) {
            return ChooserState::kFailed;
        }
        if (result.code == 1) {
            return ChooserState::kCancelled;
        }
        if (result.code != 0) {
            return ChooserState::kFailed;
        }
        std::string chosen = output_;
        if (!chosen.empty() && chosen.back() == '\n') {
            chosen.pop_back();
        }
        // One absolute path: nothing else is an answer the caller could use.
        if (chosen.empty() || chosen[0] != '/' || chosen.find('\n') != std::string::npos ||
            chosen.find('\0') != std::string::npos) {
            return ChooserState::kFailed;
        }
        path_ = std::move(chosen);
        return ChooserState::kChosen;
    }

    std::unique_ptr<RunningChild> child_;
    std::string output_;
    std::string path_;
    ChooserState state_ = ChooserState::kPending;
    bool askedBeforeReplacing_;
};

std::unique_ptr<FileChooser> start(const ChooserRequest& request)
{
    if (!hasDesktop()) {
        return nullptr;
    }
    struct Dialog {
        const char* program;
        std::vector<std::string> (*arguments)(const ChooserRequest&);
        bool asksBeforeReplacing; ///< its save dialog always asks about an existing file
    };
    const Dialog dialogs[] = {{"zenity", zenityArguments, false}, {"kdialog", kdialogArguments, true}};
    for (const Dialog& dialog : dialogs) {
        const std::string program = findProgram(dialog.program);
        if (program.empty()) {
            continue;
        }
        int error = 0;
        std::unique_ptr<RunningChild> child = startChildProcess(program, dialog.arguments(request), error);
        if (child) {
            return std::make_unique<LinuxFileChooser>(std::move(child), dialog.asksBeforeReplacing &&
                                                                            request.kind == ChooserKind::kSaveFile);
        }
    }
    return nullptr;
}

} // namespace

std::unique_ptr<FileChooser> startFileChooser(const ChooserRequest& request)
{
    try {
        return start(request);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace platform
