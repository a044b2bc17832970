#include "sdk/gui/COffscreenContext.h"

COffscreenContext::COffscreenContext(int32_t width, int32_t height, const CColor& background)
    : CDrawContext(nullptr), ownCanvas(gui::createCanvas(width, height))
{
    canvas = ownCanvas.get();
    canvas->fillRect(CRect(0, 0, canvas->width(), canvas->height()), background);
}

COffscreenContext::~COffscreenContext() = default;

void COffscreenContext::copyFrom(CDrawContext* target, const CRect& destination, const CPoint& sourceOffset)
{
    if (target == nullptr) {
        return;
    }
    target->getCanvas().copyFrom(*canvas, destination, sourceOffset);
}
