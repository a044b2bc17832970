/*
 * Builds a pop-up menu tree from the preset tree on a press and turns the chosen item back into a
 * path of indices. While building, shown records which folder each menu stands for; valueChanged
 * asks the top menu what was picked, resolve finds that menu in shown and walks up the parents,
 * and the listener is then told. The preset tree must stay unchanged while the menu is open, since
 * shown points into it.
 */
#include "presets/CPresetMenuButton.h"

#include "sdk/gui/CFrame.h"

namespace {

constexpr int32_t kTitleEntries = 2;   // the title and the separator

}  // namespace

/// The pop-up menu tree; never part of the window itself.
class CPresetMenuButton::PresetMenu : public COptionMenu {
public:
    PresetMenu(CPresetMenuButton& owner, const CRect& area) : COptionMenu(area, &owner, kMenuTag), owner(owner) {}
    // A null control marks a close without a choice: valueChanged then just resets the button.
    void popupClosed() override { owner.valueChanged(nullptr, nullptr); }

private:
    CPresetMenuButton& owner;
};

CPresetMenuButton::CPresetMenuButton(const CRect& viewSize, CControlListener* buttonListener, int32_t buttonTag,
                                     CBitmap* buttonImage, const char* buttonLabel)
    : CBarButton(viewSize, buttonListener, buttonTag, buttonImage, buttonLabel)
{
}

CPresetMenuButton::~CPresetMenuButton() = default;

void CPresetMenuButton::addEntries(COptionMenu& target, const CPresetFolder& folder)
{
    // One item per entry keeps a submenu's item position equal to the entry index, which resolve
    // relies on. A tree from CPresetFolder::scan has at most 256 folders, so the limit below
    // leaves none of them out.
    for (int32_t i = 0; i < folder.getEntryCount(); ++i) {
        const CPresetFolder::Entry& entry = folder.getEntry(i);
        if (entry.isPreset()) {
            target.addEntry(entry.name.c_str());
        } else if (static_cast<int32_t>(shown.size()) < CPresetFolder::kMaxFolders) {
            auto* submenu = new COptionMenu(size, nullptr, kMenuTag);
            submenu->setColours(menuColours);
            shown.emplace_back(submenu, entry.child.get());
            addEntries(*submenu, *entry.child);
            target.addEntry(submenu, entry.name.c_str());
        }
    }
}

CMouseEventResult CPresetMenuButton::onMouseDown(CPoint& where, const int32_t& buttons)
{
    if (!mouseEnabled || (buttons & kLButton) == 0 || menuOpen || tree == nullptr || frame == nullptr) {
        return CMouseEventResult::kNotHandled;
    }
    setPressed(true);
    // Cleared before the old menu is replaced, as it holds raw pointers to that menu and its
    // submenus.
    shown.clear();
    menu = std::make_unique<PresetMenu>(*this, size);
    menu->setColours(menuColours);
    shown.emplace_back(menu.get(), tree);
    menu->addEntry("Select a preset..");
    menu->addEntry("-");
    addEntries(*menu, *tree);
    menu->setFrame(frame);
    menuOpen = menu->popup(CPoint(where.x, size.bottom));
    if (!menuOpen) {
        setPressed(false);
    }
    return CMouseEventResult::kNotHandled;
}

// Example: item 5 of a submenu whose folder is at level 2 gives depth 2 and path[2] = 5; the walk
// up then fills path[1] and path[0] with each folder's index in its parent. Item 2 of the top
// menu, the first after title and separator, gives path[0] = 0.
void CPresetMenuButton::resolve(const COptionMenu* chosenMenu, int32_t position)
{
    choice = PresetSelection::none();
    if (chosenMenu == menu.get()) {
        choice.depth = 0;
        choice.path[0] = position - kTitleEntries;
        return;
    }
    const CPresetFolder* folder = nullptr;
    for (const auto& [each, itsFolder] : shown) {
        if (each == chosenMenu) {
            folder = itsFolder;
            break;
        }
    }
    if (folder == nullptr) {
        choice.depth = -1;
        return;
    }
    choice.depth = folder->getLevel();
    choice.path[static_cast<size_t>(choice.depth)] = position;
    for (const CPresetFolder* child = folder; child->getLevel() > 0; child = child->getParent()) {
        const CPresetFolder* parent = child->getParent();
        const int32_t index = parent != nullptr ? parent->indexOfChild(child) : -1;
        if (index < 0) {
            choice.depth = -1;
            return;
        }
        choice.path[static_cast<size_t>(child->getLevel() - 1)] = index;
    }
}

void CPresetMenuButton::valueChanged(CDrawContext* /*context*/, CControl* control)
{
    menuOpen = false;
    setPressed(false);
    if (control == nullptr || menu == nullptr) {
        return;
    }
    const COptionMenu* chosenMenu = menu->getLastMenu();
    const int32_t position = menu->getLastResult();
    if (chosenMenu == nullptr || position < 0 || (chosenMenu == menu.get() && position < kTitleEntries)) {
        return;   // nothing, or the title
    }
    // Resolved first because getChoice must be ready when the listener is told; it is told even if
    // depth came out as -1.
    resolve(chosenMenu, position);
    notifyListener();
}
