// The built module allocates nothing on the heap while it processes audio, takes
// automation or is processed in both modes. Every allocation in the process passes
// through the counting malloc below, the module's own included (it binds malloc from
// the process). Built only without sanitizers, which bring their own malloc.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "LoadedModule.h"
#include "formats/clap/ClapTestHost.h"
#include "formats/lv2/Lv2TestHost.h"
#include "formats/vst3/Vst3TestHost.h"
#include "support/ScriptedHost.h"

namespace {

std::atomic<long> gAllocations{0};
std::atomic<bool> gCounting{false};

}  // namespace

extern "C" void* malloc(size_t size)
{
    using Malloc = void* (*)(size_t);
    static Malloc real = reinterpret_cast<Malloc>(dlsym(RTLD_NEXT, "malloc"));
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    return real(size);
}

namespace {

using testing_host::dispatch;
using testing_host::LoadedModule;
using testing_host::ModuleCopies;
using testing_host::ScriptedHost;

constexpr int32_t kBlock = 512;
constexpr int32_t kRatio = 4;

TEST(ModuleAllocation, ProcessingAllocatesNothing)
{
    ModuleCopies copies;
    ScriptedHost host;
    LoadedModule module(copies.copy(EDGEFORM_MODULE_PATH, "Edgeform.so"));
    AEffect* effect = module.create(&ScriptedHost::callback);
    ASSERT_NE(effect, nullptr);
    dispatch(effect, effOpen);
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effect, effSetBlockSize, 0, kBlock);
    dispatch(effect, effMainsChanged, 0, 1);

    std::vector<float> input(48000);
    for (size_t i = 100; i < input.size(); ++i)
        input[i] = 0.3f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / 48000.0));
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    gAllocations = 0;
    gCounting = true;
    for (size_t start = 0; start + kBlock <= input.size(); start += kBlock) {
        float* inputs[2] = {input.data() + start, input.data() + start};
        effect->processReplacing(effect, inputs, outputs, kBlock);
        effect->process(effect, inputs, outputs, kBlock);
        effect->setParameter(effect, kRatio, static_cast<float>(start % 7) / 7.0f);
    }
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
    dispatch(effect, effClose);
}

// The CLAP module's audio thread: blocks cut by parameter events, the effect's own events
// handed to the host, and a flush between blocks.
TEST(ModuleAllocation, ClapProcessingWithEventsAllocatesNothing)
{
    clap_test::ClapModule module(EDGEFORM_CLAP_PATH);
    clap_test::ClapTestHost host(module, "com.keltplugins.corvel.edgeform");
    ASSERT_TRUE(host.start(48000.0, kBlock));
    const clap_plugin_params_t* params = host.paramsExt();
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    std::vector<float*> channels = {left.data(), right.data()};
    clap_test::InputEvents events;
    events.events.reserve(8);
    clap_test::OutputEvents sent;
    sent.events.reserve(1024);
    gAllocations = 0;
    gCounting = true;
    for (int block = 0; block < 100; ++block) {
        for (int32_t i = 0; i < kBlock; ++i)
            left[i] = right[i] = 0.3f * static_cast<float>(std::sin(0.13 * (block * kBlock + i)));
        events.clear();
        for (uint32_t e = 0; e < 8; ++e)
            events.value(e + 1, static_cast<double>((block + e) % 5) / 4.0, e * 60);
        host.process(channels, channels, kBlock, &events, &sent);
        params->flush(host.plugin, &events.list, &sent.list);
        sent.events.clear();
        // A host's reset at a loop restart, now and then.
        if (block % 10 == 9)
            host.plugin->reset(host.plugin);
    }
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
}

