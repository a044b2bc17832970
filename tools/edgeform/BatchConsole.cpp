/*
 * Keeps a batch's report lines, error lines and progress display from mixing when several threads
 * write at once. Workers bump atomic counters, while printing and the record of what was last
 * shown are guarded by one mutex. The print calls wipe a drawn progress line first, and the next
 * showProgress() finds lineDrawn false and draws it again.
 */
#include "tools/edgeform/BatchConsole.h"

#include <algorithm>
#include <cstdio>

#include "platform/Terminal.h"

namespace edgeform_tool {
namespace {

constexpr int kBarWidth = 30;
// The text around the bar takes 29 characters, which leaves 21 of these 50 for the two file
// counts.
constexpr int kLineWidth = kBarWidth + 50;
constexpr int kPlainStep = 10; // percent between plain lines
// As for one file's progress bar: a batch shorter than this is over before it matters.
constexpr double kShortestSeconds = 5.0;

} // namespace

BatchProgress batchProgressFor(double seconds, bool quiet)
{
    if (quiet || seconds <= kShortestSeconds)
        return BatchProgress::None;
    return platform::isTerminal(platform::StandardStream::Error) ? BatchProgress::Redrawn : BatchProgress::Plain;
}

// totalFrames is raised to at least 1 because showProgress() divides by it and the headers may
// have promised no frames.
BatchConsole::BatchConsole(BatchProgress progress, int64_t totalFrames, std::size_t files)
    : progress(progress), totalFrames(std::max<int64_t>(totalFrames, 1)), files(files)
{
}

BatchConsole::~BatchConsole()
{
    const std::lock_guard<std::mutex> lock(mutex);
    clearLine();
}

// The caller holds the mutex, which is not recursive. lineDrawn is set in Redrawn mode alone, so
// no blanks reach a file or pipe.
void BatchConsole::clearLine()
{
    if (!lineDrawn)
        return;
    std::fprintf(stderr, "\r%*s\r", kLineWidth, "");
    std::fflush(stderr);
    lineDrawn = false;
}

void BatchConsole::printReport(const std::string& text)
{
    const std::lock_guard<std::mutex> lock(mutex);
    clearLine();
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

void BatchConsole::printError(const std::string& line)
{
    const std::lock_guard<std::mutex> lock(mutex);
    clearLine();
    std::fprintf(stderr, "edgeform: %s\n", line.c_str());
    std::fflush(stderr);
}

void BatchConsole::showProgress()
{
    if (progress == BatchProgress::None)
        return;
    const std::lock_guard<std::mutex> lock(mutex);
    const std::size_t finished = filesDone.load(std::memory_order_relaxed);
    const int64_t done = framesDone.load(std::memory_order_relaxed);
    // 100 % only once every file is finished, whatever the headers promised.
    int percent = static_cast<int>(std::clamp<int64_t>(done * 100 / totalFrames, 0, 99));
    if (finished == files)
        percent = 100;

    if (progress == BatchProgress::Plain) {
        // 45 % gives step 40. shownPercent starts at -1, so even a first 0 % is printed.
        const int step = percent / kPlainStep * kPlainStep;
        if (step <= shownPercent)
            return;
        shownPercent = step;
        std::fprintf(stderr, "edgeform: %d%% done, %zu of %zu files\n", step, finished, files);
        std::fflush(stderr);
        return;
    }
    if (percent == shownPercent && finished == shownFiles && lineDrawn)
        return;
    shownPercent = percent;
    shownFiles = finished;
    char bar[kBarWidth + 1];
    const int filled = percent * kBarWidth / 100;
    for (int i = 0; i < kBarWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kBarWidth] = 0;
    std::fprintf(stderr, "\redgeform: [%s] %3d%%, %zu of %zu files", bar, percent, finished, files);
    std::fflush(stderr);
    lineDrawn = true;
}

} // namespace edgeform_tool
