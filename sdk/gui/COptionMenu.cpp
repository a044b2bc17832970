/*
 * Keeps a tree of menu entries and turns a left press into a pop-up list of them. popup() clears
 * the last result and passes a list view to the frame; a choice comes back through takeChoice(),
 * which records it in both this menu and the one it was made in, then tells the listener. Each
 * menu owns the submenus of its entries, so destroying the top one frees the whole tree.
 */
#include "sdk/gui/COptionMenu.h"

#include <memory>

#include "sdk/gui/CBitmap.h"
#include "sdk/gui/CFrame.h"
#include "sdk/gui/CPopupMenuView.h"

COptionMenu::COptionMenu(const CRect& viewSize, CControlListener* menuListener, int32_t menuTag,
                         CBitmap* backgroundImage, CBitmap* pressed, int32_t menuStyle)
    : CControl(viewSize, menuListener, menuTag, backgroundImage), pressedImage(pressed), style(menuStyle)
{
    // The menu holds its own reference to the shared image, matched by forget() in the destructor.
    if (pressedImage != nullptr) {
        pressedImage->remember();
    }
    value = -1.0f;
}

COptionMenu::~COptionMenu()
{
    removeAllEntries();
    if (pressedImage != nullptr) {
        pressedImage->forget();
    }
}

// Inserts before `index` only when that entry exists. With three entries, index 1 moves the later
// ones down, while -1 or 3 appends and answers 3. A null text becomes an empty one.
int32_t COptionMenu::addEntry(const char* text, int32_t index)
{
    COptionMenuEntry entry;
    entry.text = text != nullptr ? text : "";
    if (index < 0 || index >= getNbEntries()) {
        entries.push_back(std::move(entry));
        return getNbEntries() - 1;
    }
    entries.insert(entries.begin() + index, std::move(entry));
    return index;
}

int32_t COptionMenu::addEntry(COptionMenu* submenu, const char* text)
{
    const int32_t index = addEntry(text);
    entries[static_cast<size_t>(index)].submenu = submenu;
    if (submenu != nullptr) {
        // Submenus of a submenu point at the top menu rather than at their direct parent, provided
        // the parent already has its root when they are added.
        submenu->rootMenu = rootMenu != nullptr ? rootMenu : this;
    }
    return index;
}

// Deleting a submenu runs its destructor, which calls this again for its own entries, so nested
// menus go too. Pointers to those submenus are invalid afterwards.
void COptionMenu::removeAllEntries()
{
    for (COptionMenuEntry& entry : entries) {
        delete entry.submenu;
        entry.submenu = nullptr;
    }
    entries.clear();
}

// The pointer leads into the vector, so adding or removing entries can invalidate it; fetch it
// again after such a change.
const COptionMenuEntry* COptionMenu::getEntry(int32_t index) const
{
    if (index < 0 || index >= getNbEntries()) {
        return nullptr;
    }
    return &entries[static_cast<size_t>(index)];
}

bool COptionMenu::checkEntry(int32_t index, bool checked)
{
    if (index < 0 || index >= getNbEntries()) {
        return false;
    }
    entries[static_cast<size_t>(index)].checked = checked;
    return true;
}

bool COptionMenu::isCheckEntry(int32_t index) const
{
    const COptionMenuEntry* entry = getEntry(index);
    return entry != nullptr && entry->checked;
}

bool COptionMenu::setEntryEnabled(int32_t index, bool enabled)
{
    if (index < 0 || index >= getNbEntries()) {
        return false;
    }
    entries[static_cast<size_t>(index)].enabled = enabled;
    return true;
}

void COptionMenu::draw(CDrawContext* context)
{
    if (background != nullptr) {
        background->draw(context, size, CPoint(size.left, size.top));
    }
    setDirty(false);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint& /*where*/, const int32_t& buttons)
{
    if ((buttons & kLButton) == 0 || !mouseEnabled) {
        return CMouseEventResult::kNotHandled;
    }
    // The pop-up takes the rest of the gesture; the button keeps nothing.
    popup(CPoint(size.left, size.bottom));
    return CMouseEventResult::kNotHandled;
}

bool COptionMenu::popup(const CPoint& where)
{
    if (frame == nullptr || getNbEntries() == 0) {
        return false;
    }
    // Reset before opening, so that closing without a choice leaves -1 and null. The current index
    // and the value keep the earlier choice.
    lastResult = -1;
    lastMenu = nullptr;
    return frame->openPopup(std::make_unique<CPopupMenuView>(this, where, 0, frame->getScale()));
}

// Choosing entry 2 of a submenu sets the result and current index to 2 in both menus and this
// menu's value to 2.0. The index alone is therefore ambiguous, and lastMenu tells which list it
// belongs to.
void COptionMenu::takeChoice(COptionMenu* menu, int32_t index)
{
    if (menu == nullptr) {
        return;
    }
    lastMenu = menu;
    lastResult = index;
    menu->lastResult = index;
    menu->currentIndex = index;
    // The style of the menu that holds the entry decides, not that of the menu that was opened.
    if ((menu->style & kCheckStyle) != 0) {
        menu->checkEntry(index, !menu->isCheckEntry(index));
    }
    currentIndex = index;
    value = static_cast<float>(index);
    setDirty();
    // Comes last, so the listener finds the result, the value and the check mark already updated.
    notifyListener();
}
