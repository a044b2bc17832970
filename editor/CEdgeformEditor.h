#pragma once
// The Edgeform window: the panel, its controls, their binding to the parameters, the
// mono and stereo arrangements and the meters.

#include <array>
#include <cstdint>

#include "editor/CCorvelEditor.h"
#include "editor/EdgeformLayout.h"

class CEdgeformEffect;
class CStateButton;
class CHandleSlider;
class CPointerKnob;
class CValueDisplay;
class CPeakMeter;
class CGainChangeMeter;
class CClipLight;
class CMeterOverlay;

/// The product editor. Lives as long as the effect; the controls exist only while the
/// window is open. [main thread], except the notifications (see the base).
class CEdgeformEditor : public CCorvelEditor {
public:
    explicit CEdgeformEditor(CEdgeformEffect* effect);
    ~CEdgeformEditor() override;

    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    void valueChanged(CDrawContext* context, CControl* control) override;
    void applyClipHoldMode() override;
    bool ditherMenuState() const override;
    void setDitherFromMenu(bool enabled) override;
    /// Drops the editor's reference to one of its bitmaps, clearing the pointer when that
    /// was the last one.
    virtual void releaseBitmap(CBitmap*& bitmap);

    int32_t getChannelCount() const { return channelCount; }
    /// Meter refresh: at most every 40 ms while audio arrives, and again every 40 ms once
    /// no audio came for 1.28 s (the meters then fall to rest).
    static constexpr uint32_t kRefreshIntervalMs = 40;
    static constexpr uint32_t kStaleAfterMs = 32 * kRefreshIntervalMs;

    // Controls while open (null otherwise), for tests and the preset bar.
    CStateButton* getInSwitch() const { return inButton; }
    CHandleSlider* getSlider(int32_t i) const { return sliders[static_cast<size_t>(i)]; }
    CPointerKnob* getKnob(int32_t i) const { return knobs[static_cast<size_t>(i)]; }
    /// Read-out of parameter index 1 to 8.
    CValueDisplay* getReadout(int32_t parameter) const;
    CPeakMeter* getPeakMeter(int32_t i) const { return peakMeters[static_cast<size_t>(i)]; }
    CGainChangeMeter* getGainMeter() const { return gainMeter; }
    CClipLight* getClipLight(int32_t i) const { return clipLights[static_cast<size_t>(i)]; }
    CMeterOverlay* getOverlay(int32_t i) const { return overlays[static_cast<size_t>(i)]; }

protected:
    void showParameter(int32_t index, float value) override;
    void applyChannelCount(int32_t channels) override;

private:
    /// Reads the meters when a refresh is due.
    void refreshMeters();
    void loadWindowBitmaps();
    void releaseWindowBitmaps();

    CEdgeformEffect* edgeformEffect;
    CBitmap* background = nullptr;
    std::array<CBitmap*, 5> presetImages{};
    int32_t channelCount = 2;

    CStateButton* inButton = nullptr;
    std::array<CHandleSlider*, 4> sliders{};
    std::array<CPointerKnob*, 4> knobs{};
    std::array<CValueDisplay*, 9> readouts{};   ///< by parameter index; 0 unused
    std::array<CPeakMeter*, 4> peakMeters{};
    CGainChangeMeter* gainMeter = nullptr;
    std::array<CClipLight*, 4> clipLights{};
    std::array<CMeterOverlay*, 4> overlays{};

    /// One group of controls moved between a stereo and a mono place, or taken out in mono.
    struct LayoutEntry {
        CView* view = nullptr;
        CRect mono;
        CRect stereo;
    };
    std::array<LayoutEntry, 8> moved{};
    std::array<CView*, 4> removedInMono{};

    // Window bitmaps, loaded in open and released once the controls hold them.
    std::array<CBitmap*, 11> windowBitmaps{};

    uint32_t lastRefresh = 0;
    bool stale = true;
};
