#pragma once
// A transparent image over a meter group: the clip reset cap or the scale strip.

#include <cstdint>

#include "sdk/gui/CControl.h"

/// One image drawn with its transparent colour over the window background. A click tells
/// the listener (the reset caps); the scale strips have mouse input turned off. [main thread]
class CMeterOverlay : public CControl {
public:
    CMeterOverlay(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* image, CBitmap* backdrop);
    ~CMeterOverlay() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;

private:
    CBitmap* image;
    CBitmap* backdrop;
};
