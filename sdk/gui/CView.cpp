#include "sdk/gui/CView.h"

#include "sdk/gui/CBitmap.h"
#include "sdk/gui/CFrame.h"

CView::CView(const CRect& viewSize) : size(viewSize), mouseableArea(viewSize) {}

CView::~CView()
{
    if (background != nullptr) {
        background->forget();
    }
}

void CView::draw(CDrawContext* context)
{
    if (background != nullptr) {
        background->draw(context, size);
    }
    setDirty(false);
}

CMouseEventResult CView::onMouseDown(CPoint& /*where*/, const int32_t& /*buttons*/)
{
    return CMouseEventResult::kNotHandled;
}

CMouseEventResult CView::onMouseMoved(CPoint& /*where*/, const int32_t& /*buttons*/)
{
    return CMouseEventResult::kNotHandled;
}

CMouseEventResult CView::onMouseUp(CPoint& /*where*/, const int32_t& /*buttons*/)
{
    return CMouseEventResult::kNotHandled;
}

bool CView::onWheel(const CPoint& /*where*/, float /*distance*/, const int32_t& /*buttons*/)
{
    return false;
}

int32_t CView::onKeyDown(const CKeyCode& /*key*/)
{
    return -1;
}

int32_t CView::onKeyUp(const CKeyCode& /*key*/)
{
    return -1;
}

void CView::setDirty(bool isDirty)
{
    dirty = isDirty;
    // Clearing the mark asks for no redraw, so draw can end with setDirty(false) without causing
    // another one.
    if (isDirty) {
        invalidate();
    }
}

void CView::setViewSize(const CRect& newSize, bool doInvalidate)
{
    // Once for the old place and once for the new, as invalidate uses the current size.
    // mouseableArea is not moved along.
    if (doInvalidate) {
        invalidate();
    }
    size = newSize;
    if (doInvalidate) {
        invalidate();
    }
}

void CView::setVisible(bool isVisible)
{
    if (visible != isVisible) {
        visible = isVisible;
        invalidate();
    }
}

void CView::setBackground(CBitmap* bitmap)
{
    // The new reference is taken first, so setting the same bitmap again cannot release its last
    // reference.
    if (bitmap != nullptr) {
        bitmap->remember();
    }
    if (background != nullptr) {
        background->forget();
    }
    background = bitmap;
    setDirty();
}

void CView::invalidate()
{
    // Without a frame there is nothing to redraw.
    if (frame != nullptr && frame != this) {
        frame->invalidRect(size);
    }
}
