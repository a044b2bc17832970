#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace edgeform_tool {

/// How a batch shows its progress on standard error.
enum class BatchProgress {
    None,    ///< nothing: --quiet, or too little audio to wait for
    Redrawn, ///< standard error is a terminal: one line redrawn in place
    Plain,   ///< standard error is a file or a pipe: a plain line at every tenth
};

/// The progress display a batch of `seconds` of audio gets: none when quiet or shorter
/// than a single file needs for its progress bar, else by whether standard error is a
/// terminal.
BatchProgress batchProgressFor(double seconds, bool quiet);

/// Standard output and error of a batch, shared by its worker threads: report lines on
/// standard output, error and warning lines on standard error, and one progress display
/// for the whole batch. Every line is written whole; on a terminal the progress line is
/// cleared before another line and drawn again at the next showProgress(). Thread-safe.
class BatchConsole {
public:
    /// `totalFrames` > 0: the frames of all `files` together, the count that means done.
    BatchConsole(BatchProgress progress, int64_t totalFrames, std::size_t files);
    /// Clears a drawn progress line.
    ~BatchConsole();
    BatchConsole(const BatchConsole&) = delete;
    BatchConsole& operator=(const BatchConsole&) = delete;

    /// Writes `text` (whole lines) on standard output.
    void printReport(const std::string& text);
    /// Writes "edgeform: <line>" on standard error.
    void printError(const std::string& line);

    /// Counts `frames` more frames done; prints nothing. Lock-free. [any thread]
    void advance(int64_t frames) { framesDone.fetch_add(frames, std::memory_order_relaxed); }
    /// Counts one more file finished, processed or failed. [any thread]
    void finishFile() { filesDone.fetch_add(1, std::memory_order_relaxed); }

    /// Draws the progress as it stands now, if it changed. Called by the thread that
    /// waits for the workers, a few times a second.
    void showProgress();

private:
    void clearLine();

    BatchProgress progress;
    int64_t totalFrames;
    std::size_t files;
    std::atomic<int64_t> framesDone{0};
    std::atomic<std::size_t> filesDone{0};
    std::mutex mutex;
    int shownPercent = -1;
    std::size_t shownFiles = 0;
    bool lineDrawn = false;
};

} // namespace edgeform_tool
