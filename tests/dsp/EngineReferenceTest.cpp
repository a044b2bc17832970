/*
 * Feeds the same twelve seconds of signal to TransientEngine and ReferenceEngine and fails as soon
 * as their outputs or meters part by more than the tolerance. Both engines carry state from block
 * to block, so each setter, process call and reset has to reach both at the same point. One
 * generator, seeded by the case, draws settings, block lengths, mixing mode and resets; adding or
 * moving a draw therefore changes the rest of the run.
 */
#include "ReferenceEngine.h"
#include "TestSignals.h"

#include "dsp/TransientEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace dsp::test {
namespace {

// An absolute difference in sample value, about -120 dB against a full scale of 1.0.
constexpr double kTolerance = 1e-6;

/// Applies the same random parameter set to both engines, within the effect's ranges.
template <typename Rng>
void applyRandomParameters(Rng& rng, TransientEngine& engine, ReferenceEngine& reference)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Spreads the draws evenly over the ratio hi / lo, so short times come up as often as long
    // ones. A draw of 0.5 gives the geometric mean: for 30 to 200 that is about 77.5. Both limits
    // must be above zero.
    const auto logRange = [&](double lo, double hi) { return lo * std::pow(hi / lo, unit(rng)); };
    const bool in = unit(rng) > 0.15;
    const double gainDb = -24.0 + 48.0 * unit(rng);
    const double threshold = -80.0 + 80.0 * unit(rng);
    // Half of the sets get a dead band of exactly 0, a value a continuous draw would hardly ever
    // hit; overdrive below gets the same treatment in 40 % of the sets. The second draw is made
    // only in the other branch, so the number of draws per set varies.
    const double deadBand = unit(rng) < 0.5 ? 0.0 : 6.0 * unit(rng);
    const double ratio = -1.0 + 2.0 * unit(rng);
    const double overshoot = logRange(0.1, 200.0);
    const double rise = logRange(0.1, 30.0);
    const double recovery = logRange(30.0, 200.0);
    const double drive = unit(rng) < 0.4 ? 0.0 : 100.0 * unit(rng);
    const bool dither = unit(rng) < 0.3;
    // The values were drawn once into locals, so both engines receive identical doubles.
    engine.setIn(in);
    reference.setIn(in);
    engine.setGain(gainDb);
    reference.setGain(gainDb);
    engine.setThreshold(threshold);
    reference.setThreshold(threshold);
    engine.setDeadBand(deadBand);
    reference.setDeadBand(deadBand);
    engine.setRatio(ratio);
    reference.setRatio(ratio);
    engine.setOvershoot(overshoot);
    reference.setOvershoot(overshoot);
    engine.setRiseTime(rise);
    reference.setRiseTime(rise);
    engine.setRecovery(recovery);
    reference.setRecovery(recovery);
    engine.setOverdrive(drive);
    reference.setOverdrive(drive);
    engine.setDitherEnabled(dither);
    reference.setDitherEnabled(dither);
}

struct ReferenceCase {
    double sampleRate;
    bool stereo;
    std::uint32_t seed;
    TransientEngine::VectorPath path;
};

class EngineMatchesReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(EngineMatchesReference, OutputsAndMetersAgreeOverLongSignals)
{
    const ReferenceCase& param = GetParam();
    // Skipped rather than failed: the suite lists paths of different processor families, and no
    // machine runs them all.
    if (!TransientEngine::isVectorPathAvailable(param.path)) {
        GTEST_SKIP() << TransientEngine::nameOf(param.path) << " does not run here";
    }
    const double fs = param.sampleRate;
    const std::size_t frames = static_cast<std::size_t>(fs * 12.0);
    std::vector<float> left;
    std::vector<float> right;
    makeDrums(left, right, frames, fs, param.seed);
    // A noise passage and a sine passage, and a stretch of hard silence in the middle.
    const std::vector<float> noise = makeNoise(frames / 6, 0.3, param.seed + 1);
    const std::vector<float> sine = makeSine(frames / 6, 997.0, fs, 0.5);
    // At 48 kHz there are 576000 frames: noise fills the left channel from 96000, the sine fills
    // the right from 192000, and both are silent from 288000 up to 336000. Each passage must end
    // inside the buffers, as std::copy does not extend them.
    std::copy(noise.begin(), noise.end(), left.begin() + static_cast<std::ptrdiff_t>(frames / 6));
    std::copy(sine.begin(), sine.end(), right.begin() + static_cast<std::ptrdiff_t>(frames / 3));
    std::fill(left.begin() + static_cast<std::ptrdiff_t>(frames / 2),
              left.begin() + static_cast<std::ptrdiff_t>(frames / 2 + frames / 12), 0.0f);
    std::fill(right.begin() + static_cast<std::ptrdiff_t>(frames / 2),
              right.begin() + static_cast<std::ptrdiff_t>(frames / 2 + frames / 12), 0.0f);

