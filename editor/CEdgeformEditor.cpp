/*
 * Builds and runs the window of one effect: a switch, sliders, knobs, read-outs, meters and clip
 * lights on a background image. open() always builds the two-channel arrangement, then lets
 * applyChannelCount() turn it into the mono one if the effect runs with one channel. A control's
 * change goes through valueChanged() to the effect, and the effect's values come back through
 * showParameter(). idle() applies what other threads left and then refreshes the meters. The
 * control pointers are valid only between open() and close(), which sets them to null again.
 */
#include "editor/CEdgeformEditor.h"

#include "editor/CClipLight.h"
#include "editor/CGainChangeMeter.h"
#include "editor/CHandleSlider.h"
#include "editor/CMeterOverlay.h"
#include "editor/COptionsButton.h"
#include "editor/CPeakMeter.h"
#include "editor/CPointerKnob.h"
#include "editor/CStateButton.h"
#include "editor/CValueDisplay.h"
#include "effect/CEdgeformEffect.h"
#include "effect/EdgeformParameters.h"
#include "effect/EdgeformVersion.h"
#include "presets/CPresetBar.h"
#include "sdk/gui/CBitmap.h"
#include "sdk/gui/CFrame.h"

using namespace edgeform::layout;

namespace {

// The highest frame in the map below is 3, so the switch image needs four frames.
constexpr int32_t kInSwitchFrames = 4;
// Frame shown for each visual state: off, off pressed, on, on pressed, label, label pressed.
constexpr int32_t kInSwitchFrameMap[6] = {0, 3, 2, 1, 0, 1};
constexpr CColor kBlack{0, 0, 0, 255};
constexpr CColor kMagenta{255, 0, 255, 255};
constexpr CColor kWhite{255, 255, 255, 255};

// Indices into the window bitmaps loaded at open.
enum WindowBitmap : size_t {
    // Plain kIn in this file is this bitmap slot; the parameter is written edgeform::kIn. The two
    // must not be swapped, since both convert to numbers without a complaint.
    kIn,
    kClipUnlit,
    kClipLit,
    kGainUnlit,
    kGainLit,
    kPeakUnlit,
    kPeakLit,
    kStrip,
    kCap,
    kHandle,
    kShadow,
};
// Must keep the order of WindowBitmap, as loadWindowBitmaps() fills each slot from the same place
// in this table.
constexpr int32_t kWindowBitmapIds[11] = {kInSwitchImage,      kClipUnlitImage,     kClipLitImage,
                                          kGainMeterUnlitImage, kGainMeterLitImage,  kPeakMeterUnlitImage,
                                          kPeakMeterLitImage,  kScaleStripImage,    kResetCapImage,
                                          kSliderHandleImage,  kSliderShadowImage};
// Places 0 to 3 are the preset bar's faces, picked by number in open(); place 4 is the about
// image, which kAboutImageSlot names.
constexpr int32_t kPresetImageIds[5] = {kPresetButtonImage, kPresetWideButtonImage, kPresetPreviousImage,
                                        kPresetNextImage, kAboutImage};
constexpr size_t kAboutImageSlot = 4;

}  // namespace

// The background is loaded here and not at open, because its size is the window's unit size, which
// getSize() and the zoom need before any window exists. These images last as long as the editor,
// unlike the window bitmaps.
CEdgeformEditor::CEdgeformEditor(CEdgeformEffect* effect)
    : CCorvelEditor(effect, "Corvel Edgeform", "Edgeform (Native)"), edgeformEffect(effect)
{
    background = new CBitmap(kBackgroundImage);
    setUnitSize(background->getWidth(), background->getHeight());
    for (size_t i = 0; i < presetImages.size(); ++i) {
        presetImages[i] = new CBitmap(kPresetImageIds[i]);
    }
}

// Closes here, while this class still exists: from the base destructor a virtual call would no
// longer reach this close(). The images are released after the controls that draw with them.
CEdgeformEditor::~CEdgeformEditor()
{
    close();
    releaseBitmap(background);
    for (CBitmap*& image : presetImages) {
        releaseBitmap(image);
    }
}

