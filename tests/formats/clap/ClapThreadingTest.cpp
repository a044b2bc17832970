// Edgeform.clap with a host's two threads at once: the audio thread processes blocks cut by
// parameter events while the main thread saves and restores the state, reads values and
// asks for texts. Run under ThreadSanitizer, any unsynchronised value is reported.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "ClapTestHost.h"

namespace {

using clap_test::ClapModule;
using clap_test::ClapTestHost;
using clap_test::MemoryStream;

TEST(ClapThreading, ProcessingWithEventsWhileTheMainThreadSavesAndReads)
{
    ClapModule module(EDGEFORM_CLAP_PATH);
    ClapTestHost host(module, "com.keltplugins.corvel.edgeform");
    ASSERT_TRUE(host.start(48000.0, 256));
    const clap_plugin_params_t* params = host.paramsExt();
    const clap_plugin_state_t* state = host.stateExt();

    std::atomic<bool> audioStarted{false};
    std::atomic<bool> running{true};
    std::thread audio([&] {
        host.audioThread = std::this_thread::get_id();
        audioStarted = true;
        std::vector<float> left(256);
        std::vector<float> right(256);
        std::vector<float*> channels = {left.data(), right.data()};
        clap_test::InputEvents events;
        clap_test::OutputEvents sent;
        for (int block = 0; block < 500; ++block) {
            for (size_t i = 0; i < left.size(); ++i)
                left[i] = right[i] = static_cast<float>(0.4 * std::sin(0.07 * double(block * 256 + int(i))));
            events.clear();
            events.value(2, (block % 9) / 8.0, 10);
            events.value(5, (block % 5) / 4.0, 128);
            host.process(channels, channels, 256, &events, &sent);
            sent.events.clear();
        }
        running = false;
    });
    while (!audioStarted)
        std::this_thread::yield();

    std::vector<uint8_t> saved;
    int round = 0;
    // At least a few rounds, however soon the audio thread is done.
    while (running || round < 16) {
        double value = 0.0;
        params->get_value(host.plugin, 2, &value);
        char text[64];
        params->value_to_text(host.plugin, 5, value, text, sizeof(text));
        MemoryStream out;
        const clap_ostream_t output = out.output();
        if (state->save(host.plugin, &output))
            saved = out.bytes;
        if (round++ % 8 == 0 && !saved.empty()) {
            MemoryStream in;
            in.bytes = saved;
            const clap_istream_t input = in.input();
            state->load(host.plugin, &input);
        }
    }
    audio.join();
    EXPECT_FALSE(saved.empty());
    host.audioThread = host.mainThread;
    host.stop();
}

}  // namespace
