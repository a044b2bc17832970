// edgeform: runs audio files through the Edgeform plug-in module, loaded as a host
// loads it.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/edgeform/CommandLine.h"
#include "tools/edgeform/Commands.h"
#include "tools/edgeform/ToolError.h"

namespace {

constexpr int kFailure = 1;
// Kept apart from kFailure so that a calling script can tell a mistyped command line from a run
// that failed.
constexpr int kUsageFailure = 2;

void printError(const char* text)
{
    std::fprintf(stderr, "edgeform: %s\n", text);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace edgeform_tool;
    try {
        const ToolOptions options = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        switch (options.command) {
        case Command::Help: std::fputs(usageText(), stdout); break;
        case Command::Version: std::puts("edgeform " EDGEFORM_VERSION); break;
        // Every non-zero result becomes 1: passed through as it is, a 2 would read as a usage
        // mistake, and 256 would wrap to 0 on POSIX systems.
        case Command::Process: return runProcessCommand(options) == 0 ? 0 : kFailure;
        case Command::Demo: runDemoCommand(options); break;
        case Command::ListParams: runListParamsCommand(options); break;
        }
        return 0;
    } catch (const UsageError& error) {
        // UsageError derives from ToolError, so this handler must stay first; after the ToolError
        // one it would never run, losing the hint and status 2.
        const std::string text = std::string(error.what()) + " (see edgeform --help)";
        printError(text.c_str());
        return kUsageFailure;
    } catch (const ToolError& error) {
        printError(error.what());
        return kFailure;
    } catch (const std::exception& error) {
        // Takes what is no ToolError, such as std::bad_alloc; uncaught, it would reach
        // std::terminate, possibly without running destructors.
        printError(error.what());
        return kFailure;
    }
}
