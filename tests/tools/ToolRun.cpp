/*
 * Starts the tool with posix_spawn, its output and error streams sent to two hidden files in the
 * working folder, and reads them back once the child has ended. With files instead of pipes, a
 * child that prints a lot cannot block on a full pipe while the parent waits. Both files are
 * removed afterwards, so two runs at the same time need different folders.
 */
#include "ToolRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tool_test {
namespace {

std::string readAll(const std::string& path)
{
    std::ifstream stream(path);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

} // namespace

ToolResult runTool(const std::vector<std::string>& arguments, const std::string& workingFolder)
{
    const std::string outputPath = workingFolder + "/.tool-stdout";
    const std::string errorPath = workingFolder + "/.tool-stderr";
    std::vector<std::string> words = {EDGEFORM_TOOL};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of words, so words must not change until the child has
    // been started.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in order: both files are opened before the folder changes, so a relative
    // workingFolder is not applied twice.
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());

    ToolResult result;
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(child, &status, 0) == child && WIFEXITED(status))
            result.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.output = readAll(outputPath);
    result.errors = readAll(errorPath);
    std::filesystem::remove(outputPath);
    std::filesystem::remove(errorPath);
    return result;
}

} // namespace tool_test
