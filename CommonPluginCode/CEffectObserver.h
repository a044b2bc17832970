#pragma once
// What the effect tells its editor. The editor implements it; an effect without an
// editor has no observer and skips every notification.

#include <cstdint>

/// Effect-to-editor notifications. [main thread], except that a host's channel rule may
/// suspend and resume the effect inside its first processing call.
class CEffectObserver {
public:
    virtual ~CEffectObserver() = default;

    /// The engine is (or is no longer) initialised and able to process.
    virtual void engineReady(bool ready) = 0;
    virtual void bypassChanged(bool bypassed) = 0;
    virtual void suspendedChanged(bool suspended) = 0;
    /// A parameter changed from any source; value is the clamped normalised value.
    virtual void parameterChanged(int32_t index, float value) = 0;
    /// A loaded state carried the dither setting; checked = dither enabled.
    virtual void setDitherMenuCheck(bool checked) = 0;
    /// The effect runs with this many channels (1 or 2).
    virtual void setChannelCount(int32_t channels) = 0;
    /// A message for the user (OK button only). Answers true when the observer showed it
    /// itself (inside an open window, without waiting); false leaves it to the effect.
    /// [main thread]
    virtual bool showMessage(const char* /*text*/, const char* /*caption*/) { return false; }
};
