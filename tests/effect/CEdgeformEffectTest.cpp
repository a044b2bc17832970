// The effect's own rules around the engine: the rate it runs at, meters outside
// processing, and the parameter values the engine receives.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CommonPluginCode/SilentEffectHost.h"
#include "effect/CEdgeformEffect.h"
#include "effect/EdgeformParameters.h"
#include "platform/stub/StubMessageBox.h"

namespace {

using corvel::SilentEffectHost;

// Feeds one 4096-frame block to both channels and returns the left output only. The burst fills
// samples 1000 to 1199 with a square wave of period 20, so there is silence before it and a long
// tail after it.
std::vector<float> renderBurst(CEdgeformEffect& effect)
{
    std::vector<float> in(4096, 0.0f);
    for (size_t i = 1000; i < 1200; ++i)
        in[i] = (i % 20 < 10) ? 0.4f : -0.4f;
    std::vector<float> left(in.size());
    std::vector<float> right(in.size());
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    effect.processReplacing(inputs, outputs, static_cast<int32_t>(in.size()));
    return left;
}

// The order matters to the tests: open first, then each rate in turn so that the last one is in
// force, then the parameters, and resume before any audio is processed.
void startAt(CEdgeformEffect& effect, const std::vector<float>& rates)
{
    effect.open();
    for (float rate : rates)
        effect.setSampleRate(rate);
    effect.setParameter(edgeform::kRatio, 1.0f);
    effect.setParameter(edgeform::kRiseTime, 0.3f);
    effect.resume();
}

TEST(CEdgeformEffect, EngineRunsAtTheHostRateEvenWhenItEqualsTheDefault)
{
    SilentEffectHost host;
    CEdgeformEffect direct(host);
    // This effect hears 44100 once, while the next one is moved to 48000 and back. Equal output
    // means that the single call was not skipped as "no change".
    startAt(direct, {44100.0f});
    CEdgeformEffect roundabout(host);
    startAt(roundabout, {48000.0f, 44100.0f});
    CEdgeformEffect other(host);
    startAt(other, {48000.0f});
    EXPECT_EQ(direct.getEffectSampleRate(), 44100.0);
    const std::vector<float> expected = renderBurst(roundabout);
    EXPECT_EQ(renderBurst(direct), expected);
    EXPECT_NE(renderBurst(other), expected) << "the rate must make a difference for this test to mean anything";
}

TEST(CEdgeformEffect, MetersReadZeroUnlessRunningUnbypassed)
{
    SilentEffectHost host;
    CEdgeformEffect effect(host);
    startAt(effect, {48000.0f});
    renderBurst(effect);
    // Bypass is switched on after the burst, so the engine still holds readings that the meter
    // calls must hide.
    effect.setBypass(true);
    bool clip = true;
    EXPECT_EQ(effect.readMeter(0, &clip), 0.0);
    EXPECT_FALSE(clip);
    EXPECT_EQ(effect.readGainChangeMeter(), 0.0);
    effect.setBypass(false);
    EXPECT_GT(effect.readMeter(0, &clip), 0.3) << "bypass did not clear the engine's meters";
    EXPECT_EQ(effect.readMeter(0, &clip), 0.0) << "a read clears the meter";
    EXPECT_GT(effect.readGainChangeMeter(), 0.0);
}

TEST(CEdgeformEffect, RealValuesFollowTheParameters)
{
    SilentEffectHost host;
    CEdgeformEffect effect(host);
    EXPECT_EQ(effect.getRealValue(edgeform::kThreshold), 0.0f) << "nothing is computed before open";
    startAt(effect, {48000.0f});
    EXPECT_FLOAT_EQ(effect.getRealValue(edgeform::kThreshold), -80.0f);
    EXPECT_FLOAT_EQ(effect.getRealValue(edgeform::kRecovery), 77.459667f);
    effect.setParameter(edgeform::kGain, 0.75f);
    EXPECT_FLOAT_EQ(effect.getRealValue(edgeform::kGain), 12.0f);
    // A position of 0.2 must come out as exactly 0, not as a scaled fraction.
    effect.setParameter(edgeform::kIn, 0.2f);
    EXPECT_EQ(effect.getRealValue(edgeform::kIn), 0.0f);
}

}  // namespace
