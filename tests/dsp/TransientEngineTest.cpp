/*
 * Feeds a TransientEngine short synthetic signals and checks its output, its meters and its
 * reported targets against worked-out values or against a second engine. The usual path is a
 * Settings value with a few fields changed, then configure, then runMono or processStereo. Output
 * lags input by the look-ahead, 20 frames at 48 kHz, so expected positions are shifted by that
 * much. An engine keeps its state between calls: consecutive runs continue one stream, and a test
 * that needs a fresh start makes a new engine or calls reset. Where two renderings must agree bit
 * for bit, they are compared with exact equality instead of a tolerance.
 */
#include "TestSignals.h"

#include "dsp/TransientEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace dsp::test {
namespace {

/// 16 * 10^(-24 / 20): an unmodulated signal's gain at Gain 0 dB.
constexpr double kUnityFactor = 1.00953;

// The defaults describe a neutral engine: with a ratio of 0, 0 dB of gain and no overdrive, the
// output is the delayed input times kUnityFactor. A test therefore changes only the fields whose
// effect it measures.
struct Settings {
    double ratio = 0.0;
    double gainDb = 0.0;
    double thresholdDb = -80.0;
    double deadBandDb = 0.0;
    double overshootMs = 4.47;
    double riseMs = 0.1;
    double recoveryMs = 77.5;
    double overdrivePercent = 0.0;
};

/// An engine at `fs` with every setter applied in the effect's order (In, then the values,
/// Overdrive last so that 0 % leaves the saturator off).
void configure(TransientEngine& engine, double fs, const Settings& s)
{
    // The rate comes first because the time setters work out per-sample values from the rate in
    // force when they are called. Set afterwards, it would leave the recovery computed for the
    // previous rate.
    engine.setSampleRate(fs);
    engine.setIn(true);
    engine.setGain(s.gainDb);
    engine.setThreshold(s.thresholdDb);
    engine.setDeadBand(s.deadBandDb);
    engine.setRatio(s.ratio);
    engine.setOvershoot(s.overshootMs);
    engine.setRiseTime(s.riseMs);
    engine.setRecovery(s.recoveryMs);
    // The scale turns percent into a fraction, so 50 % becomes an overdrive target of 0.5.
    engine.setOverdriveScale(0.01);
    engine.setOverdrive(s.overdrivePercent);
}

// Replaces rather than adds, and returns as many frames as it was given. The last look-ahead's
// worth of input therefore stays inside the engine and comes out at the start of the next run.
std::vector<double> runMono(TransientEngine& engine, const std::vector<double>& in)
{
    std::vector<double> out(in.size(), 0.0);
    engine.processMono(in.data(), out.data(), static_cast<std::int32_t>(in.size()), true, false);
    return out;
}

/// +a, -a, +a, ...: no DC, and the same detector level at every sample.
std::vector<double> alternating(std::size_t frames, double amplitude)
{
    std::vector<double> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = (i % 2 == 0) ? amplitude : -amplitude;
    }
    return samples;
}

// Starts at phase zero, so a tone copied in after silence begins without a step.
std::vector<double> tone(std::size_t frames, double hz, double fs, double amplitude)
{
    std::vector<double> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / fs);
    }
    return samples;
}

// Largest magnitude in the half-open range from..to, cut off at the end of the vector; an empty
// range gives 0. A NaN is passed over, because std::max keeps its first argument when the
// comparison is false, so finiteness has to be asserted separately.
double peakOf(const std::vector<double>& samples, std::size_t from, std::size_t to)
{
    double peak = 0.0;
    for (std::size_t i = from; i < to && i < samples.size(); ++i) {
        peak = std::max(peak, std::fabs(samples[i]));
    }
    return peak;
}

// A sample rate and the look-ahead expected there, in samples.
struct DelayCase {
    double sampleRate;
    int delay;
};

// GoogleTest finds this overload through the argument's namespace and prints the rate in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.sampleRate << " Hz"; }

class ImpulseDelayTest : public ::testing::TestWithParam<DelayCase> {};

