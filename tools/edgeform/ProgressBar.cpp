/*
 * Draws progress on one terminal line: update() turns a count into a whole percent and redraws
 * only when that differs from shownPercent, which also tells the destructor whether there is a
 * line to erase.
 */
#include "tools/edgeform/ProgressBar.h"

#include <algorithm>
#include <cstdio>

#include "platform/Terminal.h"

namespace edgeform_tool {
namespace {

constexpr int kBarWidth = 40;
constexpr double kShortestSeconds = 5.0;

} // namespace

ProgressBar::ProgressBar(bool enabled, int64_t total) : enabled(enabled), total(std::max<int64_t>(total, 1)) {}

ProgressBar::~ProgressBar()
{
    // 60 blanks cover the 57 columns that update() draws; the second return leaves the cursor at
    // the line's start.
    if (enabled && shownPercent >= 0)
        std::fprintf(stderr, "\r%*s\r", kBarWidth + 20, "");
}

void ProgressBar::update(int64_t done)
{
    if (!enabled)
        return;
    const int percent = static_cast<int>(std::clamp<int64_t>(done * 100 / total, 0, 100));
    if (percent == shownPercent)
        return;
    shownPercent = percent;
    char bar[kBarWidth + 1];
    // Rounds down: 33 percent fills 13 of 40 cells.
    const int filled = percent * kBarWidth / 100;
    for (int i = 0; i < kBarWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kBarWidth] = 0;
    std::fprintf(stderr, "\redgeform: [%s] %3d%%", bar, percent);
    std::fflush(stderr);
}

bool wantsProgressBar(double seconds, bool quiet)
{
    return !quiet && seconds > kShortestSeconds && platform::isTerminal(platform::StandardStream::Error);
}

} // namespace edgeform_tool