// Gives up this editor's one reference. The count is read before forget(), because the bitmap may
// be gone after it. The pointer becomes null only if this was the last reference; otherwise it
// still points at a bitmap that others hold.
void CEdgeformEditor::releaseBitmap(CBitmap*& bitmap)
{
    if (bitmap == nullptr) {
        return;
    }
    const bool last = bitmap->getReferenceCount() == 1;
    bitmap->forget();
    if (last) {
        bitmap = nullptr;
    }
}

CValueDisplay* CEdgeformEditor::getReadout(int32_t parameter) const
{
    // Only parameters 1 to 8 have a read-out. The array is indexed by the parameter itself, so its
    // place 0 stays unused.
    if (parameter < 1 || parameter > 8) {
        return nullptr;
    }
    return readouts[static_cast<size_t>(parameter)];
}

void CEdgeformEditor::loadWindowBitmaps()
{
    for (size_t i = 0; i < windowBitmaps.size(); ++i) {
        windowBitmaps[i] = new CBitmap(kWindowBitmapIds[i]);
    }
    windowBitmaps[kStrip]->setTransparentColor(kBlack);
    windowBitmaps[kCap]->setTransparentColor(kBlack);
    windowBitmaps[kHandle]->setTransparentColor(kMagenta);
    windowBitmaps[kShadow]->setTransparentColor(kWhite);
    windowBitmaps[kShadow]->setNoAlpha(false);
}

// Called at the end of building, when each control that needs a bitmap has been made. Calling it
// earlier would leave the later controls with null images.
void CEdgeformEditor::releaseWindowBitmaps()
{
    for (CBitmap*& bitmap : windowBitmaps) {
        releaseBitmap(bitmap);
        bitmap = nullptr;   // the controls hold their own references now
    }
}

