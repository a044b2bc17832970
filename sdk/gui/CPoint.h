#pragma once
// A point in window units (the layout's coordinates, whatever the window's zoom).

#include <cstdint>

/// A position in window units, x to the right and y down from the window's top-left
/// corner. A pointer position on a zoomed window also keeps the part of a unit it lies
/// past x and y (0 to 1, exclusive), so a drag can follow the pointer finer than a unit;
/// positions made from whole units have none, and comparisons look at x and y alone.
struct CPoint {
    int32_t x = 0;
    int32_t y = 0;
    double fractionX = 0.0;
    double fractionY = 0.0;

    constexpr CPoint() = default;
    constexpr CPoint(int32_t xPos, int32_t yPos) : x(xPos), y(yPos) {}

    /// The position with its fractions, in units.
    double exactX() const { return x + fractionX; }
    double exactY() const { return y + fractionY; }

    CPoint& offset(int32_t dx, int32_t dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const CPoint& other) const { return !(*this == other); }
};