TEST_P(ImpulseDelayTest, ImpulseComesOutAfterTheLookAheadUnchangedInSize)
{
    TransientEngine engine;
    configure(engine, GetParam().sampleRate, Settings{});
    // 400 frames leave room for the longest delay in the table, 80 samples.
    std::vector<double> in(400, 0.0);
    in[0] = 0.1;
    const std::vector<double> out = runMono(engine, in);
    // Comparing magnitudes finds the impulse even if its sign were flipped; the signed check on
    // the value below would then fail.
    const auto loudest = std::max_element(out.begin(), out.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_EQ(loudest - out.begin(), GetParam().delay);
    EXPECT_NEAR(*loudest, 0.1 * kUnityFactor, 1e-5);
    EXPECT_EQ(engine.getLatency(), GetParam().delay);
}

// The delay doubles with the rate family, which keeps the look-ahead time constant: 20 / 48000, 40
// / 96000 and 80 / 192000 are all about 0.42 ms. 250 kHz belongs to none of these families and
// expects 20 samples again.
INSTANTIATE_TEST_SUITE_P(Families, ImpulseDelayTest,
                         ::testing::Values(DelayCase{44100.0, 20}, DelayCase{48000.0, 20}, DelayCase{88200.0, 40},
                                           DelayCase{96000.0, 40}, DelayCase{176400.0, 80},
                                           DelayCase{192000.0, 80}, DelayCase{250000.0, 20}));

TEST(TransientEngine, UnmodulatedSignalIsDelayedTimesTheUnityFactorAndHardClipped)
{
    TransientEngine engine;
    configure(engine, 48000.0, Settings{});
    std::vector<double> in = tone(4800, 440.0, 48000.0, 0.5);
    in[3000] = 0.995; // clips: 0.995 * 1.00953 > 1
    const std::vector<double> out = runMono(engine, in);
    // Writing the bound as i + 20 < size keeps out[i + 20] in range without an unsigned
    // subtraction.
    for (std::size_t i = 0; i + 20 < in.size(); ++i) {
        const double expected = std::clamp(in[i] * kUnityFactor, -1.0, 1.0);
        // The tolerance has to cover the slow DC removal. A first-order DC estimate with a
        // two-second time constant, fed this sine from phase zero, reaches about 2 * 0.5 / (2 pi *
        // 440 * 2), or 1.8e-4.
        ASSERT_NEAR(out[i + 20], expected, 2e-4) << "sample " << i;
    }
    EXPECT_EQ(out[3020], 1.0);
}

TEST(TransientEngine, DcOffsetDecaysWithATwoSecondTimeConstant)
{
    TransientEngine engine;
    configure(engine, 48000.0, Settings{});
    // The 21 extra frames make index 20 + 96000 the last one: the look-ahead plus exactly two
    // seconds. The first constant sample leaves at index 20, before the DC estimate has had time
    // to grow, and the last should have fallen to 1 / e of it, about 0.368.
    const std::vector<double> out = runMono(engine, std::vector<double>(2 * 48000 + 21, 0.5));
    EXPECT_NEAR(out[20], 0.5 * kUnityFactor, 1e-4);
    EXPECT_NEAR(out[20 + 2 * 48000] / out[20], std::exp(-1.0), 0.01);
}

TEST(TransientEngine, BothChannelsGetTheGainOfATransientOnOne)
{
    const double fs = 48000.0;
    const std::size_t frames = 24000;
    Settings settings;
    settings.ratio = 1.0;
    TransientEngine engine;
    configure(engine, fs, settings);
    std::vector<double> left(frames, 0.0);
    const std::vector<double> right = tone(frames, 1000.0, fs, 0.05);
    const std::vector<double> burst = tone(frames / 2, 300.0, fs, 0.5);
    // The left channel is silent up to frame 12000 and then gets the burst, while the right
    // carries the same quiet tone throughout. A rise on the right can then only come from a gain
    // shared between the channels.
    std::copy(burst.begin(), burst.end(), left.begin() + frames / 2);
    std::vector<double> outLeft(frames);
    std::vector<double> outRight(frames);
    engine.processStereo(left.data(), right.data(), outLeft.data(), outRight.data(), static_cast<std::int32_t>(frames),
                         true, false);

    // This window ends at frame 12000, just before the burst enters the engine, so no gain from it
    // can be included. The next window starts 20 frames later, where the burst itself emerges, and
    // covers 10 ms.
    const double steady = peakOf(outRight, frames / 2 - 2400, frames / 2);
    const double afterOnset = peakOf(outRight, frames / 2 + 20, frames / 2 + 20 + 480);
    EXPECT_NEAR(steady, 0.05 * kUnityFactor, 0.005);
    EXPECT_GT(afterOnset, 1.5 * steady);
}

TEST(TransientEngine, MonoPathMetersIntoTheFirstInputAndOutputSlots)
{
    TransientEngine engine;
    configure(engine, 48000.0, Settings{});
    runMono(engine, tone(4800, 440.0, 48000.0, 0.4));
    // Slots 0 and 2 are the first input and output, 1 and 3 the second channel's, which a mono run
    // leaves at 0. Reading slot 0 clears that slot alone, so slot 2 still holds its peak two lines
    // on. Indices outside the four slots, here 4 and -1, read as 0.
    EXPECT_NEAR(engine.readPeak(0), 0.4, 1e-3);
    EXPECT_EQ(engine.readPeak(1), 0.0);
    EXPECT_NEAR(engine.readPeak(2), 0.4 * kUnityFactor, 2e-3);
    EXPECT_EQ(engine.readPeak(3), 0.0);
    EXPECT_EQ(engine.readPeak(4), 0.0);
    EXPECT_EQ(engine.readPeak(-1), 0.0);
}

TEST(TransientEngine, MetersClearWhenRead)
{
    TransientEngine engine;
    Settings settings;
    settings.ratio = 1.0;
    configure(engine, 48000.0, settings);
    // The silent first half gives the hit a clear onset, so the gain-change meter has something to
    // show.
    std::vector<double> in(4800, 0.0);
    const std::vector<double> hit = tone(2400, 200.0, 48000.0, 0.5);
    std::copy(hit.begin(), hit.end(), in.begin() + 2400);
    runMono(engine, in);
    EXPECT_GT(engine.readPeak(0), 0.4);
    EXPECT_EQ(engine.readPeak(0), 0.0);
    EXPECT_GT(engine.readGainChange(), 0.0);
    EXPECT_EQ(engine.readGainChange(), 0.0);
}

// The parameter is the ratio; its sign decides the direction of the gain change.
class GainChangeSignTest : public ::testing::TestWithParam<double> {};

TEST_P(GainChangeSignTest, OnsetGivesABoostWithPositiveRatioAndACutWithNegative)
{
    const double ratio = GetParam();
    TransientEngine engine;
    Settings settings;
    settings.ratio = ratio;
    configure(engine, 48000.0, settings);
    std::vector<double> in(24000, 0.0);
    // The level of 0.3 leaves room for a boost of about 3.3 times before the output clips at 1, so
    // the hard clipper does not hide the emphasis measured below.
    const std::vector<double> hit = tone(12000, 200.0, 48000.0, 0.3);
    std::copy(hit.begin(), hit.end(), in.begin() + 12000);
    const std::vector<double> out = runMono(engine, in);

    const double change = engine.readGainChange();
    // Multiplying by the ratio folds both directions into one check: with a ratio of -1 the change
    // itself must be below -0.01.
    EXPECT_GT(change * ratio, 0.01);
    // The attack is emphasised or softened; the steady tone returns to unity.
    const double attack = peakOf(out, 12020, 12020 + 240);
    // The attack window above is 240 frames, one full period of 200 Hz at 48 kHz, so it is sure to
    // contain both crests. This one begins about 0.23 s after the onset, when the gain must be
    // back at unity.
    const double settled = peakOf(out, 23000, 24000);
    EXPECT_NEAR(settled, 0.3 * kUnityFactor, 0.01);
    if (ratio > 0.0) {
        EXPECT_GT(attack, 1.3 * settled);
    } else {
        EXPECT_LT(attack, 0.8 * settled);
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, GainChangeSignTest, ::testing::Values(1.0, -1.0));

TEST(TransientEngine, DeadBandOfSixDecibelsRemovesSmallerDifferences)
{
    // A 4 dB step up: the followers differ by less than 6 dB, so nothing changes.
    const std::vector<double> quiet = alternating(12000, 0.1);
    std::vector<double> in = quiet;
    const std::vector<double> louder = alternating(12000, 0.1 * std::pow(10.0, 4.0 / 20.0));
    // The quiet part has an even number of samples and ends on a negative one, so the alternation
    // carries on across the join and only the level changes, from 0.1 to about 0.158.
    in.insert(in.end(), louder.begin(), louder.end());
    // The run without a dead band is the control: it shows that the step does move the gain, so
    // the zero in the 6 dB run is the dead band's doing.
    for (double deadBand : {0.0, 6.0}) {
        TransientEngine engine;
        Settings settings;
        settings.ratio = 1.0;
        settings.deadBandDb = deadBand;
        configure(engine, 48000.0, settings);
        runMono(engine, std::vector<double>(in.begin(), in.begin() + 12000));
        // Discards the change metered while the engine went from silence to the quiet level. Left
        // in place, that far larger step would be read as the result of the 4 dB one.
        engine.readGainChange();
        runMono(engine, std::vector<double>(in.begin() + 12000, in.end()));
        if (deadBand == 0.0) {
            EXPECT_GT(engine.readGainChange(), 0.005);
        } else {
            EXPECT_EQ(engine.readGainChange(), 0.0);
        }
    }
}

// The AVX2 loop is chosen by the processor at run time in every build that has it (all
// 64-bit x86 builds, Windows included): a new engine takes it exactly when the processor
// and the system run AVX2, and falls back to SSE2 otherwise.
TEST(TransientEngine, TakesTheAvx2PathExactlyWhereTheProcessorRunsIt)
{
    // The macro has to come from the build and match whether the engine was compiled with its AVX2
    // loop; without a definition this test does not compile.
    constexpr bool kBuildHasAvx2 = EDGEFORM_EXPECT_AVX2_PATH;
#if defined(__x86_64__) || defined(__i386__)
    // __builtin_cpu_supports also asks the system whether it saves the AVX registers.
    __builtin_cpu_init();
    const bool processorRunsAvx2 = __builtin_cpu_supports("avx2") != 0;
#else
    const bool processorRunsAvx2 = false;
#endif
    EXPECT_EQ(TransientEngine::isVectorPathAvailable(TransientEngine::VectorPath::Avx2),
              kBuildHasAvx2 && processorRunsAvx2);
    const TransientEngine engine;
    // The && binds tighter than the conditional, so Avx2 is expected only when both flags are
    // true. The engine is const and untouched, which means the path was picked at construction.
    EXPECT_EQ(engine.getVectorPath(), kBuildHasAvx2 && processorRunsAvx2 ? TransientEngine::VectorPath::Avx2
                                                                         : TransientEngine::kBasePath);
}

// Each build has exactly one two-lane path, its architecture's: SSE2 on x86, NEON on
// 64-bit ARM, whatever the processor.
TEST(TransientEngine, HasTheTwoLanePathOfItsArchitectureOnly)
{
#if defined(__aarch64__)
    constexpr TransientEngine::VectorPath kExpected = TransientEngine::VectorPath::Neon;
    constexpr TransientEngine::VectorPath kOther = TransientEngine::VectorPath::Sse2;
#else
    constexpr TransientEngine::VectorPath kExpected = TransientEngine::VectorPath::Sse2;
    constexpr TransientEngine::VectorPath kOther = TransientEngine::VectorPath::Neon;
#endif
    EXPECT_EQ(TransientEngine::kBasePath, kExpected);
    EXPECT_TRUE(TransientEngine::isVectorPathAvailable(kExpected));
    EXPECT_FALSE(TransientEngine::isVectorPathAvailable(kOther));
    TransientEngine engine;
    // Asking for a path the build lacks is refused with false. The accepted call after it also
    // shows that a caller can go back to the two-lane path on an engine that started on AVX2.
    EXPECT_FALSE(engine.setVectorPath(kOther));
    EXPECT_TRUE(engine.setVectorPath(kExpected));
    EXPECT_EQ(engine.getVectorPath(), kExpected);
}

TEST(TransientEngine, DitherOfSilenceStaysWithinOneLeastSignificantBitOf24)
{
    TransientEngine engine;
    configure(engine, 48000.0, Settings{});
    engine.setDitherEnabled(true);
    const std::vector<double> out = runMono(engine, std::vector<double>(48000, 0.0));
    double peak = 0.0;
    int nonZero = 0;
    for (double sample : out) {
        peak = std::max(peak, std::fabs(sample));
        nonZero += sample != 0.0 ? 1 : 0;
    }
    // One step of a 24-bit sample with full scale at 1 is 2^-23, about 1.192e-7, so the limit sits
    // just above it. The count of non-zero samples rules out passing with no dither at all.
    EXPECT_LE(peak, 1.2e-7);
    EXPECT_GT(nonZero, 40000);
}

// With silent input the returned samples are the dither alone. The seed is not touched here, so
// one set by the caller beforehand has to survive configure.
std::vector<double> ditherOfSilence(TransientEngine& engine)
{
    configure(engine, 48000.0, Settings{});
    engine.setDitherEnabled(true);
    return runMono(engine, std::vector<double>(48000, 0.0));
}

// Two instances fed the same audio must not add the same noise: correlated dither adds up
// like a signal where independent dither adds up like noise.
TEST(TransientEngine, EachInstanceDithersWithNoiseOfItsOwn)
{
    TransientEngine first;
    TransientEngine second;
    const std::vector<double> a = ditherOfSilence(first);
    const std::vector<double> b = ditherOfSilence(second);
    double ab = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    // Both energies divide the correlation below; without dither the quotient would be 0 / 0.
    ASSERT_GT(aa, 0.0);
    ASSERT_GT(bb, 0.0);
    // The quotient lies between -1 and 1, with 1 for identical noise. Independent noise over 48000
    // samples strays from 0 by about 1 / sqrt(48000), or 0.0046, so 0.05 is far outside chance yet
    // far below any real likeness.
    EXPECT_LT(std::fabs(ab / std::sqrt(aa * bb)), 0.05);
}

TEST(TransientEngine, EnginesGivenTheSameDitherSeedDitherAlike)
{
    TransientEngine first;
    TransientEngine second;
    first.setDitherSeed(1234u);
    second.setDitherSeed(1234u);
    EXPECT_EQ(ditherOfSilence(first), ditherOfSilence(second));
}

// A rate and the gain smoothing's time constant in samples.
struct SmoothingCase {
    double sampleRate;
    int samples;
};

void PrintTo(const SmoothingCase& c, std::ostream* os) { *os << c.sampleRate << " Hz"; }

class GainSmoothingTest : public ::testing::TestWithParam<SmoothingCase> {};

TEST_P(GainSmoothingTest, GainStepCoversSixtyThreePercentInOneTimeConstant)
{
    const double fs = GetParam().sampleRate;
    TransientEngine engine;
    configure(engine, fs, Settings{});
    // Lets the engine settle at 0 dB first. The alternating signal has a constant magnitude, so
    // every later output sample reads the current gain directly.
    runMono(engine, alternating(4096, 0.25));
    engine.setGain(-6.0);
    // The first 20 outputs are still samples from the run before, but their level is the same, so
    // the curve has no seam.
    const std::vector<double> out = runMono(engine, alternating(8192, 0.25));
    const double from = 0.25 * kUnityFactor;
    const double to = from * std::pow(10.0, -6.0 / 20.0);
    // Stays at -1 if the gain never gets that far, which then fails the comparison at the end.
    int reached = -1;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The share of the way from the old level to the new one. From 0.2524 to 0.1265, the mark
        // of 1 - 1 / e, about 0.632, is passed when the magnitude falls to roughly 0.1728.
        if ((from - std::fabs(out[i])) / (from - to) >= 1.0 - std::exp(-1.0)) {
            reached = static_cast<int>(i);
            break;
        }
    }
    // The gain is applied at the output of the look-ahead, so the glide starts at once.
    EXPECT_NEAR(reached, GetParam().samples, 3);
}

// 256 / 48000, 512 / 96000 and 1024 / 192000 are the same 5.3 ms. As with the look-ahead, 250 kHz
// uses the count of the lowest family.
INSTANTIATE_TEST_SUITE_P(Families, GainSmoothingTest,
                         ::testing::Values(SmoothingCase{48000.0, 256}, SmoothingCase{96000.0, 512},
                                           SmoothingCase{192000.0, 1024}, SmoothingCase{250000.0, 256}));

TEST(TransientEngine, RateChangeKeepsTheOldRatesAttackAndReleaseUntilTheyAreSetAgain)
{
    TransientEngine engine;
    configure(engine, 48000.0, Settings{});
    engine.setRecovery(30.0);
    // Held by value on purpose: a reference could follow the engine's later changes and turn the
    // comparisons into a target against itself.
    const EngineTargets at48k = engine.getTargets();
    engine.setSampleRate(96000.0);
    EXPECT_EQ(engine.getTargets().recoveryTarget, at48k.recoveryTarget);
    EXPECT_EQ(engine.getTargets().slowAttackTarget, at48k.slowAttackTarget);
    EXPECT_NEAR(engine.getTargets().fastAttack, at48k.fastAttack / 2.0, 1e-12); // fast attack follows the rate
    engine.setRecovery(30.0);
    // The targets are per-sample amounts, so the same 30 ms spread over twice as many samples
    // halves the value.
    EXPECT_NEAR(engine.getTargets().recoveryTarget, at48k.recoveryTarget / 2.0, 1e-12);
}

TEST(TransientEngine, InOutSwitchesTheSaturatorUntilOverdriveIsAppliedAgain)
{
    TransientEngine engine;
    Settings settings;
    settings.overdrivePercent = 50.0;
    configure(engine, 48000.0, settings);
    EXPECT_TRUE(engine.getTargets().saturatorActive);
    engine.setIn(false);
    EXPECT_FALSE(engine.getTargets().saturatorActive);
    EXPECT_EQ(engine.getTargets().inFactor, 0.0);
    // In is still off here, yet applying Overdrive switches the saturator on again. The last of
    // the two calls decides, which is why configure applies In before Overdrive.
    engine.setOverdrive(50.0);
    EXPECT_TRUE(engine.getTargets().saturatorActive);
    EXPECT_DOUBLE_EQ(engine.getTargets().overdriveTarget, 0.5);
}

TEST(TransientEngine, UnusableRatesRunAsTheDefaultRate)
{
    // NaN is listed because it fails every ordered comparison, so a plain test for rates at or
    // below zero would let it through.
    for (double rate : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
        TransientEngine engine;
        engine.setSampleRate(rate);
        EXPECT_EQ(engine.getSampleRate(), TransientEngine::kDefaultSampleRate) << rate;
        EXPECT_EQ(engine.getLatency(), 20);
    }
}

// The first audio an engine processes comes out at its settings: the smoothed gain does
// not start from a placeholder and glide down from +24 dB.
TEST(TransientEngine, FirstBlockIsNotLouderThanTheSettings)
{
    TransientEngine engine;
    configure(engine, 48000.0, Settings{});
    const std::vector<double> out = runMono(engine, alternating(2048, 0.25));
    // Skips the 20 frames of silence from the empty look-ahead and begins with the first real
    // sample, where a gain still gliding would be furthest off.
    EXPECT_NEAR(peakOf(out, 20, 2048), 0.25 * kUnityFactor, 1e-4);
}

// After a reset the detector starts from silence, so a steady tone with Ratio +1 gets its
// onset boost and then settles at unity instead of staying boosted for seconds.
TEST(TransientEngine, ResetStartsTheDetectorFromSilence)
{
    const double fs = 48000.0;
    const double amplitude = std::pow(10.0, -26.0 / 20.0);
    Settings settings;
    settings.ratio = 1.0;
    TransientEngine engine;
    configure(engine, fs, settings);
    // Half a second at 0.5 charges the detector well above the tone that follows, which is at -26
    // dB, about 0.05. Without the reset this history would still influence the gain.
    runMono(engine, tone(24000, 1000.0, fs, 0.5));
    engine.reset();
    const std::vector<double> out = runMono(engine, tone(48000, 1000.0, fs, amplitude));
    const double settled = peakOf(out, 24000, 48000);
    EXPECT_NEAR(20.0 * std::log10(settled / (amplitude * kUnityFactor)), 0.0, 0.25);
}

// A NaN or infinite sample from upstream counts as silence and leaves no trace.
TEST(TransientEngine, NonFiniteInputSamplesAreTakenAsSilence)
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> dirty = tone(9600, 440.0, 48000.0, 0.3);
    std::vector<double> clean = dirty;
    // The same positions that are spoiled in the other signal: two neighbours, then two single
    // samples further on.
    for (std::size_t at : {100u, 101u, 2000u, 5000u}) {
        clean[at] = 0.0;
    }
    dirty[100] = std::numeric_limits<double>::quiet_NaN();
    dirty[101] = inf;
    dirty[2000] = -inf;
    dirty[5000] = std::numeric_limits<double>::quiet_NaN();
    Settings settings;
    // A non-zero ratio and some overdrive keep the detector and the saturator working, so a bad
    // value that got into either would show in the samples after it.
    settings.ratio = 0.7;
    settings.overdrivePercent = 30.0;
    TransientEngine dirtyEngine;
    TransientEngine cleanEngine;
    configure(dirtyEngine, 48000.0, settings);
    configure(cleanEngine, 48000.0, settings);
    const std::vector<double> fromDirty = runMono(dirtyEngine, dirty);
    const std::vector<double> fromClean = runMono(cleanEngine, clean);
    for (std::size_t i = 0; i < fromDirty.size(); ++i) {
        // Needed beside the equality check, since two equal infinities would pass that one.
        ASSERT_TRUE(std::isfinite(fromDirty[i])) << i;
        ASSERT_EQ(fromDirty[i], fromClean[i]) << i;
    }
    EXPECT_EQ(dirtyEngine.readPeak(2), cleanEngine.readPeak(2));
}

