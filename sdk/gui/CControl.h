#pragma once
// A view with a value that reports user changes to a listener.

#include <cstdint>

#include "sdk/gui/CControlListener.h"
#include "sdk/gui/CView.h"

/// A control: a value between a minimum and a maximum (0 and 1 by default), a default
/// value that a reset returns to, a tag that tells the listener which control spoke, and
/// a wheel increment. Edits by the user are bracketed by beginEdit / endEdit, which go
/// through the frame's editor to the effect and the host. [main thread]
class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
             CBitmap* background = nullptr);
    ~CControl() override;

    virtual void setValue(float newValue);
    float getValue() const { return value; }
    void setMin(float minimum) { vmin = minimum; }
    float getMin() const { return vmin; }
    void setMax(float maximum) { vmax = maximum; }
    float getMax() const { return vmax; }
    void setDefaultValue(float newDefault) { defaultValue = newDefault; }
    float getDefaultValue() const { return defaultValue; }
    void setTag(int32_t newTag) { tag = newTag; }
    int32_t getTag() const { return tag; }
    void setListener(CControlListener* newListener) { listener = newListener; }
    CControlListener* getListener() const { return listener; }
    void setWheelInc(float increment) { wheelInc = increment; }
    float getWheelInc() const { return wheelInc; }

    /// Brings the value into the control's range (some controls parse their text here).
    virtual void bounceValue();
    /// Left button with Control resets to the default value: answers true when it did.
    virtual bool checkDefaultValue(int32_t buttons);

    /// Tells the editor (and so the host) that a user edit of this control's parameter
    /// starts or ends. Pairs are kept even when the window closes in between.
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editing; }
    void cancelGesture() override;

    /// Reports a user change to the listener.
    void notifyListener();

protected:
    CControlListener* listener;
    int32_t tag;
    float value = 0.0f;
    float vmin = 0.0f;
    float vmax = 1.0f;
    float defaultValue = 0.5f;
    float wheelInc = 0.1f;
    bool editing = false;
};
