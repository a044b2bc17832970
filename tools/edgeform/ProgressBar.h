#pragma once

#include <cstdint>

namespace edgeform_tool {

/// A one-line progress bar on standard error, redrawn in place when the shown percent
/// changes. A disabled bar prints nothing. Not thread-safe.
class ProgressBar {
public:
    /// `total` > 0: the count that means done.
    ProgressBar(bool enabled, int64_t total);
    /// Erases the line if it was drawn.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    /// Shows `done` of the total.
    void update(int64_t done);

private:
    bool enabled;
    int64_t total;
    int shownPercent = -1;
};

/// Whether a run of `seconds` of audio shows a progress bar: long enough to wait for,
/// standard error is a terminal and the user did not ask for quiet.
bool wantsProgressBar(double seconds, bool quiet);

} // namespace edgeform_tool
