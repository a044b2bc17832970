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
    template <typename Pack>
    EDGEFORM_INLINE void process(const double* levels, double* held, int count)
    {
        double buffer[kHistoryLength + kPieceLength];
        for (int start = 0; start < count; start += kPieceLength) {
            const int n = count - start < kPieceLength ? count - start : kPieceLength;
            for (int i = 0; i < n; ++i) {
                buffer[kHistoryLength + i] = levels[start + i];
            }
            takeWindowMaxima<Pack>(buffer, n);
            for (int i = 0; i < n; ++i) {
                held[start + i] = state;
                state = follow(state, buffer[i]);
            }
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

    /// The first half of the hold, which does not depend on the held value. On entry
    /// buffer[kHistoryLength + i] holds level i of `count` (at most 64); on return buffer[i]
    /// holds the largest of level i and the five levels before it, and the history has
    /// moved on. The maxima are taken Pack::kLanes levels at a time (a VectorPack; any
    /// width gives the same results). [audio thread]
    template <typename Pack>
    EDGEFORM_INLINE void takeWindowMaxima(double* buffer, int count)
    {
        for (int j = 0; j < kHistoryLength; ++j) {
            buffer[j] = history[j];
        }
        for (int j = 0; j < kHistoryLength; ++j) {
            history[j] = buffer[count + j];
        }
        // Each maximum replaces the oldest level of its window, which no later window reads.
        forEachLane<Pack>(0, count, [&](int i, auto kind) EDGEFORM_INLINE_LAMBDA {
            using V = decltype(kind);
            V m = loadAs<V>(buffer + i + kHistoryLength);
            for (int j = kHistoryLength - 1; j >= 0; --j) {
                m = maxOf(m, loadAs<V>(buffer + i + j));
            }
            storeTo(m, buffer + i);
        });
    }

    /// The serial half: the held value after `held`, given the window maximum of the
    /// sample. Callers carry the held value in a local across a loop of these.
    static EDGEFORM_INLINE double follow(double held, double windowMax)
    {
        // The selects are minOf and maxOf written out: in a loop of these the compiler makes
        // each a single min or max instruction, where the intrinsics would add a register
        // move to the recurrence per select.
        const double ceiling = windowMax + kPeakHysteresis;
        const double limited = held < ceiling ? held : ceiling;
        return windowMax > limited ? windowMax : limited;
    }
    /// follow() on every lane of a pack.
    template <typename R, int K>
    static EDGEFORM_INLINE VectorPack<R, K> follow(VectorPack<R, K> held, VectorPack<R, K> windowMax)
    {
        return maxOf(windowMax, minOf(held, windowMax + VectorPack<R, K>::splat(kPeakHysteresis)));
    }

    /// The held value: the hold's output for the next level. [audio thread]
    double heldLevel() const { return state; }
    /// Sets the held value that a loop of follow() steps ended on. [audio thread]
    void setHeldLevel(double level) { state = level; }

private:
    static constexpr int kPieceLength = 64;

    double history[kHistoryLength] = {}; // oldest first
    double state = 0.0;
};

} // namespace dsp
