#pragma once

#include "dsp/Coefficients.h"
#include "dsp/DitherNoise.h"
#include "dsp/EngineTargets.h"
#include "dsp/PeakHold.h"
#include "dsp/SampleProcessor.h"

#include <atomic>
#include <cstdint>

namespace dsp {

/// The transient shaper's signal processor. Per sample: DC removal, input meters, a
/// stereo-linked peak detector in a logarithmic domain with a peak hold, a fast and a slow
/// envelope follower whose difference (less a dead band, times the ratio) becomes a gain
/// change, applied after a look-ahead of 20, 40 or 80 samples; then the saturator, the
/// dither, the output meters and the parameter smoothers. All arithmetic is in double
/// precision.
///
/// Threads: setSampleRate and reset run on the main thread while no block is being
/// processed; the block operations on the audio thread; the parameter setters may run on
/// any thread at any time (their values are atomics, picked up at the next block); meter
/// reads run on any thread and clear what they return. No operation allocates, locks or
/// makes a system call.
class TransientEngine final : public SampleProcessor {
public:
    static constexpr double kDefaultSampleRate = 48000.0;
    /// Rates outside [kMinSampleRate, kMaxSampleRate] (and NaN) are taken as the default.
    static constexpr double kMinSampleRate = 1.0;
    static constexpr double kMaxSampleRate = 10000000.0;
    /// Mix amount per percent of Overdrive unless the effect configures another scale.
    static constexpr double kDefaultOverdriveScale = 0.01;
    /// Meters 0..3: input left (or mono), input right, output left (or mono), output right.
    static constexpr int kPeakMeterCount = 4;

    /// Instruction sets of the block loop's vector passes. All give the same results.
    enum class VectorPath {
        Sse2, ///< two doubles per register, on every supported x86 processor
        Avx2, ///< four doubles per register, on 64-bit x86 processors that have AVX2
        Neon, ///< two doubles per register, on every 64-bit ARM processor
    };
    /// The two-lane path, which every processor of the build's architecture runs.
#if defined(__aarch64__)
    static constexpr VectorPath kBasePath = VectorPath::Neon;
#else
    static constexpr VectorPath kBasePath = VectorPath::Sse2;
#endif

    /// Construction defaults, then setSampleRate(48000); the block loop takes the widest
    /// vector path the processor runs. [main thread]
    TransientEngine();
    ~TransientEngine() override;

    /// Sets the rate in Hz: DC and attack coefficients, look-ahead length (20 per rate
    /// factor), release ramp increment and smoothing coefficient; ends with reset(). The
    /// slow attack and release targets keep their values until their setters run again.
    /// A rate outside 1 Hz..10 MHz or NaN is taken as 48000 Hz. [main thread]
    void setSampleRate(double sampleRateHz);
    /// Clears the signal state: delay lines and index, DC estimates, followers, peak hold
    /// (to minus infinity, the level of silence), meters, gain-change record and the
    /// previous dither values. Targets, smoothed values, the release ramp and epsilon keep
    /// their values. [main thread]
    void reset();
    /// Puts the signal state where a fresh engine at this rate and these settings starts:
    /// reset(), the release ramp at 0, epsilon at its construction value, and the smoothed
    /// values at their targets from the next block on. Targets, rate and the dither setting
    /// keep their values. For a host's reset at a transport jump. [audio thread between
    /// blocks, or main thread while no block is being processed]
    void restart();

    /// In: modulation on and the saturator on; Out: the modulation depth glides to zero and
    /// the output stage becomes a hard clip. [any thread]
    void setIn(bool on);
    /// Output gain in dB (the effect's range is -24..+24). [any thread]
    void setGain(double decibels);
    /// Detector threshold in dB (-80..0); takes effect at the next block without glide.
    /// [any thread]
    void setThreshold(double decibels);
    /// Dead-band half-width in dB (0..6). [any thread]
    void setDeadBand(double decibels);
    /// Signed modulation depth (-1..1): positive emphasises attacks, negative softens them.
    /// [any thread]
    void setRatio(double ratio);
    /// Extra attack time of the slow follower in ms (0.1..200). [any thread]
    void setOvershoot(double milliseconds);
    /// Attack time of the fast follower in ms (0.1..30). [any thread]
    void setRiseTime(double milliseconds);
    /// Release time of both followers in ms (30..200). [any thread]
    void setRecovery(double milliseconds);
    /// Overdrive amount in percent (0..100): mix amount = percent * overdrive scale; any
    /// amount above 0 switches the saturator on, 0 switches it off. [any thread]
    void setOverdrive(double percent);
    /// Mix amount per percent of Overdrive (the effect passes 0.01). [main thread]
    void setOverdriveScale(double scale);
    /// Switches the 24-bit triangular dither on or off (off at construction). [any thread]
    void setDitherEnabled(bool enable);
    /// True when dither is on. [any thread]
    bool isDitherEnabled() const;
    /// Restarts the dither's noise sequence at `seed`. Each engine starts at a seed of its
    /// own (DitherNoise::nextInstanceSeed), so that instances side by side dither
    /// independently; tests set one to compare runs. [main thread, while no block is
    /// being processed]
    void setDitherSeed(std::uint32_t seed);

