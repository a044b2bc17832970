#pragma once
// What an effect tells the host it runs in, and the little it asks about it. Each
// plug-in format face implements it in its own terms; the effect knows no format.

#include <cstddef>
#include <cstdint>

namespace corvel {

/// The effect's host. The effect calls it from the thread its own caller is on: edits and
/// gestures from its window and preset bar on the main thread (an edit may also come from
/// whichever thread loads a program), the latency from activation and option changes on the
/// main thread, the size request from the window on the main thread. No call may block.
class EffectHost {
public:
    virtual ~EffectHost() = default;

    /// The effect itself set parameter `index` to the normalised `value` (never NaN; what the
    /// effect was handed out of 0..1 is passed on as handed, the effect keeps it clamped):
    /// an edit in its window, a program or compare slot applied. The host records it.
    virtual void parameterEdited(int32_t index, float value) = 0;
    /// A resume re-applied the playing program: parameter `index` holds `value` again, which
    /// the host already has. A host that does not want to hear it again ignores it.
    virtual void parameterRestated(int32_t /*index*/, float /*value*/) {}
    /// The user starts or ends an edit of parameter `index`; answers whether the host took it.
    virtual bool gestureBegan(int32_t index) = 0;
    virtual bool gestureEnded(int32_t index) = 0;
    /// The effect's latency is now `samples` frames (at the rate it was last given).
    virtual void latencyChanged(int32_t samples) = 0;
    /// The window asks to be `width` × `height` pixels; false when the host refuses.
    virtual bool resizeRequested(int32_t width, int32_t height) = 0;

    /// The host's product and vendor names, cut to `size` bytes and terminated; false, with
    /// "" written, when it gives none. The vendor's version number; 0 when unknown.
    virtual bool productName(char* text, size_t size) = 0;
    virtual bool vendorName(char* text, size_t size) = 0;
    virtual int32_t vendorVersion() = 0;

    /// Whether the host feeds input channel `index` (`output` false) or takes output channel
    /// `index`; the effect runs with the connected channels from the first. A host that does
    /// not say connects every channel.
    virtual bool channelConnected(bool /*output*/, int32_t /*index*/) { return true; }
};

}  // namespace corvel
