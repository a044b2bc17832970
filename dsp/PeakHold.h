#pragma once

#include "dsp/DetectorMath.h"

namespace dsp {

/// Peak hold of the detector level: the largest level of a six-sample window, followed
/// upwards at once and downwards only when the window maximum falls more than 1 dB
/// (kPeakHysteresis) below the held value, and then only to 1 dB above it. The output is
/// the held value of the previous sample (one sample of delay). Audio-thread state.
class PeakHold {
public:
    static constexpr int kHistoryLength = 5;

    /// Fills the history and the held value with `level` (minus infinity after a reset:
    /// the level of a silent sample). [main thread, or the audio thread between blocks]
    void reset(double level)
    {
        for (double& entry : history) {
            entry = level;
        }
        state = level;
    }

    /// Runs `count` levels through the hold; held[i] receives the output for levels[i].
    /// `held` may be `levels`. [audio thread]
    void process(const double* levels, double* held, int count)
    {
        double h0 = history[0];
        double h1 = history[1];
        double h2 = history[2];
        double h3 = history[3];
        double h4 = history[4];
        double current = state;
        for (int i = 0; i < count; ++i) {
            const double level = levels[i];
            double windowMax = level > h0 ? level : h0;
            windowMax = windowMax > h1 ? windowMax : h1;
            windowMax = windowMax > h2 ? windowMax : h2;
            windowMax = windowMax > h3 ? windowMax : h3;
            windowMax = windowMax > h4 ? windowMax : h4;
            h4 = h3;
            h3 = h2;
            h2 = h1;
            h1 = h0;
            h0 = level;
            held[i] = current;
            const double ceiling = windowMax + kPeakHysteresis;
            const double lowered = current < ceiling ? current : ceiling;
            current = windowMax > lowered ? windowMax : lowered;
        }
        history[0] = h0;
        history[1] = h1;
        history[2] = h2;
        history[3] = h3;
        history[4] = h4;
        state = current;
    }

    /// One level through the hold; returns the held value from before this call.
    /// [audio thread]
    double process(double level)
    {
        double held = 0.0;
        process(&level, &held, 1);
        return held;
    }

private:
    double history[kHistoryLength] = {}; // most recent first
    double state = 0.0;
};

} // namespace dsp
