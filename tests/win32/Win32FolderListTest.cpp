// Folder listing and creation on Windows, in a scratch folder below the temporary folder.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/FolderList.h"
#include "support/ScratchFolder.h"

namespace {

// The pair that tells whether two paths lead to the same folder. Both numbers must match. It is
// filled by folderIdentity or from the same two fields of a listed entry.
struct Identity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const Identity& other) const { return device == other.device && inode == other.inode; }
};

// Gives each test an empty folder of its own. The helpers take paths relative to it, with
// backslashes unless a test passes others.
class Win32FolderListTest : public ::testing::Test {
protected:
    std::string at(const std::string& relative) const { return root + "\\" + relative; }

    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next step looks at it.
    void makeFile(const std::string& relative) const { std::ofstream(at(relative)) << "preset"; }
    // Creates one level only, so a test makes the parent first. A failed assertion leaves this
    // helper but not the test that called it.
    void makeFolder(const std::string& relative) const { ASSERT_TRUE(CreateDirectoryA(at(relative).c_str(), nullptr)); }

    // A failure is recorded with the path, and the test still goes on with whatever the identity
    // then holds.
    static Identity identityOf(const std::string& path)
    {
        Identity identity;
        EXPECT_TRUE(platform::folderIdentity(path, identity.device, identity.inode)) << path;
        return identity;
    }

    testing_host::ScratchFolder scratch{"edgeform-folders-"};
    // Declared after scratch because it is initialised from it; members are built in the order of
    // their declaration.
    const std::string root = scratch.path.string();
};

TEST_F(Win32FolderListTest, ListsVisibleEntriesInNameOrderWithTheirKind)
{
    // The entries are made out of order, and two names begin with a capital, to show that the
    // listing sorts without regard to case.
    makeFile("beta.kpt");
    makeFile("Alpha.kpt");
    makeFile("10.kpt");
    makeFile("_under.kpt");
    makeFolder("Zeta");
    makeFolder("gamma");
    makeFolder(".dotted");
    makeFile(".hidden.kpt");
    makeFile("Marked.kpt");
    makeFolder("Marked Folder");
    // These two have no leading dot, so only the hidden attribute can keep them out of the
    // listing.
    ASSERT_TRUE(SetFileAttributesA(at("Marked.kpt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesA(at("Marked Folder").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));

    char before[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, before);
    // Three blank entries stand in the vector beforehand; the listing has to replace them, not add
    // to them.
    std::vector<platform::FolderEntry> entries(3);
    ASSERT_TRUE(platform::listFolder(root, entries, 100));
    char after[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, after);
    EXPECT_STREQ(before, after);

    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.name);
        EXPECT_EQ(entry.isFolder, entry.name == "Zeta" || entry.name == "gamma") << entry.name;
    }
    // A plain byte comparison would put Alpha.kpt and Zeta before _under.kpt, and folding to
    // capitals would put _under.kpt behind all the letters.
    EXPECT_EQ(names, (std::vector<std::string>{"10.kpt", "_under.kpt", "Alpha.kpt", "beta.kpt", "gamma", "Zeta"}));

    ASSERT_EQ(entries.size(), 6u);
    const Identity gamma{entries[4].device, entries[4].inode};
    EXPECT_EQ(gamma, identityOf(at("gamma")));
    // Entry 3 is beta.kpt, a file in the same folder, so the identity must tell siblings apart as
    // well.
    EXPECT_FALSE(Identity({entries[3].device, entries[3].inode}) == gamma);

    // At most maxEntries, the first in listing order; a trailing separator changes nothing.
    ASSERT_TRUE(platform::listFolder(root + "\\", entries, 2));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "10.kpt");
    EXPECT_EQ(entries[1].name, "_under.kpt");
}

