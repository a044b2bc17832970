// Automation and editor polling on other threads while the audio thread processes, through
// the VST2 face as a host drives it: run under ThreadSanitizer, any unsynchronised shared
// value is reported.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "effect/CEdgeformEffect.h"
#include "effect/EdgeformParameters.h"
#include "platform/stub/StubMessageBox.h"
#include "support/ScriptedHost.h"
#include "support/Vst2Face.h"

namespace {

using testing_host::ScriptedHost;

TEST(EffectThreading, AutomationAndMeterReadsWhileProcessing)
{
    platform::stubReset();
    ScriptedHost host;
    testing_host::Vst2Face face(&ScriptedHost::callback);
    CEdgeformEffect& effect = face.effect();
    AEffect* record = face.record();
    record->dispatcher(record, effOpen, 0, 0, nullptr, 0.0f);
    record->dispatcher(record, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    record->dispatcher(record, effMainsChanged, 0, 1, nullptr, 0.0f);

    std::atomic<bool> running{true};
    // Processing starts once the other two threads are under way, so that they meet it
    // even when the machine is busy and a thread is scheduled late.
    std::atomic<int> started{0};
    std::thread audio([&] {
        while (started.load() < 2)
            std::this_thread::yield();
        std::vector<float> in(256);
        std::vector<float> left(256);
        std::vector<float> right(256);
        float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {left.data(), right.data()};
        for (int block = 0; block < 400; ++block) {
            for (size_t i = 0; i < in.size(); ++i)
                in[i] = static_cast<float>(0.5 * std::sin(0.05 * double(block * 256 + int(i))));
            record->processReplacing(record, inputs, outputs, 256);
        }
        running = false;
    });
    std::thread automation([&] {
        unsigned step = 0;
        while (running) {
            const int32_t index = static_cast<int32_t>(step % edgeform::kEdgeformParameterCount);
            record->setParameter(record, index, static_cast<float>(step % 11) / 10.0f);
            record->getParameter(record, index);
            if (step == 0)
                ++started;
            ++step;
        }
    });
    // This thread plays the editor: meter polls and value read-outs.
    int polls = 0;
    while (running) {
        bool clip = false;
        for (int32_t channel = 0; channel < 4; ++channel)
            effect.readMeter(channel, &clip);
        effect.readGainChangeMeter();
        effect.hasProcessedSinceQuery();
        effect.getRealValue(edgeform::kGain);
        if (polls == 0)
            ++started;
        ++polls;
    }
    audio.join();
    automation.join();
    EXPECT_GT(polls, 0);
}

}  // namespace
