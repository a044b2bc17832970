#pragma once
// A clip light above a peak meter.

#include <cstdint>

#include "sdk/gui/CControl.h"

/// A light that goes on with a full-scale reading and stays on by its hold mode: until
/// clicked (0), for 2 seconds (1) or 5 seconds (2) after the last clip. A click turns it
/// off and tells the listener, which turns off the light's whole group. [main thread]
class CClipLight : public CControl {
public:
    enum Alignment : int32_t { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2 };

    CClipLight(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* unlitImage, CBitmap* litImage,
               int32_t alignment, CBitmap* backdrop);
    ~CClipLight() override;

    virtual void setLit(bool on);
    virtual bool isLit() const { return lit; }
    virtual void setHoldMode(int32_t mode) { holdMode = mode; }
    int32_t getHoldMode() const { return holdMode; }

    /// 1.0 (or any magnitude of at least 0.999999) lights it; anything else runs the hold.
    void setValue(float reading) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;

    const CRect& getImageRect() const { return imageRect; }

private:
    uint32_t now() const;

    CBitmap* unlitImage;
    CBitmap* litImage;
    CBitmap* backdrop;
    CRect imageRect;
    bool lit = false;
    uint32_t litTime = 0;
    int32_t holdMode = 0;
};
