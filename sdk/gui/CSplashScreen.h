#pragma once
// A control that shows an image over the window while its value is on.

#include <cstdint>

#include "sdk/gui/CControl.h"

/// A splash screen: a small trigger area that, when clicked or given the value 1, grows to
/// the display rectangle and shows its image there as the frame's modal view; a click on
/// the image hides it again. [main thread]
class CSplashScreen : public CControl {
public:
    CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* image,
                  const CRect& displayRect, const CPoint& offset = CPoint());
    ~CSplashScreen() override;

    void draw(CDrawContext* context) override;
    void setValue(float newValue) override;
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;

    const CRect& getDisplayRect() const { return displayRect; }

protected:
    CRect displayRect;
    CRect keepSize;
    CPoint offset;
};
