// Folder listing on real scratch folders. Built twice: against the Linux backend and
// against the stub backend that other layers' tests list folders with.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FolderList.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::FolderEntry;

// Creates the file, or replaces its content, with a single byte. A failure is not reported here;
// the file is then missing from what the test looks at.
void touch(const fs::path& path)
{
    std::ofstream(path) << "x";
}

// Keeps the order of the entries, so comparing the result checks the sorting as well as the set of
// names.
std::vector<std::string> namesOf(const std::vector<FolderEntry>& entries)
{
    std::vector<std::string> names;
    for (const FolderEntry& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

// The pointer refers into the given vector and is valid only until that vector changes. It is null
// when no entry has the name.
const FolderEntry* entryNamed(const std::vector<FolderEntry>& entries, const std::string& name)
{
    for (const FolderEntry& entry : entries) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

TEST(FolderListTest, SortsNamesIgnoringAsciiCaseThenByBytesAndSkipsHiddenEntries)
{
    testing_host::ScratchFolder folder;
    for (const char* file : {"b.kpt", "a.kpt", "Zeta", "A.kpt", "_x", "zz", "\xC3\xA4rger.kpt", ".hidden.kpt"}) {
        touch(folder.path / file);
    }
    fs::create_directory(folder.path / "Beta");
    fs::create_directory(folder.path / ".hidden folder");

    std::vector<FolderEntry> entries;
    ASSERT_TRUE(platform::listFolder(folder.path.string(), entries, 100));

    // Letters compare as lower case: '_' is 0x5F and comes before 'a' at 0x61, while upper-case
    // folding would put it behind 'Z' at 0x5A. A.kpt and a.kpt are equal when folded, so the bytes
    // decide, 0x41 before 0x61. The last name starts with 0xC3, which has to count as an unsigned
    // byte to sort behind zz.
    const std::vector<std::string> expected = {"_x",   "A.kpt", "a.kpt", "b.kpt",
                                               "Beta", "Zeta",  "zz",    "\xC3\xA4rger.kpt"};
    EXPECT_EQ(namesOf(entries), expected);
    EXPECT_TRUE(entryNamed(entries, "Beta")->isFolder);
    EXPECT_FALSE(entryNamed(entries, "zz")->isFolder);
}

// The limit applies after sorting, however the folder happens to store its names.
TEST(FolderListTest, KeepsTheFirstEntriesInListingOrder)
{
    testing_host::ScratchFolder folder;
    std::vector<std::string> all;
    // 37 and 150 share no factor, so the number at the end takes each value from 0 to 149 once and
    // no two names are equal. The first names are a0 and H37.
    for (int i = 0; i < 150; ++i) {
        // Spread over both cases so that the folded order differs from the byte order.
        const std::string name =
            std::string(1, static_cast<char>((i % 2 ? 'A' : 'a') + (i * 7) % 26)) + std::to_string((i * 37) % 150);
        touch(folder.path / name);
        all.push_back(name);
    }
    // The expected order comes from the platform's own comparison, so this test checks the limit.
    // The order itself is pinned by the literal names in the test before.
    std::sort(all.begin(), all.end(), platform::folderNameBefore);

    // Covers no entries at all, which still counts as success, a cut in the middle, the exact
    // number of files and a limit beyond it.
    for (const size_t limit : {size_t{0}, size_t{1}, size_t{7}, size_t{74}, size_t{150}, size_t{1000}}) {
        SCOPED_TRACE(limit);
        std::vector<FolderEntry> entries;
        ASSERT_TRUE(platform::listFolder(folder.path.string(), entries, limit));
        const std::vector<std::string> expected(all.begin(),
                                                all.begin() + static_cast<long>(std::min(limit, all.size())));
        EXPECT_EQ(namesOf(entries), expected);
    }
}

TEST(FolderListTest, FollowsLinksForKindAndIdentityAndSkipsDanglingLinks)
{
    testing_host::ScratchFolder folder;
    const fs::path target = folder.path / "Real Folder";
    fs::create_directory(target);
    touch(folder.path / "real.kpt");
    const fs::path listed = folder.path / "listed";
    fs::create_directory(listed);
    fs::create_directory_symlink(target, listed / "Linked Folder");
    fs::create_symlink(folder.path / "real.kpt", listed / "linked.kpt");
    fs::create_symlink(folder.path / "gone", listed / "dangling");
    fs::create_directory_symlink(listed, listed / "loop");

    std::vector<FolderEntry> entries;
    ASSERT_TRUE(platform::listFolder(listed.string(), entries, 100));

    // The dangling link is left out. "Linked Folder" precedes "linked.kpt" because the names are
    // equal up to the sixth letter when folded, and then a space (0x20) sorts before a dot (0x2E).
    EXPECT_EQ(namesOf(entries), (std::vector<std::string>{"Linked Folder", "linked.kpt", "loop"}));
    uint64_t device = 0;
    uint64_t inode = 0;
    // Asks for the identity of the real folder, by its own path. The entry for the link has to
    // carry the same pair, not the identity of the link.
    ASSERT_TRUE(platform::folderIdentity(target.string(), device, inode));
    const FolderEntry* linkedFolder = entryNamed(entries, "Linked Folder");
    ASSERT_NE(linkedFolder, nullptr);
    EXPECT_TRUE(linkedFolder->isFolder);
    EXPECT_EQ(linkedFolder->device, device);
    EXPECT_EQ(linkedFolder->inode, inode);
    EXPECT_FALSE(entryNamed(entries, "linked.kpt")->isFolder);

    // A folder that links back to itself is recognisable by its identity.
    ASSERT_TRUE(platform::folderIdentity(listed.string(), device, inode));
    // Both folders lie in the same scratch folder and so on one file system, where the inode
    // number is enough to tell them apart.
    EXPECT_EQ(entryNamed(entries, "loop")->inode, inode);
    EXPECT_NE(linkedFolder->inode, inode);
}

TEST(FolderListTest, AFolderThatCannotBeOpenedListsNothing)
{
    testing_host::ScratchFolder folder;
    touch(folder.path / "file.kpt");
    const fs::path locked = folder.path / "locked";
    fs::create_directory(locked);
    touch(locked / "inside.kpt");
    fs::permissions(locked, fs::perms::none);
    struct Case {
        const char* description;
        std::string path;
    };
    // The over-long path has 100001 characters, far beyond the 4096 of PATH_MAX on Linux. It has
    // to fail like a missing folder.
    const Case cases[] = {
        {"missing", (folder.path / "missing").string()},
        {"a file", (folder.path / "file.kpt").string()},
        {"empty path", ""},
        {"over-long path", "/" + std::string(100000, 'a')},
        {"unreadable", locked.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        if (std::string(c.description) == "unreadable" && geteuid() == 0) {
            continue; // permissions do not stop root
        }
        // Starts with three entries to show that a failed listing empties the vector and does not
        // leave old content for the caller to display.
        std::vector<FolderEntry> entries(3);
        EXPECT_FALSE(platform::listFolder(c.path, entries, 100));
        EXPECT_TRUE(entries.empty());
        uint64_t device = 0;
        uint64_t inode = 0;
        // The identity of a folder can be read with rights on its parents alone, so for the
        // unreadable folder it may well succeed and nothing is expected of it.
        if (std::string(c.description) != "unreadable") {
            EXPECT_FALSE(platform::folderIdentity(c.path, device, inode));
        }
    }
}

TEST(FolderListTest, AnExistingFileIsAnythingButAFolderWithLinksFollowed)
{
    testing_host::ScratchFolder folder;
    touch(folder.path / "Kick.kpt");
    fs::create_directory(folder.path / "Old.kpt");
    fs::create_symlink(folder.path / "Kick.kpt", folder.path / "linked.kpt");
    fs::create_directory_symlink(folder.path / "Old.kpt", folder.path / "linked folder.kpt");
    fs::create_symlink(folder.path / "gone.kpt", folder.path / "dangling.kpt");
    // Each name ends in .kpt, so the answer can only come from what the path leads to. A folder
    // named like a preset is not a file, and neither is a link to one.
    const struct {
        const char* name;
        bool isFile;
    } cases[] = {
        {"Kick.kpt", true},           {"linked.kpt", true},    {"Old.kpt", false},
        {"linked folder.kpt", false}, {"dangling.kpt", false}, {"missing.kpt", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::isExistingFile((folder.path / c.name).string()), c.isFile) << c.name;
    }
    EXPECT_FALSE(platform::isExistingFile(""));
    EXPECT_FALSE(platform::isExistingFile("/" + std::string(100000, 'a')));
}

TEST(FolderListTest, CreatesMissingParentsAndFailsUnderAFile)
{
    testing_host::ScratchFolder folder;
    // None of these three levels exists yet, so a call that creates only the last one would fail.
    const fs::path nested = folder.path / "Tamrel" / "Corvel Plugins" / "Presets";
    EXPECT_TRUE(platform::createFolders(nested.string()));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(platform::createFolders(nested.string())) << "an existing folder is fine";

    touch(folder.path / "file");
    EXPECT_FALSE(platform::createFolders((folder.path / "file" / "below").string()));
    // The path exists but is a file. Existing is enough for success only when it is a folder.
    EXPECT_FALSE(platform::createFolders((folder.path / "file").string()));
    EXPECT_FALSE(platform::createFolders(""));
    EXPECT_FALSE(platform::createFolders("/" + std::string(100000, 'a')));
    EXPECT_EQ(platform::pathSeparator(), '/');
}

} // namespace
