// Loading and unloading a built Windows module many times, as scanners do, leaves the
// process's memory where it was. Fewer cycles than on Linux, where loading is quicker,
// with the allowance shrunk to match: 1 KB a cycle.

#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <ostream>

namespace {

constexpr int kCycles = 250;
constexpr SIZE_T kAllowedGrowth = kCycles * 1024;

// The memory committed to the process alone (what wine reports of it too).
SIZE_T privateBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PagefileUsage;
}

struct ModuleFile {
    const char* name;
    const char* path;
};

void PrintTo(const ModuleFile& module, std::ostream* out)
{
    *out << module.path;
}

class Win32ModuleReload : public testing::TestWithParam<ModuleFile> {};

TEST_P(Win32ModuleReload, LoadingAndUnloadingDoesNotGrowTheProcess)
{
    const char* path = GetParam().path;
    auto cycle = [&] {
        HMODULE module = LoadLibraryA(path);
        ASSERT_NE(module, nullptr) << GetLastError();
        FreeLibrary(module);
    };
    // The first loads bring in what any first load brings.
    for (int i = 0; i < 5; ++i)
        cycle();
    const SIZE_T before = privateBytes();
    for (int i = 0; i < kCycles; ++i)
        cycle();
    const SIZE_T after = privateBytes();
    EXPECT_LT(after > before ? after - before : 0, kAllowedGrowth) << kCycles << " cycles of " << path;
}

INSTANTIATE_TEST_SUITE_P(EveryModule, Win32ModuleReload,
                         testing::Values(EDGEFORM_RELOADED_MODULES),
                         [](const testing::TestParamInfo<ModuleFile>& info) { return info.param.name; });

}  // namespace
