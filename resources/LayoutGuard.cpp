/*
 * Keeps the areas taken up in a drawing and refuses a label or mark that would land on a reserved
 * one. Reserve areas first: a placement is tested only against what is recorded at that moment.
 * isClear tests a position without recording it, while placeText and placeMark record the box or
 * throw std::runtime_error and leave the records unchanged.
 */
#include "resources/LayoutGuard.h"

#include <initializer_list>
#include <stdexcept>

namespace skin {

namespace {

Rect toRect(const InkBox& box, int margin)
{
    return Rect{box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
}

} // namespace

void LayoutGuard::reserve(const Rect& area, const std::string& name)
{
    reserved.push_back({area, name});
}

// Gives the first clash in order of reservation, or null. The pointer goes into the vector, so a
// later reserve() can invalidate it.
const LayoutGuard::Named* LayoutGuard::reservedClash(const Rect& area) const
{
    for (const Named& place : reserved) {
        if (place.area.overlaps(area)) {
            return &place;
        }
    }
    return nullptr;
}

bool LayoutGuard::isClear(const InkBox& box, int margin) const
{
    if (reservedClash(toRect(box, 0)) != nullptr) {
        return false;
    }
    // Only the new box grows, so the margin is the whole gap: with 2, a box spanning 10 to 20 is
    // tested as 8 to 22.
    const Rect spaced = toRect(box, margin);
    for (const std::vector<Named>* placed : {&texts, &marks}) {
        for (const Named& item : *placed) {
            if (item.area.overlaps(spaced)) {
                return false;
            }
        }
    }
    return true;
}

void LayoutGuard::placeText(const InkBox& box, const std::string& text)
{
    const Rect area = toRect(box, 0);
    if (const Named* place = reservedClash(area)) {
        throw std::runtime_error("label '" + text + "' at " + std::to_string(area.left) + "," +
                                 std::to_string(area.top) + ".." + std::to_string(area.right) + "," +
                                 std::to_string(area.bottom) + " touches " + place->name);
    }
    // Marks are not tested here; only isClear compares a label with them.
    for (const Named& other : texts) {
        if (other.area.overlaps(area)) {
            throw std::runtime_error("label '" + text + "' at " + std::to_string(area.left) + "," +
                                     std::to_string(area.top) + ".." + std::to_string(area.right) + "," +
                                     std::to_string(area.bottom) + " overlaps label '" + other.name + "' at " +
                                     std::to_string(other.area.left) + "," + std::to_string(other.area.top) + ".." +
                                     std::to_string(other.area.right) + "," + std::to_string(other.area.bottom));
        }
    }
    texts.push_back({area, text});
}

void LayoutGuard::placeMark(const InkBox& box, const std::string& what)
{
    // Reserved areas alone refuse a mark; it may overlap labels and other marks.
    if (const Named* place = reservedClash(toRect(box, 0))) {
        throw std::runtime_error(what + " touches " + place->name);
    }
    marks.push_back({toRect(box, 0), what});
}

} // namespace skin