    // Spikes far beyond full scale, as a broken upstream plug-in may send.
    left[frames / 4] = 1e30f;
    right[frames * 2 / 3] = -std::numeric_limits<float>::max();
    left[frames * 3 / 4] = 2500.0f;

    TransientEngine engine;
    ASSERT_TRUE(engine.setVectorPath(param.path));
    // With unequal seeds the dither noise itself would differ and hide whether the engines agree.
    engine.setDitherSeed(param.seed);
    ReferenceEngine reference;
    reference.setDitherSeed(param.seed);
    engine.setSampleRate(fs);
    reference.setSampleRate(fs);
    std::mt19937 rng(param.seed);
    applyRandomParameters(rng, engine, reference);

    std::uniform_int_distribution<int> blockLength(1, 700);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // The outputs start away from zero so that an adding block has something to add to, and a
    // sample one engine fails to write shows up. The reference buffers are copies, so both start
    // alike.
    std::vector<float> engineLeft(frames, 0.25f);
    std::vector<float> engineRight(frames, -0.25f);
    std::vector<float> referenceLeft = engineLeft;
    std::vector<float> referenceRight = engineRight;
    double worst = 0.0;
    std::size_t position = 0;
    while (position < frames) {
        // Cuts the last block to the frames that remain. The count is at least 1, so the loop
        // always advances.
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(blockLength(rng)), frames - position);
        const bool replacing = unit(rng) < 0.8;
        const auto n = static_cast<std::int32_t>(count);
        if (param.stereo) {
            engine.processStereo(&left[position], &right[position], &engineLeft[position], &engineRight[position],
                                 n, replacing, false);
            reference.processStereo(&left[position], &right[position], &referenceLeft[position],
                                    &referenceRight[position], n, replacing);
        } else {
            engine.processMono(&left[position], &engineLeft[position], n, replacing, false);
            reference.processMono(&left[position], &referenceLeft[position], n, replacing);
        }
        // In mono the right buffers are never written and stay equal, so they add nothing to the
        // worst difference.
        for (std::size_t i = position; i < position + count; ++i) {
            worst = std::max(worst, static_cast<double>(std::fabs(engineLeft[i] - referenceLeft[i])));
            worst = std::max(worst, static_cast<double>(std::fabs(engineRight[i] - referenceRight[i])));
        }
        // Stops at the first block that diverges, since later differences would only follow from
        // it. The frame named is the end of that block, up to 700 frames past the sample at fault.
        ASSERT_LE(worst, kTolerance) << "diverged by frame " << position + count;
        position += count;
        // About every tenth block. Both engines are read at the same moment, so the meters cover
        // the same stretch of signal.
        if (unit(rng) < 0.1) {
            for (int m = 0; m < 4; ++m) {
                ASSERT_NEAR(engine.readPeak(m), reference.readPeak(m), kTolerance) << "meter " << m;
            }
            ASSERT_NEAR(engine.readGainChange(), reference.readGainChange(), kTolerance);
        }
        if (unit(rng) < 0.02) {
            // New settings arrive in mid-signal without a reset, so the engines must also agree on
            // how running state meets changed parameters.
            applyRandomParameters(rng, engine, reference);
        }
        // Rare on purpose: at 48 kHz a run has some 1640 blocks, which makes about three resets
        // and leaves long stretches for small errors to build up.
        if (unit(rng) < 0.002) {
            engine.reset();
            reference.reset();
        }
    }
    // Reached only when each check passed; the test report then shows how much of the tolerance
    // was used.
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", worst);
    RecordProperty("worst_difference", text);
}

std::vector<ReferenceCase> referenceCases()
{
    std::vector<ReferenceCase> cases;
    // Every vector path of the block loop against the same signals and settings.
    for (TransientEngine::VectorPath path : {TransientEngine::VectorPath::Sse2, TransientEngine::VectorPath::Avx2,
                                              TransientEngine::VectorPath::Neon}) {
        // Starts again for each path, so all paths get the same signals and draws: seeds 11 to 24
        // over seven rates, stereo then mono.
        std::uint32_t seed = 11;
        for (double fs : {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 250000.0}) {
            cases.push_back({fs, true, seed++, path});
            cases.push_back({fs, false, seed++, path});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllRates, EngineMatchesReference, ::testing::ValuesIn(referenceCases()),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) {
                             // The cast to int keeps the decimal point of a double out of the
                             // name, as GoogleTest accepts only letters, digits and underscores.
                             // Rate, channels and path together keep each name unique.
                             return std::to_string(static_cast<int>(info.param.sampleRate))
                                    + (info.param.stereo ? "Stereo" : "Mono")
                                    + TransientEngine::nameOf(info.param.path);
                         });

} // namespace
} // namespace dsp::test
