// Pending files: the content has no name in the folder until it is published, so an
// interrupted writer (any signal, SIGKILL included) leaves nothing behind.

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PendingFile.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// Entries come in no fixed order, so callers here compare with at most one expected name. The
// iterator skips "." and "..", so an empty folder gives an empty list.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// A missing file reads as an empty string, because a stream that failed to open is at its end at
// once.
std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PendingFile, ContentTakesTheNameOnlyWhenPublished)
{
    testing_host::ScratchFolder folder;
    const fs::path target = folder.path / "out.wav";
    // The first round creates the target and the second replaces it.
    for (const std::string text : {"first", "second, replacing the first"}) {
        platform::PendingFile file(target.string());
        ASSERT_TRUE(file.ok()) << file.errorText();
        ASSERT_TRUE(file.write(text.data(), text.size()));
        const std::vector<std::string> before = namesIn(folder.path);
        // Round one sees an empty folder. Round two sees only the name published in round one,
        // hence 0 and then 1.
        EXPECT_EQ(before.size(), text == "first" ? 0u : 1u) << "nothing new is named while writing";
        ASSERT_TRUE(file.publish()) << file.errorText();
        EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{"out.wav"});
        EXPECT_EQ(contentOf(target), text);
    }
    {
        // Destroyed without publish(), so the content of round two must survive.
        platform::PendingFile abandoned(target.string());
        ASSERT_TRUE(abandoned.write("lost", 4));
    }
    EXPECT_EQ(namesIn(folder.path), std::vector<std::string>{"out.wav"});
    EXPECT_EQ(contentOf(target), "second, replacing the first");
}

TEST(PendingFile, NamesUseTheFileSystemsWholeLength)
{
    testing_host::ScratchFolder folder;
    // 255 bytes is the longest name common Linux file systems accept, so a temporary named by
    // adding a suffix to the target would fail here.
    const fs::path target = folder.path / std::string(255, 'n');
    for (int round = 0; round < 2; ++round) { // creating, then replacing
        platform::PendingFile file(target.string());
        ASSERT_TRUE(file.ok()) << file.errorText();
        ASSERT_TRUE(file.write("x", 1));
        ASSERT_TRUE(file.publish()) << file.errorText();
    }
    EXPECT_EQ(namesIn(folder.path).size(), 1u);
}

TEST(PendingFile, AWriterEndedBySignalLeavesNothingBehind)
{
    // SIGKILL can't be caught, so cleanup in a signal handler would not pass this test.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(signal);
        testing_host::ScratchFolder folder;
        // The child sends one byte through this pipe once its write has returned, so the signal
        // can't arrive before there is content to leave behind.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::PendingFile file((folder.path / "out.wav").string());
            const std::vector<char> block(1 << 16, 'a');
            file.write(block.data(), block.size());
            const char mark = 'w';
            (void)!write(ready[1], &mark, 1);
            while (true)
                pause();
        }
        // With the parent's write end closed, a child that dies early makes read() return 0
        // instead of blocking for ever.
        close(ready[1]);
        char mark = 0;
        ASSERT_EQ(read(ready[0], &mark, 1), 1);
        close(ready[0]);
        kill(child, signal);
        int status = 0;
        // The folder may be checked only after the child has ended, which waitpid() guarantees.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        // The message is evaluated only on failure, when the list has a first element.
        EXPECT_TRUE(namesIn(folder.path).empty()) << namesIn(folder.path).front();
    }
}

} // namespace
