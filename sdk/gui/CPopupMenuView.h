#pragma once
// The pop-up list of one option menu, drawn on a surface of its own.

#include <cstdint>
#include <memory>

#include "sdk/gui/CRect.h"
#include "sdk/gui/Canvas.h"

class COptionMenu;

/// One open menu list. The frame keeps the open lists (a menu and its open submenus) and
/// hands them the events of their surfaces. Entries are kRowHeight pixels tall,
/// separators kSeparatorHeight. [main thread]
class CPopupMenuView {
public:
    static constexpr int32_t kRowHeight = 18;
    static constexpr int32_t kSeparatorHeight = 7;

    /// A list of `menu`'s entries with its top-left corner at `origin` (window units),
    /// drawn at `scale` pixels a unit (the window's).
    CPopupMenuView(COptionMenu* menu, const CPoint& origin, int32_t level, double scale = 1.0);

    COptionMenu* getMenu() const { return menu; }
    /// Its place in window units.
    const CRect& getArea() const { return area; }
    /// Moves the list by `dx`, `dy` units (before it is shown).
    void moveBy(int32_t dx, int32_t dy) { area.offset(dx, dy); }
    int32_t getLevel() const { return level; }
    uint32_t getSurface() const { return surface; }
    void setSurface(uint32_t id) { surface = id; }

    /// Entry under a point given in the list's own coordinates; -1 for none or a separator.
    int32_t entryAt(const CPoint& point) const;
    /// Top of an entry's row in the list's coordinates.
    int32_t entryTop(int32_t index) const;
    int32_t getHighlight() const { return highlight; }
    /// Highlights an entry (-1 none); answers true when it changed.
    bool setHighlight(int32_t index);
    /// Moves the highlight to the next (or previous) choosable entry.
    void stepHighlight(int32_t direction);

    /// Draws the list into its canvas.
    void render();
    const gui::Canvas& getCanvas() const { return *canvas; }

private:
    COptionMenu* menu;
    CRect area;
    int32_t level;
    uint32_t surface = 0;
    int32_t highlight = -1;
    std::unique_ptr<gui::Canvas> canvas;
};