    /// Returns peak meter `index` (0..3; linear, positive excursions only) and clears it;
    /// any other index returns 0.0. [any thread]
    double readPeak(int index);
    /// Returns the gain change of the largest magnitude since the last read, with its sign,
    /// in level units (positive = boost), and clears it. [any thread]
    double readGainChange();
    /// Look-ahead in samples at the current rate: 20 * rate factor. [any thread]
    int getLatency() const;
    /// Current rate in Hz. [any thread]
    double getSampleRate() const;
    /// Targets and immediate coefficients as the setters left them. [any thread]
    EngineTargets getTargets() const;

    /// True when this build has `path` and the processor runs it. [main thread]
    static bool isVectorPathAvailable(VectorPath path);
    /// Makes the block loop use `path`, for tests and benchmarks that compare the paths;
    /// returns false and keeps the current path when `path` is not available. [main thread,
    /// while no block is being processed]
    bool setVectorPath(VectorPath path);
    /// The vector path the block loop uses. [main thread, or the audio thread]
    VectorPath getVectorPath() const;
    /// "SSE2", "AVX2" or "NEON": a label for reports. [any thread]
    static const char* nameOf(VectorPath path);

    /// One detector step for the linked peak `peak` (already scaled by 1/16): peak hold,
    /// followers and gain change, without advancing the smoothers. Returns the linear gain
    /// 2^((G - 0.125) * 32), capped at 1.0. [audio thread]
    double computeGain(double peak);
    /// The output stage's saturator for a gained sample, with the current saturator flag
    /// and smoothed overdrive amount. [audio thread]
    double saturate(double gained) const;

    void processMonoSample(double input) override;
    void processStereoSample(double left, double right) override;
    void processMono(const double* in, double* out, std::int32_t frames, bool replacing,
                     bool passThrough) override;
    void processMono(const float* in, float* out, std::int32_t frames, bool replacing,
                     bool passThrough) override;
    void processStereo(const double* inLeft, const double* inRight, double* outLeft, double* outRight,
                       std::int32_t frames, bool replacing, bool passThrough) override;
    void processStereo(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                       std::int32_t frames, bool replacing, bool passThrough) override;

private:
    struct BlockSettings;
    struct BlockMeters;
    struct Glide;
    struct FrontEndState;
    struct DetectorState;

    /// Frames per pass of the block loop: the passes keep their working arrays on the stack.
    static constexpr int kChunkLength = 64;

    /// Per-channel signal state (left or mono first).
    struct ChannelState {
        double dc = 0.0;
        /// The look-ahead line, oldest first: the last delayLength detector-scaled samples.
        double line[kMaxDelayLength] = {};
        std::int32_t previousRandom = 0;
    };

    template <int Channels, typename Sample, typename Pack>
    struct PendingChunk;

    /// True when this build has the AVX2 path and the processor has AVX2. [main thread]
    static bool processorRunsAvx2();

