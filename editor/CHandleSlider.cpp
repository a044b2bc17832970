/*
 * Paints a slider in three passes and leaves input and value handling to the kit's CSlider. The
 * constructor takes a reference on the under-layer bitmap and the destructor gives it back, so the
 * caller may drop its own after construction.
 */
#include "editor/CHandleSlider.h"

#include "sdk/gui/CBitmap.h"

CHandleSlider::CHandleSlider(const CRect& viewSize, CControlListener* sliderListener, int32_t sliderTag,
                             int32_t minPosition, int32_t maxPosition, CBitmap* handleImage, CBitmap* underImage,
                             CBitmap* backdrop, const CPoint& backdropPosition, int32_t sliderStyle)
    : CSlider(viewSize, sliderListener, sliderTag, minPosition, maxPosition, handleImage, backdrop,
              backdropPosition, sliderStyle),
      underLayer(underImage)
{
    if (underLayer != nullptr) {
        underLayer->remember();
    }
}

CHandleSlider::~CHandleSlider()
{
    if (underLayer != nullptr) {
        underLayer->forget();
    }
}

void CHandleSlider::draw(CDrawContext* context)
{
    // The backdrop goes first because it wipes the handle from its old place; the handle goes last
    // so that it covers its under-layer.
    if (background != nullptr) {
        background->draw(context, size, backdropOffset);
    }
    const CRect handleArea = handleRect();
    if (underLayer != nullptr) {
        underLayer->drawAlphaBlend(context, handleArea);
    }
    if (handle != nullptr) {
        handle->drawTransparent(context, handleArea);
    }
    setDirty(false);
}
