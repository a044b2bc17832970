#pragma once
// A point in window pixels.

#include <cstdint>

/// A position in pixels, x to the right and y down from the window's top-left corner.
struct CPoint {
    int32_t x = 0;
    int32_t y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(int32_t xPos, int32_t yPos) : x(xPos), y(yPos) {}

    CPoint& offset(int32_t dx, int32_t dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const CPoint& other) const { return !(*this == other); }
};
