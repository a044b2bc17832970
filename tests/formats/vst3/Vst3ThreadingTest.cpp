// Edgeform.vst3 with a host's two threads at once: the audio thread processes blocks cut by
// parameter points (the bypass among them) while the user-interface thread sets values from
// the host's view, reads values and texts, and saves and restores the state. Run under
// ThreadSanitizer, any unsynchronised value is reported.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "Vst3TestHost.h"

namespace {

using vst3_test::ParameterChanges;
using vst3_test::Vst3Instance;
using vst3_test::Vst3Module;

constexpr v3_tuid kStereoClass = V3_ID(0x4BAC1418, 0xF78340EC, 0x99E4B5B7, 0xD3EC5E07);
constexpr v3_param_id kBypassId = 1000;

TEST(Vst3Threading, ProcessingWithPointsWhileTheUiThreadSetsSavesAndReads)
{
    Vst3Module module(EDGEFORM_VST3_MODULE_PATH);
    Vst3Instance plugin(module, kStereoClass);
    ASSERT_TRUE(plugin.start(48000.0, 256));

    std::atomic<bool> audioStarted{false};
    std::atomic<bool> running{true};
    std::thread audio([&] {
        audioStarted = true;
        std::vector<float> left(256);
        std::vector<float> right(256);
        std::vector<float*> channels = {left.data(), right.data()};
        ParameterChanges changes;
        for (int block = 0; block < 500; ++block) {
            for (size_t i = 0; i < left.size(); ++i)
                left[i] = right[i] = static_cast<float>(0.4 * std::sin(0.07 * double(block * 256 + int(i))));
            changes.clearPoints();
            changes.add(2, 10, (block % 9) / 8.0);
            changes.add(5, 128, (block % 5) / 4.0);
            changes.add(kBypassId, 200, block % 50 == 0 ? 1.0 : 0.0);
            plugin.process(channels, channels, 256, &changes);
        }
        running = false;
    });
    while (!audioStarted)
        std::this_thread::yield();

    std::vector<uint8_t> saved;
    int round = 0;
    // At least a few rounds, however soon the audio thread is done.
    while (running || round < 16) {
        const double value = plugin.ctrl().get_parameter_normalised(plugin.controller, 2);
        plugin.text(5, value);
        plugin.ctrl().get_parameter_normalised(plugin.controller, kBypassId);
        plugin.ctrl().set_parameter_normalised(plugin.controller, 3, (round % 7) / 6.0);
        const std::vector<uint8_t> bytes = plugin.saveState();
        if (!bytes.empty())
            saved = bytes;
        if (round++ % 8 == 0 && !saved.empty())
            plugin.loadState(saved, 13);
    }
    audio.join();
    EXPECT_FALSE(saved.empty());
    plugin.stop();
}

} // namespace
