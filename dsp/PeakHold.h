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
    /// `held` may be `levels`. The window maxima are taken Pack::kLanes levels at a time
    /// (a VectorPack; any width gives the same results). [audio thread]
    template <typename Pack>
    EDGEFORM_INLINE void process(const double* levels, double* held, int count)
    {
        for (int start = 0; start < count; start += kPieceLength) {
            const int n = count - start < kPieceLength ? count - start : kPieceLength;
            processPiece<Pack>(levels + start, held + start, n);
        }
    }

    /// One level through the hold; returns the held value from before this call.
    /// [audio thread]
    double process(double level)
    {
        double held = 0.0;
        process<DoublePack<2>>(&level, &held, 1);
        return held;
    }

private:
    static constexpr int kPieceLength = 64;

    template <typename Pack>
    EDGEFORM_INLINE void processPiece(const double* levels, double* held, int count)
    {
        // The window maxima do not depend on the held value, so they are taken in a pass of
        // their own (which vectorises); only the two-operation clamp below is serial.
        double window[kHistoryLength + kPieceLength];
        double windowMax[kPieceLength];
        for (int j = 0; j < kHistoryLength; ++j) {
            window[j] = history[j];
        }
        for (int i = 0; i < count; ++i) {
            window[kHistoryLength + i] = levels[i];
        }
        forEachLane<Pack>(0, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
            using V = decltype(kind);
            V m = loadAs<V>(window + i + kHistoryLength);
            for (int j = kHistoryLength - 1; j >= 0; --j) {
                m = maxOf(m, loadAs<V>(window + i + j));
            }
            storeTo(m, windowMax + i);
        });
        for (int j = 0; j < kHistoryLength; ++j) {
            history[j] = window[count + j];
        }
        // The selects are minOf and maxOf written out: in this loop the compiler makes each
        // a single min or max instruction, where the intrinsics would add a register move
        // to the recurrence per select.
        double current = state;
        for (int i = 0; i < count; ++i) {
            held[i] = current;
            const double ceiling = windowMax[i] + kPeakHysteresis;
            const double limited = current < ceiling ? current : ceiling;
            current = windowMax[i] > limited ? windowMax[i] : limited;
        }
        state = current;
    }

    double history[kHistoryLength] = {}; // oldest first
    double state = 0.0;
};

} // namespace dsp
