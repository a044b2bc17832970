#pragma once
// The about box: the about image over the middle of the window with the version and
// build lines.

#include <cstdint>
#include <string>

#include "sdk/gui/CSplashScreen.h"

/// The about box. Hidden it is a 1 × 1 trigger at the window's top-left pixel; shown it
/// covers its display rectangle as the frame's modal view, so the controls under it get
/// no clicks, and any click on it hides it. The text band shows "Version: ..." and
/// "Built on <date> at <time>" in white on dark blue. [main thread]
class CAboutSplash : public CSplashScreen {
public:
    CAboutSplash(const CRect& triggerArea, CControlListener* listener, int32_t tag, CBitmap* image,
                 const CRect& displayRect, const CPoint& offset);

    /// The first line; the text is borrowed from the options button, which outlives the box.
    void setVersionText(const std::string* text) { versionText = text; }
    const std::string& getBuildText() const { return buildText; }
    const CRect& getVersionRect() const { return versionRect; }
    const CRect& getBuildRect() const { return buildRect; }
    bool wasClicked() const { return clicked; }

    void setValue(float newValue) override;
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    void draw(CDrawContext* context) override;

private:
    const std::string* versionText = nullptr;
    std::string buildText;
    CRect versionRect;
    CRect buildRect;
    CRect keptSize;
    bool clicked = false;
};
