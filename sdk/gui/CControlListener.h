#pragma once
// Who hears about a control's changes.

#include <cstdint>

class CControl;
class CDrawContext;

/// Receives every user change of the controls it listens to. [main thread]
class CControlListener {
public:
    virtual ~CControlListener() = default;
    /// The user changed `control`'s value (or clicked it, for buttons without a value).
    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
    /// A click with a modifier held; an answer other than 0 takes the click.
    virtual int32_t controlModifierClicked(CDrawContext* /*context*/, CControl* /*control*/, int32_t /*buttons*/)
    {
        return 0;
    }
};
