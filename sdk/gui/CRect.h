#pragma once
// A rectangle in window pixels.

#include <algorithm>
#include <cstdint>

#include "sdk/gui/CPoint.h"

/// A rectangle given as left, top, right, bottom; left and top are inside it, right and
/// bottom just outside, so width = right - left.
struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }

    CRect& offset(int32_t dx, int32_t dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    /// Moves the rectangle so that its top-left corner is at (x, y), keeping its size.
    CRect& moveTo(int32_t x, int32_t y) { return offset(x - left, y - top); }
    CRect& setWidth(int32_t w)
    {
        right = left + w;
        return *this;
    }
    CRect& setHeight(int32_t h)
    {
        bottom = top + h;
        return *this;
    }
    bool pointInside(const CPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool intersects(const CRect& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    /// This rectangle cut to `other` (empty when they do not meet).
    CRect intersection(const CRect& other) const
    {
        CRect result(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                     std::min(bottom, other.bottom));
        if (result.isEmpty()) {
            return CRect();
        }
        return result;
    }
    /// The smallest rectangle holding both; an empty rectangle adds nothing.
    CRect unite(const CRect& other) const
    {
        if (isEmpty()) {
            return other;
        }
        if (other.isEmpty()) {
            return *this;
        }
        return CRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                     std::max(bottom, other.bottom));
    }
    bool operator==(const CRect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
    bool operator!=(const CRect& other) const { return !(*this == other); }
};
