#pragma once
// A button that pops up a menu of text entries, with submenus, separators and check marks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/gui/CControl.h"

/// Menu styles.
enum COptionMenuStyle : int32_t {
    kNoCheckStyle = 0,
    kCheckStyle = 1 << 0,          ///< choosing an entry toggles its check mark
    kMultipleCheckStyle = 1 << 1,  ///< check marks are shown and kept by the owner
};

/// The colours a menu's pop-up list is drawn in.
struct CMenuColours {
    CColor background{36, 37, 40, 255};
    CColor selection{214, 134, 46, 255};
    CColor text{226, 222, 214, 255};
    CColor selectedText{20, 20, 22, 255};
    CColor disabledText{118, 116, 112, 255};
    CColor border{86, 88, 94, 255};
};

/// One entry of a menu. A text of "-" is a separator.
struct COptionMenuEntry {
    std::string text;
    bool checked = false;
    bool enabled = true;
    class COptionMenu* submenu = nullptr;   ///< owned by the entry when set
    bool isSeparator() const { return text == "-"; }
};

/// An option menu. A press opens its entries in a pop-up; moving and releasing on an
/// entry, or clicking it, chooses it: the menu's value becomes the chosen index (in the
/// submenu's own list when the entry is in a submenu, see getLastMenu) and the listener
/// hears of it. A click outside the pop-up or Escape closes it without a choice.
/// [main thread]
class COptionMenu : public CControl {
public:
    COptionMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background = nullptr,
                CBitmap* pressed = nullptr, int32_t style = 0);
    ~COptionMenu() override;

    /// Appends an entry; "-" appends a separator. Answers the entry's index.
    int32_t addEntry(const char* text, int32_t index = -1);
    /// Appends an entry that opens `submenu` (the menu takes ownership).
    int32_t addEntry(COptionMenu* submenu, const char* text);
    void removeAllEntries();
    int32_t getNbEntries() const { return static_cast<int32_t>(entries.size()); }
    const COptionMenuEntry* getEntry(int32_t index) const;
    bool checkEntry(int32_t index, bool checked);
    bool isCheckEntry(int32_t index) const;
    bool setEntryEnabled(int32_t index, bool enabled);
    /// Index of the chosen entry in its own menu, or -1 when nothing was chosen.
    int32_t getLastResult() const { return lastResult; }
    /// The menu (this one or a submenu) the last choice was made in.
    COptionMenu* getLastMenu() const { return lastMenu; }
    int32_t getCurrentIndex() const { return currentIndex; }
    int32_t getStyle() const { return style; }
    void setColours(const CMenuColours& scheme) { colours = scheme; }
    const CMenuColours& getColours() const { return colours; }
    void setStyle(int32_t newStyle) { style = newStyle; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;

    /// Pops the menu up with its top-left corner at `where` (window coordinates).
    bool popup(const CPoint& where);
    /// Called by the pop-up when `menu` (this or a submenu) had entry `index` chosen.
    virtual void takeChoice(COptionMenu* menu, int32_t index);
    /// Called by the pop-up when it closed without a choice.
    virtual void popupClosed() {}

protected:
    std::vector<COptionMenuEntry> entries;
    CBitmap* pressedImage;
    int32_t style;
    int32_t lastResult = -1;
    int32_t currentIndex = -1;
    COptionMenu* lastMenu = nullptr;
    COptionMenu* rootMenu = nullptr;   ///< for submenus: the menu whose button opened them
    CMenuColours colours;
};