// A single finite spike far beyond any real signal (a broken upstream plug-in) does no
// more than a +60 dBFS sample does: it must not charge the DC estimate for minutes.
TEST(TransientEngine, HugeFiniteSpikeActsAsASampleOfOneThousand)
{
    Settings settings;
    settings.ratio = 0.5;
    // Builds a new engine for each spike, so nothing carries over from one to the next.
    const auto afterSpike = [&](double spike) {
        TransientEngine engine;
        configure(engine, 48000.0, settings);
        std::vector<double> in(96000, 0.0);
        in[1000] = spike;
        return runMono(engine, in);
    };
    // A first-order estimate with a two-second time constant takes up about 1000 / 96000, or
    // 0.0104, from this one sample. A second later about 0.0063 is left, under the limit below.
    const std::vector<double> positive = afterSpike(1000.0);
    const std::vector<double> negative = afterSpike(-1000.0);
    // A second after the spike the DC removal has let go of it.
    EXPECT_LT(std::fabs(positive[49000]), 0.01);
    EXPECT_LT(std::fabs(negative[49000]), 0.01);
    // The largest double is finite but outside float's range, so the limit must act before any
    // narrowing to float.
    for (const double spike : {1e6, -1e19, 1e30, -static_cast<double>(std::numeric_limits<float>::max()),
                               std::numeric_limits<double>::max()}) {
        SCOPED_TRACE(spike);
        const std::vector<double>& expected = spike > 0.0 ? positive : negative;
        const std::vector<double> out = afterSpike(spike);
        for (std::size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i], expected[i]) << i;
        }
    }
}

