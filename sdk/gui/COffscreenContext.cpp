/*
 * Gives a draw context a canvas of its own, with the pixel size taken from the scale while the
 * fill and later drawing use units. The base's canvas pointer only borrows what ownCanvas owns.
 */
#include "sdk/gui/COffscreenContext.h"

COffscreenContext::COffscreenContext(int32_t width, int32_t height, const CColor& background, double scale)
    : CDrawContext(nullptr),
      ownCanvas(gui::createCanvas(gui::scaledLength(width, scale), gui::scaledLength(height, scale), scale))
{
    canvas = ownCanvas.get();
    canvas->fillRect(CRect(0, 0, width, height), background);
}

COffscreenContext::~COffscreenContext() = default;

void COffscreenContext::copyFrom(CDrawContext* target, const CRect& destination, const CPoint& sourceOffset)
{
    if (target == nullptr) {
        return;
    }
    target->getCanvas().copyFrom(*canvas, destination, sourceOffset);
}