    BlockSettings loadSettings() const;
    /// Decay table for the current smoothing coefficient; smoothed values start at their
    /// targets before the first block.
    void prepareBlock(const BlockSettings& settings);
    void publishMeters(const BlockMeters& block);
    /// Moves the smoothed values `count` samples on.
    void advanceSmoothers(const BlockSettings& settings, int count);
    /// The block loop behind every process call and per-sample operation, on the chosen
    /// vector path.
    template <int Channels, typename Sample>
    void processOnPath(const Sample* const* in, Sample* const* out, std::int32_t frames, bool replacing,
                       bool passThrough);
    /// The block loop with AVX2 vector passes, compiled in a source of its own; only called
    /// when processorRunsAvx2().
    template <int Channels, typename Sample>
    void processBlockAvx2(const Sample* const* in, Sample* const* out, std::int32_t frames, bool replacing,
                          bool passThrough);
    /// The block loop, its vector passes on packs of type Pack (a VectorPack).
    template <int Channels, typename Sample, typename Pack>
    void processBlock(const Sample* const* in, Sample* const* out, std::int32_t frames, bool replacing,
                      bool passThrough);
    /// Sets a chunk's frames, its smoothed values and its dither, and moves the smoothers on.
    /// `before` is the chunk before it in the block (nullptr for the first).
    template <int Channels, typename Sample, typename Pack>
    void startChunk(const BlockSettings& settings, PendingChunk<Channels, Sample, Pack>& chunk,
                    const PendingChunk<Channels, Sample, Pack>* before, const Sample* const* in, Sample* const* out,
                    std::int32_t start, int count, bool replacing);
    /// The front end's work that is no recurrence, across frames in packs: the input guard
    /// of every sample of the chunk and the DC estimator's input for it.
    template <int Channels, typename Sample, typename Pack>
    void guardFrontEnd(FrontEndState& state, PendingChunk<Channels, Sample, Pack>& chunk);
    /// The DC estimator's step for frame i of a chunk after guardFrontEnd, keeping the
    /// estimate from before the step.
    template <int Channels, typename Sample, typename Pack>
    static void stepDc(FrontEndState& state, PendingChunk<Channels, Sample, Pack>& chunk, int i);
    /// After every stepDc of a chunk: the DC-free, detector-scaled signal, across frames.
    template <int Channels, typename Sample, typename Pack>
    void removeChunkDc(PendingChunk<Channels, Sample, Pack>& chunk);
    /// The whole front end of a chunk on its own (when no detector loop runs beside it).
    template <int Channels, typename Sample, typename Pack>
    void runFrontEnd(FrontEndState& state, PendingChunk<Channels, Sample, Pack>& chunk);
    /// After the front end: the input meters, the levels and their window maxima.
    template <int Channels, typename Sample, typename Pack>
    void finishFrontEnd(PendingChunk<Channels, Sample, Pack>& chunk, BlockMeters& meters);
    /// The detector over a chunk's window maxima; chunk.change[i] receives fast - slow before
    /// sample i. Calls alongside(i) after each step and beside(i) after every Pack::kLanes.
    template <int Channels, typename Sample, typename Pack, typename Alongside, typename Beside>
    void runDetector(DetectorState& state, PendingChunk<Channels, Sample, Pack>& chunk, double thresholdOffset,
                     double fastAttackNow, Alongside&& alongside, Beside&& beside);
    /// Runs the rest of a chunk's output stage from sample `from`, and its meters.
    template <int Channels, typename Sample, typename Pack>
    void finishOutput(PendingChunk<Channels, Sample, Pack>& chunk, int from, BlockMeters& meters);

    // Shared with the setters and meter readers.
    std::atomic<double> sampleRate{kDefaultSampleRate};
    std::atomic<double> meters[kPeakMeterCount];
    std::atomic<double> gainChangeMeter{0.0}; // signed; its magnitude is the record to beat
    std::atomic<double> thresholdOffset;
    std::atomic<double> fastAttack;
    std::atomic<double> slowAttackTarget;
    std::atomic<double> overshoot;
    std::atomic<double> deadBandTarget;
    std::atomic<double> recoveryTarget;
    std::atomic<double> ratioTarget;
    std::atomic<double> riseSeconds;
    std::atomic<double> inFactor;
    std::atomic<double> gainTarget;
    std::atomic<double> overdriveTarget;
    std::atomic<double> overdriveScale{kDefaultOverdriveScale};
    std::atomic<bool> saturatorActive;
    std::atomic<bool> ditherOff;

    // Audio-thread state (also written by setSampleRate and reset between blocks).
    ChannelState channels[2];
    std::int32_t delayLength = kBaseDelayLength;
    PeakHold peakHold;
    DitherNoise noise;
    double ditherScale = 0.0;
    double dcCoefficient = 0.0;
    double rampIncrement = 0.0;
    double fastEnvelope = 0.0;
    double slowEnvelope = 0.0;
    double recoveryRamp = 0.0;
    double lastGainChange = 0.0;
    double slowAttack = 0.0;
    double deadBand = 0.0;
    double recovery = 0.0;
    double ratio = 0.0;
    double gain = 1.0;
    double overdrive = 0.0;
    bool primed = false; // smoothed values start at their targets on the first sample
    /// decay[i] = (1 - smoothing coefficient)^i: what is left of a smoother's distance to
    /// its target after i samples.
    double decay[kChunkLength + 1] = {};
    double decayCoefficient = -1.0; // the coefficient `decay` was computed for
    VectorPath vectorPath = kBasePath;
};

} // namespace dsp
