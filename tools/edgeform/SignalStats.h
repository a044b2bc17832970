#pragma once

#include <cstdint>

namespace edgeform_tool {

/// Peak and RMS level of a signal, accumulated sample by sample over every channel.
/// Levels are relative to full scale (1.0): a full-scale sine reads 0 dBFS peak and
/// -3.01 dBFS RMS. Not thread-safe.
class SignalStats {
public:
    /// Takes one sample of any channel.
    void add(float sample)
    {
        const double x = sample;
        const double magnitude = x < 0.0 ? -x : x;
        if (magnitude > peak)
            peak = magnitude;
        sumOfSquares += x * x;
        ++count;
    }

    /// Largest magnitude seen, dBFS; minus infinity when all samples were 0 or none came.
    double peakDecibels() const;
    /// Root mean square of all samples, dBFS; minus infinity when silent or empty.
    double rmsDecibels() const;
    int64_t sampleCount() const { return count; }

private:
    double peak = 0.0;
    double sumOfSquares = 0.0;
    int64_t count = 0;
};

} // namespace edgeform_tool
