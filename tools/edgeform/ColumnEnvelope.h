#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace edgeform_tool {

/// The smallest and largest value of a signal per column of a plot: the timeline of
/// `totalFrames` frames is cut into `columns` equal spans. Not thread-safe.
class ColumnEnvelope {
public:
    /// totalFrames >= 0, columns >= 1.
    ColumnEnvelope(int64_t totalFrames, int columns);

    /// Takes `value` at frame `frame`; frames outside 0..totalFrames-1 are ignored.
    void add(int64_t frame, double value);

    int columnCount() const { return static_cast<int>(minimum.size()); }
    /// True when column `column` received a value.
    bool hasValue(int column) const { return filled[static_cast<std::size_t>(column)] != 0; }
    double minimumAt(int column) const { return minimum[static_cast<std::size_t>(column)]; }
    double maximumAt(int column) const { return maximum[static_cast<std::size_t>(column)]; }
    /// Smallest and largest value over all columns; 0 when nothing was added.
    double overallMinimum() const;
    double overallMaximum() const;

private:
    int64_t totalFrames;
    std::vector<double> minimum;
    std::vector<double> maximum;
    std::vector<char> filled;
};

} // namespace edgeform_tool