// Returns false if the window is already open or the frame can't be opened. The frame, the
// bitmaps, the controls and the channel arrangement are made in that order, and windowOpen is set
// only when every control exists, so a notification from another thread can't act on a half-built
// window.
bool CEdgeformEditor::open(void* parentWindow)
{
    if (frame != nullptr) {
        return false;
    }
    // Comes before the frame is made, because it sets the scale that getScale() returns.
    CCorvelEditor::open(parentWindow);
    auto* newFrame = new CFrame(CRect(0, 0, getUnitWidth(), getUnitHeight()), this, getScale());
    if (!newFrame->open(reinterpret_cast<uintptr_t>(parentWindow))) {
        // No display, or the host's window is gone: no editor, nothing changed.
        delete newFrame;
        return false;
    }
    // Set only after the frame has opened, so elsewhere a non-null frame means there is a window.
    frame = newFrame;
    loadWindowBitmaps();
    frame->setBackground(background);

    const corvel::ParameterDescriptor* table = edgeform::kEdgeformParameters;
    // Gives a control its value from the effect and its default from the table before it joins the
    // frame. The read-outs are not bound here; they get their values from the showParameter() loop
    // at the end.
    auto bind = [this, table](CControl* control, int32_t index) {
        control->setValue(edgeformEffect->getParameter(index));
        control->setDefaultValue(table[index].defaultValue);
        frame->addView(control);
    };

    inButton = new CStateButton(kInSwitch, this, edgeform::kIn, windowBitmaps[kIn], kInSwitchFrames,
                                CStateButton::kSwitchSequence, -1, kInSwitchFrameMap);
    bind(inButton, edgeform::kIn);

    for (size_t i = 0; i < sliders.size(); ++i) {
        const CRect& area = kSliders[i];
        const int32_t index = kSliderParameters[i];
        // The travel ends one handle height above the area's bottom, so that the whole handle
        // stays inside at its lowest point.
        sliders[i] = new CHandleSlider(area, this, index, area.top, area.bottom - kHandleHeight,
                                       windowBitmaps[kHandle], windowBitmaps[kShadow], background,
                                       CPoint(area.left, area.top), kBottom | kVertical);
        sliders[i]->setFreeClick(false);
        sliders[i]->setDrawTransparentHandle(true);
        bind(sliders[i], index);
        readouts[static_cast<size_t>(index)] = createValueDisplay(frame, kSliderReadouts[i], index);
    }
    for (size_t i = 0; i < knobs.size(); ++i) {
        const CRect& area = kKnobs[i];
        const int32_t index = kKnobParameters[i];
        knobs[i] = new CPointerKnob(area, this, index, background, CPoint(area.left, area.top));
        knobs[i]->setParameterInfo(table[index].name, table[index].minValue, table[index].maxValue,
                                   table[index].curve);
        bind(knobs[i], index);
        readouts[static_cast<size_t>(index)] = createValueDisplay(frame, kKnobReadouts[i], index);
    }

    gainMeter = new CGainChangeMeter(kGainMeter, windowBitmaps[kGainLit], windowBitmaps[kGainUnlit]);
    frame->addView(gainMeter);
    for (size_t i = 0; i < peakMeters.size(); ++i) {
        peakMeters[i] = new CPeakMeter(kPeakMeters[i], windowBitmaps[kPeakLit], windowBitmaps[kPeakUnlit], 1);
        frame->addView(peakMeters[i]);
    }
    for (size_t i = 0; i < overlays.size(); ++i) {
        // Even places are caps and take clicks; odd places are strips and let the mouse alone.
        // With overlays 0 to 3, the caps are 0 and 2.
        const bool cap = i % 2 == 0;
        overlays[i] = new CMeterOverlay(kOverlays[i], this, kOverlayTags[i], windowBitmaps[cap ? kCap : kStrip],
                                        background);
        overlays[i]->setMouseEnabled(cap);
        frame->addView(overlays[i]);
    }
    for (size_t i = 0; i < clipLights.size(); ++i) {
        // The lights of a pair sit toward each other: the left one right-aligned.
        const int32_t alignment = i % 2 == 0 ? CClipLight::kAlignRight : CClipLight::kAlignLeft;
        clipLights[i] = new CClipLight(kClipLights[i], this, kClipLightTags[i], windowBitmaps[kClipUnlit],
                                       windowBitmaps[kClipLit], alignment, background);
        frame->addView(clipLights[i]);
    }

    createOptionsMenu(kOptionsButton, this, kOptionsTag, presetImages[kAboutImageSlot], edgeform::kVersionText,
                      COptionsButton::kAboutCentred);
    if (optionsButton != nullptr) {
        optionsButton->setBypassText("Byp");
    }
    // The bar's images: Load, Save, Browse and Delete share one face; previous, next and
    // A/B have their own.
    CBitmap* const face = presetImages[0];
    // The places are those the preset bar expects: 0 Load, 1 previous, 2 next, 3 unused, 4 Save, 5
    // Browse, 6 Delete and 7 A/B.
    createPresetControls({face, presetImages[2], presetImages[3], nullptr, face, face, face, presetImages[1]});

    releaseWindowBitmaps();

    // Each entry holds a view with its mono and its stereo place. Channels 0 and 2 stay in mono
    // and move; their partners 1 and 3 are listed in removedInMono instead.
    moved = {{{peakMeters[0], kMonoMeter0, kPeakMeters[0]},
              {peakMeters[2], kMonoMeter2, kPeakMeters[2]},
              {overlays[0], kMonoOverlays[0], kOverlays[0]},
              {overlays[1], kMonoOverlays[1], kOverlays[1]},
              {overlays[2], kMonoOverlays[2], kOverlays[2]},
              {overlays[3], kMonoOverlays[3], kOverlays[3]},
              {clipLights[0], kMonoClipLight0, kClipLights[0]},
              {clipLights[2], kMonoClipLight2, kClipLights[2]}}};
    removedInMono = {peakMeters[1], peakMeters[3], clipLights[1], clipLights[3]};

    // Must come before the showParameter() calls, which return at once while this is false. The
    // state is shown again right after it, because a change that came in while the controls were
    // being built was only stored.
    windowOpen.store(true, std::memory_order_relaxed);
    showEffectState();

    // The window was built for two channels; this applies the mono arrangement exactly
    // when the effect runs with one.
    const int32_t wanted = requestedChannels.load(std::memory_order_relaxed);
    // The new controls stand in their stereo places, whatever the last window had. If a 1 were
    // left here from that window, applyChannelCount(1) would see no change and leave the stereo
    // layout in place.
    channelCount = 2;
    applyChannelCount(wanted);

    applyClipHoldMode();
    // Runs through all parameters, which gives the read-outs their first values.
    for (int32_t index = 0; index < edgeform::kEdgeformParameterCount; ++index) {
        showParameter(index, edgeformEffect->getParameter(index));
    }
    frame->redraw();
    return true;
}