TEST(TransientEngine, HugeInputsGiveBoundedOutput)
{
    TransientEngine engine;
    Settings settings;
    settings.ratio = 1.0;
    configure(engine, 48000.0, settings);
    // Here the excess lasts for the whole run, unlike the single spike above, and the output must
    // still stay within the clipping range.
    std::vector<double> in = tone(4800, 100.0, 48000.0, 1e30);
    const std::vector<double> out = runMono(engine, in);
    for (double sample : out) {
        ASSERT_TRUE(std::isfinite(sample));
        ASSERT_LE(std::fabs(sample), 1.0);
    }
}

// Hosts often hand the same buffers for input and output. The block loop writes a chunk's
// output while it still reads later chunks' input, so in-place blocks must give exactly what
// separate buffers give, replacing or adding.
TEST(TransientEngine, InPlaceBlocksGiveTheSameOutputAsSeparateBuffers)
{
    Settings settings;
    settings.ratio = 1.0;
    settings.thresholdDb = -40.0;
    settings.overdrivePercent = 40.0;
    const std::size_t frames = 1000; // several chunks, the last one short
    const std::vector<double> leftSignal = tone(frames, 220.0, 48000.0, 0.4);
    const std::vector<double> rightSignal = tone(frames, 330.0, 48000.0, 0.3);
    for (const bool replacing : {true, false}) {
        SCOPED_TRACE(replacing ? "replacing" : "adding");
        TransientEngine separate;
        TransientEngine inPlace;
        configure(separate, 48000.0, settings);
        configure(inPlace, 48000.0, settings);
        std::vector<float> inLeft(leftSignal.begin(), leftSignal.end());
        std::vector<float> inRight(rightSignal.begin(), rightSignal.end());
        // When adding, the result depends on what the destination held before. The in-place run
        // adds onto its own input, so the separate outputs must start as copies of that input to
        // be comparable.
        std::vector<float> outLeft = inLeft;
        std::vector<float> outRight = inRight;
        separate.processStereo(inLeft.data(), inRight.data(), outLeft.data(), outRight.data(),
                               static_cast<std::int32_t>(frames), replacing, false);
        // Must come after the separate run, because it overwrites the inputs that run reads.
        inPlace.processStereo(inLeft.data(), inRight.data(), inLeft.data(), inRight.data(),
                              static_cast<std::int32_t>(frames), replacing, false);
        for (std::size_t i = 0; i < frames; ++i) {
            ASSERT_EQ(inLeft[i], outLeft[i]) << "left frame " << i;
            ASSERT_EQ(inRight[i], outRight[i]) << "right frame " << i;
        }
    }
}

