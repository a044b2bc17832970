// What the built module does to audio, end to end through the AEffect record: attacks
// boosted or softened, the dead band and the gain.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "LoadedModule.h"
#include "support/ScriptedHost.h"

namespace {

using testing_host::dispatch;
using testing_host::LoadedModule;
using testing_host::ModuleCopies;
using testing_host::ScriptedHost;

constexpr float kRate = 48000.0f;
constexpr int32_t kBlock = 512;

// Normalised values of the parameters the tests set (linear ranges).
constexpr int32_t kGain = 1;
constexpr int32_t kThreshold = 2;
constexpr int32_t kDeadBand = 3;
constexpr int32_t kRatio = 4;

struct Rendered {
    std::vector<float> left;
    std::vector<float> right;
};

class ModuleProcessingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = std::make_unique<LoadedModule>(copies.copy(EDGEFORM_MODULE_PATH, "Edgeform.so"));
        effect = module->create(&ScriptedHost::callback);
        ASSERT_NE(effect, nullptr);
        dispatch(effect, effOpen);
        dispatch(effect, effSetSampleRate, 0, 0, nullptr, kRate);
        dispatch(effect, effSetBlockSize, 0, kBlock);
    }
    void TearDown() override { dispatch(effect, effClose); }

    void set(int32_t index, float normalised) { effect->setParameter(effect, index, normalised); }
    void resume() { dispatch(effect, effMainsChanged, 0, 1); }

    /// Runs the input through the module in blocks, replacing.
    Rendered render(const std::vector<float>& input)
    {
        Rendered out{std::vector<float>(input.size()), std::vector<float>(input.size())};
        for (size_t start = 0; start < input.size(); start += kBlock) {
            const int32_t frames = static_cast<int32_t>(std::min<size_t>(kBlock, input.size() - start));
            float* in = const_cast<float*>(input.data() + start);
            float* inputs[2] = {in, in};
            float* outputs[2] = {out.left.data() + start, out.right.data() + start};
            effect->processReplacing(effect, inputs, outputs, frames);
        }
        return out;
    }

    /// Silence, then a 1 kHz tone at the given level from sample `onset` on.
    static std::vector<float> toneStep(size_t onset, size_t length, float amplitude)
    {
        std::vector<float> signal(length, 0.0f);
        for (size_t i = onset; i < length; ++i)
            signal[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * (i - onset) / kRate));
        return signal;
    }

    /// Gain in dB of the output over the input, over a window of whole tone periods,
    /// with the output read latency samples later.
    double windowGainDb(const std::vector<float>& input, const std::vector<float>& output, size_t from,
                        size_t length) const
    {
        const size_t latency = static_cast<size_t>(effect->initialDelay);
        double in = 0.0;
        double out = 0.0;
        for (size_t i = from; i < from + length; ++i) {
            in += double(input[i]) * input[i];
            out += double(output[i + latency]) * output[i + latency];
        }
        return 10.0 * std::log10(out / in);
    }

    ModuleCopies copies;
    ScriptedHost host;
    std::unique_ptr<LoadedModule> module;
    AEffect* effect = nullptr;
};

// The unmodulated path multiplies by 16 * 10^(-24/20) = 1.00953 (+0.083 dB).
constexpr double kUnityDb = 0.0826;

TEST_F(ModuleProcessingTest, PositiveRatioBoostsTheAttackThenReturnsToUnity)
{
    set(kRatio, 1.0f);        // +1
    set(kThreshold, 0.5f);    // -40 dB
    resume();
    const size_t onset = 4800;
    const std::vector<float> input = toneStep(onset, 48000, 0.1f);  // -20 dBFS
    const Rendered out = render(input);
    const double attack = windowGainDb(input, out.left, onset, 480);          // first 10 ms
    const double settled = windowGainDb(input, out.left, 40000, 4800);        // 0.73 s later
    EXPECT_GT(attack, kUnityDb + 3.0);
    EXPECT_NEAR(settled, kUnityDb, 0.5);
    EXPECT_EQ(out.left, out.right) << "a mono signal on both inputs stays identical";
}

TEST_F(ModuleProcessingTest, NegativeRatioSoftensTheAttack)
{
    set(kRatio, 0.0f);        // -1
    set(kThreshold, 0.5f);
    resume();
    const size_t onset = 4800;
    const std::vector<float> input = toneStep(onset, 48000, 0.1f);
    const Rendered out = render(input);
    EXPECT_LT(windowGainDb(input, out.left, onset, 480), kUnityDb - 3.0);
    EXPECT_NEAR(windowGainDb(input, out.left, 40000, 4800), kUnityDb, 0.5);
}

TEST_F(ModuleProcessingTest, DeadBandRemovesSmallLevelChanges)
{
    // A 3 dB step in level makes the followers differ by less than the 6 dB dead band.
    set(kRatio, 1.0f);
    set(kThreshold, 0.5f);
    set(kDeadBand, 1.0f);     // 6 dB
    resume();
    std::vector<float> input = toneStep(0, 96000, 0.05f);
    for (size_t i = 48000; i < input.size(); ++i)
        input[i] *= 1.4125f;  // +3 dB
    const Rendered out = render(input);
    for (const size_t from : {size_t(40000), size_t(48000), size_t(48480), size_t(60000)})
        EXPECT_NEAR(windowGainDb(input, out.left, from, 480), kUnityDb, 0.05) << from;
}

TEST_F(ModuleProcessingTest, GainMovesTheWholeSignal)
{
    set(kRatio, 0.5f);        // 0: unmodulated
    set(kGain, 0.625f);       // +6 dB
    resume();
    const std::vector<float> input = toneStep(0, 48000, 0.1f);
    const Rendered out = render(input);
    EXPECT_NEAR(windowGainDb(input, out.left, 24000, 4800), kUnityDb + 6.0, 0.05);
}

}  // namespace
