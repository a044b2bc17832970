#pragma once
// A draw context over a canvas of its own, copied to another context when done.

#include <memory>

#include "sdk/gui/CColor.h"
#include "sdk/gui/CDrawContext.h"

/// An offscreen context of `width` × `height` units at `scale` pixels a unit (that of the
/// context it will be copied to), filled with `background` at creation; its coordinates
/// start at 0, 0. Used to draw a control without flicker. [main thread]
class COffscreenContext : public CDrawContext {
public:
    COffscreenContext(int32_t width, int32_t height, const CColor& background = kBlackCColor, double scale = 1.0);
    ~COffscreenContext() override;

    /// Copies this context's pixels from `sourceOffset` into `destination` of `target`.
    void copyFrom(CDrawContext* target, const CRect& destination, const CPoint& sourceOffset = CPoint());

private:
    std::unique_ptr<gui::Canvas> ownCanvas;
};