// The block loop runs the same formulas on either vector path, however a host cuts its
// blocks: its packs, pairs, chunk pipeline and short tails must not change one bit of the
// output. A fast recovery keeps the release ramp restarting and growing throughout.
struct SplitCase {
    // Becomes part of the test's name, so it has to be unique and contain no spaces or
    // punctuation.
    const char* name;
    int channels;
    TransientEngine::VectorPath path;
    std::int32_t block;
};

class BlockSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(BlockSplitTest, GivesExactlyTheSamplesOfWholeBlocksOnTheTwoLanePath)
{
    const SplitCase& c = GetParam();
    // Skipping lets one table serve every architecture: the Neon rows drop out on x86 and the Sse2
    // rows on ARM.
    if (!TransientEngine::isVectorPathAvailable(c.path)) {
        GTEST_SKIP() << "no such vector path here";
    }
    Settings settings;
    settings.ratio = 0.8;
    settings.thresholdDb = -50.0;
    settings.deadBandDb = 1.0;
    settings.riseMs = 0.5;
    settings.overshootMs = 10.0;
    settings.recoveryMs = 30.0;
    settings.overdrivePercent = 30.0;
    const std::size_t frames = 24000;
    std::vector<float> leftFloats;
    std::vector<float> rightFloats;
    makeDrums(leftFloats, rightFloats, frames, 48000.0, 5);
    const std::vector<double> left(leftFloats.begin(), leftFloats.end());
    const std::vector<double> right(rightFloats.begin(), rightFloats.end());
    const auto render = [&](TransientEngine::VectorPath path, std::int32_t block) {
        TransientEngine engine;
        // The path must be accepted, or the comparison would silently render on another one.
        EXPECT_TRUE(engine.setVectorPath(path));
        configure(engine, 48000.0, settings);
        std::vector<double> outLeft(frames);
        std::vector<double> outRight(frames);
        for (std::size_t i = 0; i < frames; i += static_cast<std::size_t>(block)) {
            // The last block takes what is left: blocks of 7 end with 4 frames, blocks of 4099
            // with 3505.
            const auto count = static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(block), frames - i));
            if (c.channels == 2) {
                engine.processStereo(&left[i], &right[i], &outLeft[i], &outRight[i], count, true, false);
            } else {
                engine.processMono(&left[i], &outLeft[i], count, true, false);
            }
        }
        // Joins both channels for a single comparison, so a failing index of 24000 or more is
        // frame index - 24000 of the right channel. In mono that half stays zero on both sides.
        outLeft.insert(outLeft.end(), outRight.begin(), outRight.end());
        return outLeft;
    };
    // The reference is the two-lane path in blocks of 512. The rows for that same path therefore
    // test the block cutting alone, and the Avx2 rows test the wider loop as well.
    const std::vector<double> expected = render(TransientEngine::kBasePath, 512);
    const std::vector<double> actual = render(c.path, c.block);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i], expected[i]) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Splits, BlockSplitTest,
    ::testing::Values(SplitCase{"StereoAvx2Whole", 2, TransientEngine::VectorPath::Avx2, 512},
                      SplitCase{"StereoAvx2One", 2, TransientEngine::VectorPath::Avx2, 1},
                      SplitCase{"StereoAvx2Seven", 2, TransientEngine::VectorPath::Avx2, 7},
                      SplitCase{"StereoAvx2Hundred", 2, TransientEngine::VectorPath::Avx2, 100},
                      SplitCase{"StereoAvx2Long", 2, TransientEngine::VectorPath::Avx2, 4099},
                      SplitCase{"StereoSse2Seven", 2, TransientEngine::VectorPath::Sse2, 7},
                      SplitCase{"StereoSse2SixtyFour", 2, TransientEngine::VectorPath::Sse2, 64},
                      SplitCase{"MonoAvx2Whole", 1, TransientEngine::VectorPath::Avx2, 512},
                      SplitCase{"MonoAvx2Three", 1, TransientEngine::VectorPath::Avx2, 3},
                      SplitCase{"MonoSse2Hundred", 1, TransientEngine::VectorPath::Sse2, 100},
                      SplitCase{"StereoNeonSeven", 2, TransientEngine::VectorPath::Neon, 7},
                      SplitCase{"StereoNeonSixtyFour", 2, TransientEngine::VectorPath::Neon, 64},
                      SplitCase{"MonoNeonHundred", 1, TransientEngine::VectorPath::Neon, 100}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace dsp::test
