// Terminal detection on Linux: the descriptor's device is a terminal.

#include "platform/Terminal.h"

#include <unistd.h>

namespace platform {

bool isTerminal(StandardStream stream)
{
    return isatty(stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

} // namespace platform