// The VST3 module's process: blocks cut by parameter points on every parameter and the
// bypass, calls without frames, and a latency query between blocks.
TEST(ModuleAllocation, Vst3ProcessWithParameterPointsAllocatesNothing)
{
    constexpr v3_tuid kStereoClass = V3_ID(0x4BAC1418, 0xF78340EC, 0x99E4B5B7, 0xD3EC5E07);
    constexpr v3_param_id kBypassId = 1000;
    vst3_test::Vst3Module module(EDGEFORM_VST3_MODULE_PATH);
    vst3_test::Vst3Instance plugin(module, kStereoClass);
    ASSERT_TRUE(plugin.start(48000.0, kBlock));
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    std::vector<float*> channels = {left.data(), right.data()};
    // Every queue made, with room for its points, before counting.
    vst3_test::ParameterChanges changes;
    for (int point = 0; point < 4; ++point) {
        for (v3_param_id id = 1; id <= 9; ++id)
            changes.add(id, point, 0.5);
        changes.add(kBypassId, point, 0.0);
    }
    gAllocations = 0;
    gCounting = true;
    for (int block = 0; block < 100; ++block) {
        for (int32_t i = 0; i < kBlock; ++i)
            left[i] = right[i] = 0.3f * static_cast<float>(std::sin(0.13 * (block * kBlock + i)));
        changes.clearPoints();
        for (v3_param_id id = 1; id <= 9; ++id) {
            changes.add(id, static_cast<int32_t>(id) * 40, static_cast<double>((block + id) % 5) / 4.0);
            changes.add(id, static_cast<int32_t>(id) * 50, static_cast<double>((block + id) % 3) / 2.0);
        }
        changes.add(kBypassId, 300, block % 10 == 0 ? 1.0 : 0.0);
        // The host mirrors some of it into the controller, and sets a value no point carries.
        plugin.ctrl().set_parameter_normalised(plugin.controller, 2, static_cast<double>((block + 2) % 5) / 4.0);
        plugin.ctrl().set_parameter_normalised(plugin.controller, kBypassId, 0.0);
        plugin.process(channels, channels, kBlock, &changes);
        plugin.process(channels, channels, 0, &changes);
        plugin.proc().get_latency_samples(plugin.processor);
    }
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
}

// The LV2 plug-in's run: control ports changed between runs (a step on one port each run,
// every port now and then, values out of range and NaN among them), ports reconnected
// between runs, and the latency written.
TEST(ModuleAllocation, Lv2RunWithPortChangesAllocatesNothing)
{
    lv2_test::PrivateLv2Path path(EDGEFORM_LV2_BUNDLE);
    lv2_test::World world(path.folder);
    lv2_test::UridMap urids;
    lv2_test::Instance instance(world.plugin(lv2_test::kStereoUri), 48000.0, urids, 2, kBlock);
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    const float values[] = {-12.0f, 3.0f, 1000.0f, std::nanf(""), -INFINITY, 0.5f, 150.0f};
    gAllocations = 0;
    gCounting = true;
    for (int block = 0; block < 100; ++block) {
        for (int32_t i = 0; i < kBlock; ++i)
            left[i] = right[i] = 0.3f * static_cast<float>(std::sin(0.13 * (block * kBlock + i)));
        instance.controls[1] = static_cast<float>(block % 9) - 4.0f;
        if (block % 10 == 0) {
            for (uint32_t p = 0; p < lv2_test::kControlPorts; ++p)
                instance.controls[p] = values[(static_cast<uint32_t>(block) + p) % 7];
        }
        lilv_instance_connect_port(instance.instance, lv2_test::kFirstAudioPort, left.data());
        lilv_instance_connect_port(instance.instance, lv2_test::kFirstAudioPort + 1, right.data());
        lilv_instance_connect_port(instance.instance, lv2_test::kFirstAudioPort + 2, left.data());
        lilv_instance_connect_port(instance.instance, lv2_test::kFirstAudioPort + 3, right.data());
        lilv_instance_run(instance.instance, kBlock);
    }
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
    EXPECT_GT(instance.latency, 0.0f);
}

}  // namespace
