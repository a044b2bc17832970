/*
 * Lays out one open menu list, finds and highlights its entries, and paints it on its own canvas.
 * The constructor measures the entries to fix the area and the canvas size; entryTop(), entryAt()
 * and render() then walk the same row heights, so painting and hit testing agree. Coordinates
 * inside the list start at its own top-left corner, while the area is in window units. Changing
 * the highlight does not repaint: render() has to be called afterwards. The menu is borrowed and
 * must outlive the list.
 */
#include "sdk/gui/CPopupMenuView.h"

#include <algorithm>
#include <cmath>

#include "sdk/gui/COptionMenu.h"

namespace {

constexpr int32_t kCheckColumn = 16;    // room for the check mark left of the text
constexpr int32_t kArrowColumn = 16;    // room for a submenu's arrow right of the text
constexpr int32_t kMinimumWidth = 120;
constexpr int32_t kMaximumWidth = 400;

// The 4 units are a margin of 2 above and below the rows, matching the start at 2 in entryTop().
// Two entries with a separator between them take 4+18+7+18 = 47. An empty menu still gets the
// height of one row.
int32_t listHeight(const COptionMenu& menu)
{
    int32_t height = 4;
    for (int32_t i = 0; i < menu.getNbEntries(); ++i) {
        height += menu.getEntry(i)->isSeparator() ? CPopupMenuView::kSeparatorHeight : CPopupMenuView::kRowHeight;
    }
    return std::max(height, CPopupMenuView::kRowHeight + 4);
}

int32_t listWidth(const COptionMenu& menu)
{
    // The 1 by 1 canvas serves only to measure text; nothing is drawn on it.
    auto measure = gui::createCanvas(1, 1);
    const FontDescription& font = standardFont(kNormalFont);
    double widest = 0.0;
    for (int32_t i = 0; i < menu.getNbEntries(); ++i) {
        widest = std::max(widest, measure->textWidth(menu.getEntry(i)->text.c_str(), font));
    }
    // A widest text of 90.3 rounds up to 91 and gives 91+16+16+8 = 131. render() leaves the text
    // 131-16-18 = 97 of that. Texts too wide for the maximum of 400 do not widen the list further.
    const int32_t width = static_cast<int32_t>(std::ceil(widest)) + kCheckColumn + kArrowColumn + 8;
    return std::clamp(width, kMinimumWidth, kMaximumWidth);
}

}  // namespace

// The canvas is sized from `area`, which works because `area` is declared, and so initialised,
// before `canvas`. Entries added later do not resize either of them.
CPopupMenuView::CPopupMenuView(COptionMenu* owner, const CPoint& origin, int32_t listLevel, double scale)
    : menu(owner), area(origin.x, origin.y, origin.x + listWidth(*owner), origin.y + listHeight(*owner)),
      level(listLevel),
      canvas(gui::createCanvas(gui::scaledLength(area.width(), scale), gui::scaledLength(area.height(), scale), scale))
{
}

int32_t CPopupMenuView::entryTop(int32_t index) const
{
    int32_t top = 2;
    for (int32_t i = 0; i < index && i < menu->getNbEntries(); ++i) {
        top += menu->getEntry(i)->isSeparator() ? kSeparatorHeight : kRowHeight;
    }
    return top;
}

// Disabled entries are still reported, so a caller must check `enabled` before treating the result
// as a choice. The margins above and below the rows give -1.
int32_t CPopupMenuView::entryAt(const CPoint& point) const
{
    if (point.x < 0 || point.x >= area.width()) {
        return -1;
    }
    int32_t top = 2;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        const bool separator = menu->getEntry(i)->isSeparator();
        const int32_t height = separator ? kSeparatorHeight : kRowHeight;
        if (point.y >= top && point.y < top + height) {
            return separator ? -1 : i;
        }
        top += height;
    }
    return -1;
}

bool CPopupMenuView::setHighlight(int32_t index)
{
    if (index == highlight) {
        return false;
    }
    highlight = index;
    return true;
}

// Wraps at both ends: adding count keeps the remainder from going negative, so with five entries a
// step up from 0 gives (0-1+5) % 5 = 4. Without a highlight it starts at the first or last entry,
// depending on the direction.
void CPopupMenuView::stepHighlight(int32_t direction)
{
    const int32_t count = menu->getNbEntries();
    if (count == 0) {
        return;
    }
    int32_t index = highlight;
    // At most one round is made, so a list of only separators and disabled entries ends the loop
    // and leaves the highlight unchanged.
    for (int32_t tries = 0; tries < count; ++tries) {
        index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
        const COptionMenuEntry* entry = menu->getEntry(index);
        if (!entry->isSeparator() && entry->enabled) {
            highlight = index;
            return;
        }
    }
}

void CPopupMenuView::render()
{
    const CMenuColours& colours = menu->getColours();
    const CRect all(0, 0, area.width(), area.height());
    canvas->fillRect(all, colours.background);
    canvas->frameRect(all, colours.border);
    const FontDescription& font = standardFont(kNormalFont);
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        const COptionMenuEntry* entry = menu->getEntry(i);
        const int32_t top = entryTop(i);
        if (entry->isSeparator()) {
            canvas->fillRect(CRect(6, top + kSeparatorHeight / 2, area.width() - 6, top + kSeparatorHeight / 2 + 1),
                             colours.border);
            continue;
        }
        const CRect row(2, top, area.width() - 2, top + kRowHeight);
        // The highlight may rest on a disabled entry, since setHighlight() does not check; such a
        // row keeps its plain background and the disabled colour.
        const bool lit = i == highlight && entry->enabled;
        if (lit) {
            canvas->fillRect(row, colours.selection);
        }
        const CColor textColour = !entry->enabled ? colours.disabledText : lit ? colours.selectedText : colours.text;
        if (entry->checked) {
            // A check mark drawn as two strokes.
            const int32_t midY = top + kRowHeight / 2;
            canvas->drawLine(CPoint(6, midY), CPoint(8, midY + 3), textColour, 1.6);
            canvas->drawLine(CPoint(8, midY + 3), CPoint(13, midY - 3), textColour, 1.6);
        }
        // Starts 2 units past the check column to match the row's inset, and stops short of the
        // arrow column, so texts line up whether or not an entry has a mark or a submenu.
        CRect textArea(kCheckColumn + 2, top, area.width() - kArrowColumn, top + kRowHeight);
        canvas->drawText(entry->text.c_str(), textArea, font, textColour, gui::TextAlign::kLeft, nullptr);
        if (entry->submenu != nullptr) {
            const int32_t midY = top + kRowHeight / 2;
            const int32_t x = area.width() - 10;
            canvas->drawLine(CPoint(x - 2, midY - 4), CPoint(x + 2, midY), textColour, 1.4);
            canvas->drawLine(CPoint(x + 2, midY), CPoint(x - 2, midY + 4), textColour, 1.4);
        }
    }
}
