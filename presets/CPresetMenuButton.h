#pragma once
// The preset bar's Load button: a press pops up the menu of every preset.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "presets/CBarButton.h"
#include "presets/PresetSelection.h"
#include "sdk/gui/COptionMenu.h"

/// The Load button. A press builds the preset menu from the tree: the title "Select a
/// preset..", a separator, then one item per preset and one submenu per folder (at most
/// 256 menus). Choosing a preset reports the button with `getChoice` holding its place in
/// the tree; closing the menu, or choosing the title, reports nothing. [main thread]
class CPresetMenuButton : public CBarButton, public CControlListener {
public:
    static constexpr int32_t kMenuTag = 9006;

    CPresetMenuButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* image, const char* label);
    ~CPresetMenuButton() override;

    /// The tree the next menu shows (not owned); null makes a press do nothing.
    void setTree(const CPresetFolder* root) { tree = root; }
    const PresetSelection& getChoice() const { return choice; }
    bool isMenuOpen() const { return menuOpen; }
    /// The colours of the pop-up menus.
    void setMenuColours(const CMenuColours& colours) { menuColours = colours; }

    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    void valueChanged(CDrawContext* context, CControl* control) override;

private:
    class PresetMenu;
    void addEntries(COptionMenu& menu, const CPresetFolder& folder);
    void resolve(const COptionMenu* menu, int32_t position);

    const CPresetFolder* tree = nullptr;
    std::unique_ptr<PresetMenu> menu;
    std::vector<std::pair<const COptionMenu*, const CPresetFolder*>> shown;
    PresetSelection choice;
    bool menuOpen = false;
    CMenuColours menuColours;
};
