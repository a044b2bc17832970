/*
 * Drives blocks of mono or stereo audio through virtual per-sample operations. The float and
 * double entry points forward to shared templates, which widen each input to double, call either
 * the processing or the pass-through operation, and write out what it left in resultLeft and
 * resultRight. Those two members are the only path from a per-sample call to the output, so every
 * override has to set them.
 */
#include "dsp/SampleProcessor.h"

namespace dsp {

namespace {

template <typename Sample>
void writeResult(Sample* out, std::int32_t index, double result, bool replacing)
{
    // The sum is formed in double, so a float buffer is rounded once: 0.25 held plus a result of
    // 0.5 stores 0.75.
    out[index] = replacing ? static_cast<Sample>(result)
                           : static_cast<Sample>(result + static_cast<double>(out[index]));
}

} // namespace

SampleProcessor::SampleProcessor() = default;

SampleProcessor::~SampleProcessor() = default;

void SampleProcessor::passThroughStereoSample(double left, double right)
{
    resultLeft = left;
    resultRight = right;
}

// resultRight keeps its earlier value, which is harmless here because the mono loop writes only
// resultLeft.
void SampleProcessor::passThroughMonoSample(double input) { resultLeft = input; }

void SampleProcessor::afterMonoSample() {}

void SampleProcessor::afterStereoSample() {}

template <typename Sample>
void SampleProcessor::runMono(const Sample* in, Sample* out, std::int32_t frames, bool replacing,
                              bool passThrough)
{
    for (std::int32_t i = 0; i < frames; ++i) {
        const double input = static_cast<double>(in[i]);
        if (passThrough) {
            passThroughMonoSample(input);
        } else {
            processMonoSample(input);
            // The flip precedes the hook, so afterMonoSample sees the next sample's sign: after a
            // first sample run at +7e-15 it reads -7e-15. Passed-through samples leave the sign
            // alone.
            epsilon = -epsilon;
            afterMonoSample();
        }
        writeResult(out, i, resultLeft, replacing);
    }
}

template <typename Sample>
void SampleProcessor::runStereo(const Sample* inLeft, const Sample* inRight, Sample* outLeft,
                                Sample* outRight, std::int32_t frames, bool replacing, bool passThrough)
{
    for (std::int32_t i = 0; i < frames; ++i) {
        // Both inputs are read before either output is written, so an output may share a buffer
        // with the opposite channel's input.
        const double right = static_cast<double>(inRight[i]);
        const double left = static_cast<double>(inLeft[i]);
        if (passThrough) {
            passThroughStereoSample(left, right);
        } else {
            processStereoSample(left, right);
            epsilon = -epsilon;
            afterStereoSample();
        }
        // Writing comes after the hook, so an override that changes the results there alters the
        // output.
        writeResult(outLeft, i, resultLeft, replacing);
        writeResult(outRight, i, resultRight, replacing);
    }
}

// Member templates cannot be virtual, hence one plain overload per sample type.
void SampleProcessor::processMono(const double* in, double* out, std::int32_t frames, bool replacing,
                                  bool passThrough)
{
    runMono(in, out, frames, replacing, passThrough);
}

void SampleProcessor::processMono(const float* in, float* out, std::int32_t frames, bool replacing,
                                  bool passThrough)
{
    runMono(in, out, frames, replacing, passThrough);
}

void SampleProcessor::processStereo(const double* inLeft, const double* inRight, double* outLeft,
                                    double* outRight, std::int32_t frames, bool replacing,
                                    bool passThrough)
{
    runStereo(inLeft, inRight, outLeft, outRight, frames, replacing, passThrough);
}

void SampleProcessor::processStereo(const float* inLeft, const float* inRight, float* outLeft,
                                    float* outRight, std::int32_t frames, bool replacing,
                                    bool passThrough)
{
    runStereo(inLeft, inRight, outLeft, outRight, frames, replacing, passThrough);
}

} // namespace dsp
