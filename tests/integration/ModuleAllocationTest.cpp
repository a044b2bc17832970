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
    }
    gCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
}

}  // namespace