// Does nothing without a frame, so the destructor can call it after a normal close. The pointers
// are cleared after the base class has closed the window, so that later calls find null and not a
// destroyed control.
void CEdgeformEditor::close()
{
    if (frame == nullptr) {
        return;
    }
    windowOpen.store(false, std::memory_order_relaxed);
    if (channelCount == 1) {
        // Out of the frame, so the frame does not destroy them.
        for (CView*& view : removedInMono) {
            delete view;
            view = nullptr;
        }
    }
    CCorvelEditor::close();
    inButton = nullptr;
    sliders.fill(nullptr);
    knobs.fill(nullptr);
    readouts.fill(nullptr);
    peakMeters.fill(nullptr);
    gainMeter = nullptr;
    clipLights.fill(nullptr);
    overlays.fill(nullptr);
    moved = {};
    removedInMono.fill(nullptr);
}

// The controls take the value as passed, while the read-out takes the real value from the effect.
// A parameter belongs to a slider or a knob, so both tables are searched; the switch has no
// read-out and returns early.
void CEdgeformEditor::showParameter(int32_t index, float value)
{
    if (frame == nullptr || !windowOpen.load(std::memory_order_relaxed)) {
        return;
    }
    const float real = edgeformEffect->getRealValue(index);
    if (index == edgeform::kIn) {
        inButton->setValue(value);
        return;
    }
    for (size_t i = 0; i < 4; ++i) {
        if (kSliderParameters[i] == index) {
            sliders[i]->setValue(value);
        }
        if (kKnobParameters[i] == index) {
            knobs[i]->setValue(value);
        }
    }
    if (CValueDisplay* readout = getReadout(index)) {
        readout->setValue(real);
    }
}

// Sorts a change by the control's tag: the preset bar, the clip lights, the options button, and
// last the parameters, whose tag is their index. Tags outside the parameter range end here without
// reaching the effect.
void CEdgeformEditor::valueChanged(CDrawContext* /*context*/, CControl* control)
{
    if (frame == nullptr || control == nullptr) {
        return;
    }
    const int32_t tag = control->getTag();
    // The preset bar gets every change first; it handles tags 9000 to 9008.
    if (presetBar != nullptr && presetBar->handleControl(control, tag)) {
        return;
    }
    switch (tag) {
    // Any of these three tags turns off both lights of the first pair, and the next three do the
    // same for the second pair.
    case 18:
    case 19:
    case 30:
        clipLights[0]->setLit(false);
        clipLights[1]->setLit(false);
        return;
    case 22:
    case 23:
    case 34:
        clipLights[2]->setLit(false);
        clipLights[3]->setLit(false);
        return;
    case kReservedTag:
        return;
    case kOptionsTag:
        optionsMenuChanged(control);
        return;
    default:
        break;
    }
    if (tag < 0 || tag >= edgeform::kEdgeformParameterCount) {
        return;
    }
    // Brings the value back into the control's range before it is read below, so the effect
    // doesn't get one from beyond the ends. A switch is left out.
    if (!edgeform::kEdgeformParameters[tag].isSwitch) {
        control->bounceValue();
    }
    // The effect gets the new value before the preset bar marks the setting as edited.
    edgeformEffect->setParameterAutomated(tag, control->getValue());
    presetSettingEdited();
}

