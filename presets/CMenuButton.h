#pragma once
// A preset-bar button that pops up a short command menu.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "presets/CBarButton.h"
#include "sdk/gui/COptionMenu.h"

/// A button with a command menu. A plain menu button pops its menu up on a press; the
/// compare kind (the A/B button) reports a click shorter than kLongPressMs as choice 0
/// without a menu, and pops the menu up once the button has been held that long: at
/// the first idle after that time, or at the release when no idle came in between. The
/// release decides by the window system's times of the press and the release, so a
/// gesture read late (the host did not idle the window) keeps the length it had. A
/// choice in the menu reports the button with `getChosen` set. [main thread]
class CMenuButton : public CBarButton, public CControlListener {
public:
    static constexpr uint32_t kLongPressMs = 400;
    static constexpr int32_t kMenuTag = 9006;

    CMenuButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* image, const char* label,
                std::vector<std::string> items, bool compareKind);
    ~CMenuButton() override;

    /// The chosen position, -1 when nothing was chosen; the bar sets it back after use.
    int32_t getChosen() const { return chosen; }
    void setChosen(int32_t position) { chosen = position; }
    bool isMenuOpen() const { return menuOpen; }
    /// The colours of the pop-up menus.
    void setMenuColours(const CMenuColours& colours) { menuColours = colours; }

    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const int32_t& buttons) override;
    void onIdle() override;
    void cancelGesture() override;
    void valueChanged(CDrawContext* context, CControl* control) override;

private:
    class CommandMenu;
    void openMenu();
    /// The press was read kLongPressMs or more ago, by the tick count: while the button
    /// is still down the press is at least that old.
    bool heldLongByNow() const;

    std::vector<std::string> items;
    bool compareKind;
    std::unique_ptr<CommandMenu> menu;
    int32_t chosen = -1;
    bool holding = false;
    bool menuOpen = false;
    CMenuColours menuColours;
    uint32_t pressTime = 0;     ///< the press's own time (CFrame::getCurrentMouseTime)
    uint32_t pressReadTick = 0; ///< platform::tickCountMs() when the press was read
    CPoint pressPoint;
};
