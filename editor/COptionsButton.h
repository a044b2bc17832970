#pragma once
// The options button: the options menu with a face that shows the effect's state, and
// the about box it owns.

#include <cstdint>
#include <string>

#include "sdk/gui/COptionMenu.h"

class CAboutSplash;
class CFrame;

/// The options menu button. Its face is the window background at its place, or, by
/// precedence, "DISABLED" while the engine is not ready, "Off" while the effect is
/// suspended, the bypass text while the host bypasses it. It adds a separator and the
/// About entry after the editor's entries and shows and hides the about box. [main thread]
class COptionsButton : public COptionMenu {
public:
    /// Placement of the about box: centred in the window, or at its bottom.
    enum AboutPlacement : int32_t { kAboutBottom = 0, kAboutCentred = 1 };

    COptionsButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* backdrop,
                   int32_t editorEntries);
    ~COptionsButton() override;

    void setDisabled(bool disabled);
    void setBypassed(bool bypassed);
    void setSuspended(bool suspended);
    void setBypassText(const char* text);
    /// What the face shows now: "" for the normal face.
    const char* faceText() const;

    /// Adds the separator and the About entry, and the about box to `frame`.
    void addAboutBox(CFrame* frame, CBitmap* aboutImage, CBitmap* windowBackground, const char* versionText,
                     const char* menuText, int32_t placement);
    /// Handles the About entry and clicks on the about box; true when it did.
    virtual bool handleAboutSelection(CControl* control);
    virtual void showAbout();
    virtual void hideAbout();

    CAboutSplash* getAboutBox() const { return aboutBox; }
    bool isShowingAbout() const { return showing; }
    const std::string& getVersionText() const { return versionText; }
    int32_t getEntryCount() const { return entryCount; }

    void draw(CDrawContext* context) override;

private:
    CBitmap* backdrop;
    int32_t entryCount;
    int32_t aboutEntry = -1; ///< the About entry's position, once added
    std::string versionText;
    std::string bypassText = "Bypass";
    CAboutSplash* aboutBox = nullptr;
    bool showing = false;
    bool disabled = false;
    bool bypassed = false;
    bool suspended = false;
};
