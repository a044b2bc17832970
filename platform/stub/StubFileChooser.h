#pragma once
// Test control of the stub platform backend's file choosers: each chooser started takes
// the next queued answer, so a test scripts what the "user" picks.

#include <string>
#include <vector>

#include "platform/FileChooser.h"

namespace platform {

/// Queues the answer of a coming chooser; choosers take answers one each, in the order
/// started. The chooser answers kPending for `pendingPolls` polls first, and reports
/// `askedBeforeReplacing` as a dialog that asks its own overwrite question would. A
/// chooser started with the queue empty answers kCancelled. [any thread]
void stubQueueChooserAnswer(ChooserState state, const std::string& path, int pendingPolls = 0,
                            bool askedBeforeReplacing = false);

/// Every request startFileChooser was given since the last stubResetChoosers, oldest
/// first (also those answered with null). [any thread]
std::vector<ChooserRequest> stubChooserRequests();

/// Makes startFileChooser answer null from now on (true), or start choosers again. [any thread]
void stubSetChooserUnavailable(bool unavailable);

/// How many stub choosers exist now: a test's way to see that a pending dialog was
/// ended with its owner. [any thread]
int stubOpenChoosers();

/// Forgets the queued answers and the recorded requests and makes choosers available.
/// [any thread]
void stubResetChoosers();

} // namespace platform
