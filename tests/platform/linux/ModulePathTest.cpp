// The module path must be the name under which a module was loaded: the mono/stereo
// choice reads "Mono" from it, so a copy or a link named "Edgeform Mono.so" has to report
// that name, whatever file the name leads to.

#include <dlfcn.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/ScratchFolder.h"
#include "platform/ModulePath.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kQuerySymbol = "edgeformTestModulePath";

using QueryFunction = std::size_t (*)(char*, std::size_t);

// One dlopen of the test module; closed at scope exit.
class LoadedModule {
public:
    LoadedModule(const std::string& name, int flags) : handle_(dlopen(name.c_str(), flags)) {}
    ~LoadedModule() {
        if (handle_ != nullptr) {
            dlclose(handle_);
        }
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool loaded() const { return handle_ != nullptr; }

    std::string reportedPath() const {
        auto query = reinterpret_cast<QueryFunction>(dlsym(handle_, kQuerySymbol));
        if (query == nullptr) {
            return "<no query function>";
        }
        std::string path(query(nullptr, 0), '\0');
        query(path.data(), path.size() + 1);
        return path;
    }

private:
    void* handle_;
};

class ModulePathTest : public ::testing::Test {
protected:
    // Installs a fresh copy of the test module at `relative` (a new file, so the loader
    // cannot hand back a module it already has under another name).
    fs::path installCopy(const fs::path& relative) {
        const fs::path target = folder_.path / relative;
        fs::create_directories(target.parent_path());
        fs::copy_file(EDGEFORM_TEST_MODULE, target);
        return target;
    }

    testing_host::ScratchFolder folder_;
};

struct InstallCase {
    const char* description;
    const char* installedAs;   // relative to the temporary folder
    const char* linkTarget;    // nullptr: a plain copy; else a copy here, linked to
    bool relativeLink;
};

TEST_F(ModulePathTest, ReportsTheNameTheModuleWasLoadedUnder) {
    const InstallCase cases[] = {
        {"copy named Mono", "Edgeform Mono.so", nullptr, false},
        {"copy in a Mono folder", "Mono Plugins/Edgeform.so", nullptr, false},
        {"absolute symlink named Mono", "Edgeform Mono.so", "store/Edgeform.so", false},
        {"relative symlink in a Mono folder", "Mono Plugins/Edgeform Mono.so", "store/Edgeform.so", true},
    };
    for (const InstallCase& install : cases) {
        SCOPED_TRACE(install.description);
        testing_host::ScratchFolder caseFolder;
        const fs::path name = caseFolder.path / install.installedAs;
        fs::create_directories(name.parent_path());
        if (install.linkTarget == nullptr) {
            fs::copy_file(EDGEFORM_TEST_MODULE, name);
        } else {
            const fs::path target = caseFolder.path / install.linkTarget;
            fs::create_directories(target.parent_path());
            fs::copy_file(EDGEFORM_TEST_MODULE, target);
            fs::create_symlink(install.relativeLink ? fs::relative(target, name.parent_path()) : target, name);
        }

        const LoadedModule module(name.string(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(module.loaded()) << dlerror();
        EXPECT_EQ(module.reportedPath(), name.string());
    }
}

// A host that loads plug-ins with RTLD_GLOBAL puts the first copy's symbols in front of
// the second copy's; each copy must still find its own file.
TEST_F(ModulePathTest, TwoCopiesLoadedGloballyEachReportTheirOwnName) {
    const fs::path stereo = installCopy("Edgeform.so");
    const fs::path mono = installCopy("Edgeform Mono.so");

    const LoadedModule first(stereo.string(), RTLD_NOW | RTLD_GLOBAL);
    const LoadedModule second(mono.string(), RTLD_NOW | RTLD_GLOBAL);
    ASSERT_TRUE(first.loaded() && second.loaded()) << dlerror();

    EXPECT_EQ(first.reportedPath(), stereo.string());
    EXPECT_EQ(second.reportedPath(), mono.string());
}

// A relative load name only means something against the working directory of the load;
// the host may change directory before it builds an effect.
TEST_F(ModulePathTest, RelativeLoadNameIsMadeAbsoluteAgainstTheDirectoryAtLoad) {
    installCopy("Edgeform Mono.so");
    const fs::path before = fs::current_path();
    const fs::path loadDirectory = fs::canonical(folder_.path);

    fs::current_path(loadDirectory);
    const LoadedModule module("./Edgeform Mono.so", RTLD_NOW | RTLD_LOCAL);
    fs::current_path(before);
    ASSERT_TRUE(module.loaded()) << dlerror();

    EXPECT_EQ(module.reportedPath(), (loadDirectory / "Edgeform Mono.so").string());
}

TEST_F(ModulePathTest, ProgramReportsItsOwnExecutable) {
    const fs::path path = platform::modulePath();

    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_EQ(path.filename(), "edgeform_platform_tests");
    EXPECT_TRUE(fs::equivalent(path, "/proc/self/exe"));
}

} // namespace
