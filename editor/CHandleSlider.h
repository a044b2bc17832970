#pragma once
// The window's vertical sliders: the kit slider with a two-layer handle.

#include <cstdint>

#include "sdk/gui/CSlider.h"

/// A vertical slider whose handle is drawn in two layers: an under-layer blended by its
/// alpha channel (a shadow), then the handle with its transparent colour. Input is the
/// kit slider's: the handle must be grabbed, Shift drags finely, Control + click resets.
/// [main thread]
class CHandleSlider : public CSlider {
public:
    CHandleSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
                  CBitmap* handle, CBitmap* underLayer, CBitmap* backdrop, const CPoint& backdropOffset,
                  int32_t style = kBottom | kVertical);
    ~CHandleSlider() override;

    void draw(CDrawContext* context) override;

private:
    CBitmap* underLayer;
};