// Anything other than 1 counts as stereo, so 0 or 6 gives 2. An unchanged count returns early,
// which keeps views from being added or removed twice.
void CEdgeformEditor::applyChannelCount(int32_t channels)
{
    const int32_t n = channels == 1 ? 1 : 2;
    if (n == channelCount) {
        return;
    }
    channelCount = n;
    if (frame == nullptr || !windowOpen.load(std::memory_order_relaxed)) {
        return;   // the next open applies it
    }
    for (LayoutEntry& entry : moved) {
        if (entry.view == nullptr) {
            continue;
        }
        const CRect& place = n == 1 ? entry.mono : entry.stereo;
        // The area that takes the mouse is set along with the drawn one; otherwise a moved light
        // would still be clicked at its old place.
        entry.view->setViewSize(place);
        entry.view->setMouseableArea(place);
    }
    for (CView* view : removedInMono) {
        if (view == nullptr) {
            continue;
        }
        if (n == 2) {
            frame->addView(view);
        } else {
            frame->removeView(view, true);
        }
    }
    channelCountChanged(n);
    // The whole frame is drawn again, because the moved views leave their old picture behind.
    frame->setBackground(background);
    frame->redraw();
}

void CEdgeformEditor::applyClipHoldMode()
{
    // Can run while no window is open, when the pointers are null; open() calls it again for new
    // lights.
    for (CClipLight* light : clipLights) {
        if (light != nullptr) {
            light->setHoldMode(settings.overMode);
        }
    }
}

bool CEdgeformEditor::ditherMenuState() const
{
    return edgeformEffect->getDitherMenuState();
}

void CEdgeformEditor::setDitherFromMenu(bool enabled)
{
    edgeformEffect->setDitherEnabled(enabled);
}

// Takes the base class's steps itself and adds the error report and the meters. The frame is
// checked again after the steps that may close the window, and the meters wait until the engine is
// ready.
void CEdgeformEditor::idle()
{
    if (frame == nullptr) {
        return;
    }
    applyPending();
    if (presetBar != nullptr) {
        presetBar->idle();
    }
    if (frame == nullptr) {
        return;
    }
    AEffGUIEditor::idle();
    edgeformEffect->reportLatchedError();
    if (frame != nullptr && engineReadyFlag.load(std::memory_order_relaxed)) {
        refreshMeters();
    }
}

// Refreshes at most once per kRefreshIntervalMs. When audio stops, the meters first hold; once the
// last refresh is older than kStaleAfterMs they are read again at the normal rate, until the
// effect processes once more.
void CEdgeformEditor::refreshMeters()
{
    const uint32_t now = getTicks();
    // Unsigned subtraction stays right when the tick count wraps: from 4294967290 to 4 gives 10.
    const uint32_t elapsed = now - lastRefresh;
    if (elapsed > kStaleAfterMs) {
        // Stays set after the refresh below has made the elapsed time short again; only new
        // processing clears it.
        stale = true;
    }
    if (edgeformEffect->hasProcessedSinceQuery()) {
        stale = false;
    } else if (!stale) {
        return;
    }
    if (elapsed < kRefreshIntervalMs) {
        return;
    }
    lastRefresh = now;
    const bool stereo = channelCount == 2;
    for (int32_t channel = 0; channel < 4; ++channel) {
        // Channels 1 and 3 are the second of each pair and have no place in the mono window.
        if (!stereo && (channel == 1 || channel == 3)) {
            continue;
        }
        bool clip = false;
        const double peak = edgeformEffect->readMeter(channel, &clip);
        peakMeters[static_cast<size_t>(channel)]->setValue(static_cast<float>(peak));
        // Sent at each refresh, also without a clip: 1.0 lights it, and a 0.0 lets the light run
        // its hold time and go out.
        clipLights[static_cast<size_t>(channel)]->setValue(clip ? 1.0f : 0.0f);
    }
    gainMeter->setValue(static_cast<float>(edgeformEffect->readGainChangeMeter()));
}