TEST_F(Win32FolderListTest, AFolderThatCannotBeListedGivesNothing)
{
    makeFile("file.kpt");
    // Three ways to fail: nothing at the path, a file where a folder is needed, and an empty path.
    for (const std::string& path : {at("missing"), at("file.kpt"), std::string()}) {
        SCOPED_TRACE(path);
        std::vector<platform::FolderEntry> entries(2);
        EXPECT_FALSE(platform::listFolder(path, entries, 10));
        EXPECT_TRUE(entries.empty());
        // The sevens show that a failed call leaves both outputs as the caller had them.
        uint64_t device = 7;
        uint64_t inode = 7;
        EXPECT_FALSE(platform::folderIdentity(path, device, inode));
        EXPECT_EQ(device, 7u);
        EXPECT_EQ(inode, 7u);
    }
}

TEST_F(Win32FolderListTest, OneFolderHasOneIdentityWhateverTheSeparators)
{
    makeFolder("x");
    makeFolder("x\\y");
    makeFolder("x\\z");
    const Identity y = identityOf(at("x\\y"));
    EXPECT_EQ(identityOf(root + "/x/y"), y);
    EXPECT_EQ(identityOf(at("x\\y\\")), y);
    // The path climbs out of z and down into y, so equal identities cannot come from comparing
    // path texts.
    EXPECT_EQ(identityOf(at("x\\z\\..\\y")), y);
    EXPECT_FALSE(identityOf(at("x\\z")) == y);
}

TEST_F(Win32FolderListTest, LinksAreFollowedAndDanglingOnesSkipped)
{
    makeFolder("target");
    makeFile("target\\inside.kpt");
    makeFolder("list");
    // Some systems refuse links to users without the right; wine answers success and
    // makes none.
    if (!CreateSymbolicLinkA(at("list\\linked").c_str(), at("target").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) ||
        GetFileAttributesA(at("list\\linked").c_str()) == INVALID_FILE_ATTRIBUTES) {
        // Leaves the test here, as nothing below can be checked without a working link.
        GTEST_SKIP() << "symbolic links cannot be made here";
    }
    // The target exists while the link is made and is deleted afterwards, which leaves a link that
    // leads nowhere.
    makeFile("gone.kpt");
    ASSERT_TRUE(CreateSymbolicLinkA(at("list\\dangling.kpt").c_str(), at("gone.kpt").c_str(), 0));
    ASSERT_TRUE(DeleteFileA(at("gone.kpt").c_str()));

    std::vector<platform::FolderEntry> entries;
    ASSERT_TRUE(platform::listFolder(at("list"), entries, 10));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "linked");
    EXPECT_TRUE(entries[0].isFolder);
    // The entry carries the name of the link but the identity of the folder behind it.
    EXPECT_EQ(Identity({entries[0].device, entries[0].inode}), identityOf(at("target")));
}

TEST_F(Win32FolderListTest, CreatesMissingParentsWithEitherSeparator)
{
    // The list covers mixed separators, one at the end and a doubled one. The last path repeats
    // the first, because a folder that already exists counts as success.
    for (const std::string& relative :
         {std::string("a\\b\\c"), std::string("d/e\\f/"), std::string("g\\\\h"), std::string("a\\b\\c")}) {
        SCOPED_TRACE(relative);
        const std::string path = at(relative);
        EXPECT_TRUE(platform::createFolders(path));
        const DWORD attributes = GetFileAttributesA(path.c_str());
        EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    }
    // A drive root has no parent to create and exists already, so it must succeed too.
    EXPECT_TRUE(platform::createFolders("C:\\"));
    EXPECT_EQ(platform::pathSeparator(), '\\');
}

TEST_F(Win32FolderListTest, AFileInTheWayIsNotAFolder)
{
    makeFile("file");
    EXPECT_FALSE(platform::createFolders(at("file")));
    // Here the file stands where a parent folder would be needed, not at the end of the path.
    EXPECT_FALSE(platform::createFolders(at("file\\below")));
    EXPECT_FALSE(platform::createFolders(""));
}

} // namespace
