// Loading and unloading a built module many times, as scanners do and as LV2 hosts do
// when an instance goes, leaves the process's resident memory where it was. Built only
// without sanitizers, whose allocators keep freed memory and so grow it anyway.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <lilv/lilv.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "formats/lv2/Lv2TestHost.h"

namespace {

constexpr int kCycles = 1000;
constexpr long kAllowedGrowth = 1024 * 1024;

long residentBytes()
{
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return -1;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

/// How much `cycle` run kCycles times grows the resident memory, after a few runs that
/// bring in what any first load brings (the system libraries the module links).
long growthOver(const std::function<void()>& cycle)
{
    for (int i = 0; i < 5; ++i)
        cycle();
    const long before = residentBytes();
    for (int i = 0; i < kCycles; ++i)
        cycle();
    return residentBytes() - before;
}

struct ModuleFile {
    const char* name;
    const char* path;
};

void PrintTo(const ModuleFile& module, std::ostream* out)
{
    *out << module.path;
}

class ModuleReload : public testing::TestWithParam<ModuleFile> {};

TEST_P(ModuleReload, LoadingAndUnloadingDoesNotGrowTheProcess)
{
    const std::string path = GetParam().path;
    const long growth = growthOver([&] {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        dlclose(handle);
    });
    EXPECT_LT(growth, kAllowedGrowth) << kCycles << " cycles of " << path;
}

INSTANTIATE_TEST_SUITE_P(EveryModule, ModuleReload,
                         testing::Values(ModuleFile{"Vst2", EDGEFORM_MODULE_PATH},
                                         ModuleFile{"Clap", EDGEFORM_CLAP_PATH},
                                         ModuleFile{"Vst3", EDGEFORM_VST3_MODULE_PATH},
                                         ModuleFile{"Lv2Dsp", EDGEFORM_LV2_BUNDLE "/EdgeformDsp.so"},
                                         ModuleFile{"Lv2Ui", EDGEFORM_LV2_BUNDLE "/EdgeformUi.so"}),
                         [](const testing::TestParamInfo<ModuleFile>& info) { return info.param.name; });

// A lilv host loads the DSP binary for an instance and unloads it when the instance goes.
TEST(ModuleReload, Lv2InstancesComingAndGoingDoNotGrowTheProcess)
{
    lv2_test::PrivateLv2Path path(EDGEFORM_LV2_BUNDLE);
    LilvWorld* world = lilv_world_new();
    LilvNode* folder = lilv_new_string(world, path.folder.c_str());
    lilv_world_set_option(world, LILV_OPTION_LV2_PATH, folder);
    lilv_node_free(folder);
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, lv2_test::kStereoUri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
    ASSERT_NE(plugin, nullptr);
    lv2_test::UridMap urids;
    const long growth = growthOver([&] {
        LilvInstance* instance = lilv_plugin_instantiate(plugin, 48000.0, urids.features.data());
        ASSERT_NE(instance, nullptr);
        lilv_instance_free(instance);
    });
    EXPECT_LT(growth, kAllowedGrowth) << kCycles << " instances";
    lilv_world_free(world);
}

}  // namespace
