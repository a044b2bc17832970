// A format's two threads at once: the audio thread applies the host's values, processes and
// hands the effect's events on, while the main thread edits, saves and reads. Run under
// ThreadSanitizer, any unsynchronised value between them is reported.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "effect/CEdgeformEffect.h"
#include "effect/EdgeformParameters.h"
#include "formats/common/EffectAdapter.h"

namespace {

CEdgeformEffect* lastEffect = nullptr;

// Runs before the audio thread is started, so the plain `lastEffect` pointer is not shared between
// threads while it is written.
CCorvelEffect* makeEffect(corvel::EffectHost& host, int32_t channels)
{
    lastEffect = new CEdgeformEffect(host, channels);
    return lastEffect;
}

struct QuietHost : formats::AdapterHost {
    // Atomic because requests can come from either thread. Relaxed order is enough for a bare
    // count that is read after the join.
    std::atomic<int> flushRequests{0};
    void parameterEventsPending() override { flushRequests.fetch_add(1, std::memory_order_relaxed); }
    void latencyChanged() override {}
};

TEST(FormatThreading, HostValuesEditsAndStateWhileProcessing)
{
    QuietHost host;
    formats::EffectAdapter adapter(makeEffect, 2, host, "Test Host", "Tests");
    CEdgeformEffect* effect = lastEffect;
    ASSERT_TRUE(adapter.activate(48000.0, 256));

    std::atomic<bool> running{true};
    std::atomic<int> handedOn{0};
    std::thread audio([&] {
        std::vector<float> left(256);
        std::vector<float> right(256);
        float* channels[2] = {left.data(), right.data()};
        // Each block of 256 frames is processed in two parts, frames 0 to 99 and 100 to 255, with
        // a host value set before each, as a format does for changes in mid-block.
        for (int block = 0; block < 600; ++block) {
            for (size_t i = 0; i < left.size(); ++i)
                left[i] = right[i] = static_cast<float>(0.5 * std::sin(0.05 * double(block * 256 + int(i))));
            adapter.setParameterFromHost(edgeform::kOvershoot, (block % 10) / 10.0);
            adapter.process(channels, channels, 0, 100);
            adapter.setParameterFromHost(edgeform::kRatio, (block % 7) / 7.0);
            adapter.process(channels, channels, 100, 156);
            adapter.drainHostEvents([&](const formats::ParameterEvent&) {
                handedOn.fetch_add(1, std::memory_order_relaxed);
                return true;
            });
        }
        // Ends the main thread's loop, so the edits go on for as long as audio is being processed,
        // however fast either side runs.
        running = false;
    });

    unsigned step = 0;
    std::vector<uint8_t> state;
    char text[64];
    while (running) {
        effect->beginEdit(edgeform::kGain);
        // Cycles through 0/12 to 12/12, so that successive values differ and are not dropped as
        // repeats.
        effect->setParameterAutomated(edgeform::kGain, static_cast<float>(step % 13) / 12.0f);
        effect->endEdit(edgeform::kGain);
        adapter.parameterValue(edgeform::kOvershoot);
        adapter.valueText(edgeform::kRatio, adapter.parameterValue(edgeform::kRatio), text, sizeof(text));
        if (step % 16 == 0)
            adapter.saveState(state);
        ++step;
    }
    // The join must come before the locals captured by reference go away, and it makes the final
    // counts visible here.
    audio.join();
    EXPECT_GT(handedOn.load(), 0);
    EXPECT_GT(host.flushRequests.load(), 0);
}

}  // namespace
