#pragma once

#include <atomic>
#include <cstdint>

namespace dsp {

/// Base of the engine's signal processors: owns the block loops and declares the
/// per-sample operations they are built on.
///
/// Contract of the block loops: frames <= 0 processes nothing; an output buffer may be the
/// same buffer as its input (in-place); replacing = true writes the results over the
/// outputs, false adds them to what the outputs hold; passThrough = true copies the inputs
/// instead of processing them. Results are computed in double precision and rounded only
/// when written to a float buffer. Block loops and per-sample operations run on the audio
/// thread; one block at a time.
class SampleProcessor {
public:
    /// Anti-denormal offset at construction; its sign flips after every processed sample.
    static constexpr double kInitialEpsilon = 7e-15;
    /// Smoothing length in samples at the 48 kHz family.
    static constexpr double kSmoothingLength = 256.0;

    SampleProcessor();
    virtual ~SampleProcessor();
    SampleProcessor(const SampleProcessor&) = delete;
    SampleProcessor& operator=(const SampleProcessor&) = delete;

    /// Processes one mono sample into the left result. [audio thread]
    virtual void processMonoSample(double input) = 0;
    /// Processes one stereo sample into the left and right results. [audio thread]
    virtual void processStereoSample(double left, double right) = 0;
    /// Copies a stereo sample to the results unprocessed. [audio thread]
    virtual void passThroughStereoSample(double left, double right);
    /// Copies a mono sample to the left result unprocessed. [audio thread]
    virtual void passThroughMonoSample(double input);

    /// Mono block over 64-bit buffers (see the class contract). [audio thread]
    virtual void processMono(const double* in, double* out, std::int32_t frames, bool replacing,
                             bool passThrough);
    /// Mono block over 32-bit buffers (see the class contract). [audio thread]
    virtual void processMono(const float* in, float* out, std::int32_t frames, bool replacing,
                             bool passThrough);
    /// Stereo block over 64-bit buffers (see the class contract). [audio thread]
    virtual void processStereo(const double* inLeft, const double* inRight, double* outLeft,
                               double* outRight, std::int32_t frames, bool replacing, bool passThrough);
    /// Stereo block over 32-bit buffers (see the class contract). [audio thread]
    virtual void processStereo(const float* inLeft, const float* inRight, float* outLeft,
                               float* outRight, std::int32_t frames, bool replacing, bool passThrough);

    /// Hook run by the base block loops after each processed mono sample; does nothing.
    /// [audio thread]
    virtual void afterMonoSample();
    /// Hook run by the base block loops after each processed stereo sample; does nothing.
    /// [audio thread]
    virtual void afterStereoSample();

    /// Left (or mono) result of the latest per-sample call. [audio thread]
    double getResultLeft() const { return resultLeft; }
    /// Right result of the latest per-sample call. [audio thread]
    double getResultRight() const { return resultRight; }
    /// Current anti-denormal offset, +-7e-15. [audio thread]
    double getEpsilon() const { return epsilon; }
    /// Per-sample smoothing factor of the parameter smoothers. [any thread]
    double getSmoothingCoefficient() const { return smoothingCoefficient.load(std::memory_order_relaxed); }

protected:
    double resultLeft = 0.0;
    double resultRight = 0.0;
    /// Written when the sample rate changes, read by the audio thread once per block.
    std::atomic<double> smoothingCoefficient{1.0 / kSmoothingLength};
    double smoothingLength = kSmoothingLength;
    double epsilon = kInitialEpsilon;

private:
    template <typename Sample>
    void runMono(const Sample* in, Sample* out, std::int32_t frames, bool replacing, bool passThrough);
    template <typename Sample>
    void runStereo(const Sample* inLeft, const Sample* inRight, Sample* outLeft, Sample* outRight,
                   std::int32_t frames, bool replacing, bool passThrough);
};

} // namespace dsp
