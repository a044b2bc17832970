// Which module the tool loads when no --module is given: the built one, else the user's,
// else the system's.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/edgeform/ModuleLocation.h"

namespace {

namespace fs = std::filesystem;
using edgeform_tool::firstExistingModule;
using edgeform_tool::moduleCandidates;

// The first candidate depends on the build, so only the count of three covers it; the other two
// are compared as whole paths.
TEST(ModuleLocationTest, TheUsersFolderComesAfterTheBuiltModuleAndTheSystemsLast)
{
    setenv("VST_DIR", "/somewhere/vst", 1);
    std::vector<std::string> candidates = moduleCandidates();
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[1], "/somewhere/vst/Edgeform.so");
    EXPECT_EQ(candidates[2], "/usr/lib/vst/Edgeform.so");

    // While VST_DIR was set it served as the folder itself; without it the user's entry must come
    // from .vst below HOME.
    unsetenv("VST_DIR");
    setenv("HOME", "/home/someone", 1);
    candidates = moduleCandidates();
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[1], "/home/someone/.vst/Edgeform.so");
}

TEST(ModuleLocationTest, TakesTheFirstRegularFileElseNamesTheFirstCandidate)
{
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/edgeform-module-location-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    const std::string built = (folder / "built.so").string();
    const std::string user = (folder / "user.so").string();
    const std::string system = (folder / "system.so").string();
    fs::create_directory(user); // a folder of that name is no module
    std::ofstream(system) << "module";

    // Nothing exists at built yet and user is a folder, so the search passes both and stops at
    // system.
    EXPECT_EQ(firstExistingModule({built, user, system}), system);
    std::ofstream(built) << "module";
    EXPECT_EQ(firstExistingModule({built, user, system}), built);
    // Neither path is a regular file, so the first comes back although nothing exists there.
    EXPECT_EQ(firstExistingModule({(folder / "none.so").string(), user}), (folder / "none.so").string());
    EXPECT_EQ(firstExistingModule({}), "");
    fs::remove_all(folder);
}

} // namespace
