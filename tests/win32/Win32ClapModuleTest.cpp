// The built Edgeform.clap as a Windows file: a DLL of this program's processor with the
// shape of Edgeform.dll (only its entry exported, only Windows' own DLLs imported). What
// it does through that entry is the CLAP module tests' part (tests/formats/clap).

#include <gtest/gtest.h>

#include <clap/entry.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "LoadedLibrary.h"

namespace {

TEST(Win32ClapModule, ExportsOnlyClapEntryAndNeedsOnlySystemLibraries)
{
    testing_host::LibraryCopies copies;
    // Hosts load it under its own name from their CLAP folder.
    const testing_host::LoadedLibrary module(copies.copy(EDGEFORM_CLAP_PATH, "CLAP\\Edgeform.clap"));
    EXPECT_EQ(module.machine(), testing_host::kThisMachine);
    EXPECT_EQ(module.exportedNames(), std::vector<std::string>{"clap_entry"});
    const auto* entry = static_cast<const clap_plugin_entry_t*>(module.symbol("clap_entry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(clap_version_is_compatible(entry->clap_version));

    const std::vector<std::string>& system = testing_host::systemLibraries();
    for (std::string library : module.importedLibraries()) {
        std::transform(library.begin(), library.end(), library.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        EXPECT_NE(std::find(system.begin(), system.end(), library), system.end()) << library;
    }
}

} // namespace
