#pragma once
// Keeps the panel's printing out of the controls' places: every label and tick the
// background gets is checked against the rectangles the window draws into and against
// the labels already placed, and a clash stops the generator with a message.

#include "resources/SkinDrawing.h"
#include "resources/SkinLayout.h"

#include <string>
#include <vector>

namespace skin {

/// Places the window draws over or that must stay plain, and the ink already placed.
class LayoutGuard {
public:
    /// Marks `area` as the window's: no printing may touch it.
    void reserve(const Rect& area, const std::string& name);

    /// Whether a box would be clear of every reserved place and every placed label,
    /// keeping `margin` pixels from the labels.
    bool isClear(const InkBox& box, int margin) const;

    /// Records a label's ink; throws std::runtime_error naming what it clashes with
    /// when it touches a reserved place or overlaps another label.
    void placeText(const InkBox& box, const std::string& text);

    /// Checks a mark (tick, line) against the reserved places only, and keeps labels placed
    /// later off it; throws on a clash.
    void placeMark(const InkBox& box, const std::string& what);

private:
    struct Named {
        Rect area;
        std::string name;
    };
    const Named* reservedClash(const Rect& area) const;

    std::vector<Named> reserved;
    std::vector<Named> texts;
    std::vector<Named> marks;
};

} // namespace skin
