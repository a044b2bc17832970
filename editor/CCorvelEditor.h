#pragma once
// The reusable editor base of the effect family: notifications from the effect, the
// options menu, the hand-over of values between threads, and the hooks a product
// editor fills in.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "CommonPluginCode/CEffectObserver.h"
#include "CommonPluginCode/CPresetBarObserver.h"
#include "CommonPluginCode/EffectEditor.h"
#include "presets/EditorSettings.h"
#include "sdk/gui/AEffGUIEditor.h"
#include "sdk/gui/CControlListener.h"

class CCorvelEffect;
class COptionMenu;
class COptionsButton;
class CValueDisplay;
class CBitmap;
class CPresetBar;
class CPresetHost;
class CSettingsStore;

/// Editor base: the effect's editor (it registers itself with the effect, which owns it
/// from then on), on the kit's frame. Construction and every host request run on the
/// host's user-interface thread. The effect's notifications may come from any thread: on
/// the user-interface thread while the window is open they act at once; from any other
/// thread they are stored in atomics and act at the next idle, so no other thread ever
/// touches a control.
class CCorvelEditor : public AEffGUIEditor,
                      public corvel::EffectEditor,
                      public CEffectObserver,
                      public CControlListener {
public:
    static constexpr int32_t kMaxParameters = 32;
    /// Entries the editor puts in the options menu before the button's About entries.
    static constexpr int32_t kEditorMenuEntries = 7;

    CCorvelEditor(CCorvelEffect* effect, const char* productName, const char* settingsName);
    ~CCorvelEditor() override;

    CCorvelEffect* getEffect() const { return corvelEffect; }
    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    /// The window's size in pixels at the zoom it has, or will open at.
    bool getSize(int32_t& width, int32_t& height) override;
    bool keyDown(int32_t character, uint8_t virtualKey, uint8_t modifiers) override;
    bool keyUp(int32_t character, uint8_t virtualKey, uint8_t modifiers) override;
    bool setKnobMode(int32_t mode) override { return AEffGUIEditor::setKnobMode(mode); }
    bool onWheel(float distance) override { return AEffGUIEditor::onWheel(distance); }
    /// User edit brackets of a parameter, passed to the effect and its host.
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;
    /// The host's scale (1.0 = 100 %). An unusable one (0, negative, NaN, above 8) is
    /// refused, and the next source decides. While the window is open a new zoom is
    /// applied at the next idle, as a choice from the menu is.
    bool setHostScale(float scale) override;

    /// The zoom the window has, or opens at, in percent.
    int32_t getZoom() const { return zoom; }
    /// The user's zoom choice (0 "Auto", or an offered zoom), as from the options menu:
    /// kept in the settings, and applied at the next idle. The window asks the host to
    /// resize it; a host that refuses keeps the old zoom, and the window says so.
    void chooseZoom(int32_t percent);
    /// Who asks the host for a new window size in pixels (a window made apart from the
    /// effect's host); false when the host refuses. Without one, the effect's host is asked.
    void setResizeHandler(std::function<bool(int32_t width, int32_t height)> handler)
    {
        resizeHandler = std::move(handler);
    }
    /// Positions of the options menu's "Zoom" submenu entry and its list.
    int32_t getZoomEntry() const { return zoomEntry; }
    COptionMenu* getZoomMenu() const { return zoomMenu; }

    // -- Effect notifications [any thread] ----------------------------------------------
    void engineReady(bool ready) override;
    void bypassChanged(bool bypassed) override;
    void suspendedChanged(bool suspended) override;
    void parameterChanged(int32_t index, float value) override { setParameter(index, value); }
    void setDitherMenuCheck(bool checked) override;
    void setChannelCount(int32_t channels) override;
    void setParameter(int32_t index, float value) override;
    /// Shows the effect's message inside the window while it is open.
    bool showMessage(const char* text, const char* caption) override;

    // -- Hooks ----------------------------------------------------------------------------
    /// The channel arrangement changed; empty here.
    virtual void channelCountChanged(int32_t /*channels*/) {}
    /// Builds the options button with its menu and about box and adds it to the frame.
    virtual void createOptionsMenu(const CRect& area, CControlListener* menuListener, int32_t tag,
                                   CBitmap* aboutImage, const char* version, int32_t aboutPlacement);
    /// The preset bar and the compare button, from the button images (0 Load, 1 previous,
    /// 2 next, 3 unused, 4 Save, 5 Browse, 6 Delete, 7 A/B), then the compare state and the
    /// program name from the effect.
    virtual void createPresetControls(const std::array<CBitmap*, 8>& images);
    /// The settings store of `settingsName`, which reads the stored settings.
    virtual std::unique_ptr<CSettingsStore> createSettingsStore(const std::string& name);
    /// A choice in the options menu (or a click on the about box).
    virtual void optionsMenuChanged(CControl* control);
    /// "Version: <version> for VST Native".
    virtual std::string makeVersionText(const char* version) const;
    /// Passes the clip-light hold mode to the lights; empty here.
    virtual void applyClipHoldMode() {}
    /// A chosen options-menu entry this base does not know.
    virtual void otherOptionChosen(int32_t /*position*/, CControl* /*control*/) {}
    /// The dither state the menu shows when it is built, and the menu's dither choice.
    virtual bool ditherMenuState() const { return false; }
    virtual void setDitherFromMenu(bool /*enabled*/) {}
    /// The current setting was changed in the window (the preset bar marks it).
    virtual void presetSettingEdited();
    /// The "Show Preset Name Path" option changed.
    virtual void showPresetsPathChanged();
    /// One value read-out of parameter `index`, added to `frame`.
    virtual CValueDisplay* createValueDisplay(CFrame* frame, const CRect& area, int32_t index);

    const EditorSettings& getSettings() const { return settings; }
    const std::string& getProductName() const { return productName; }
    COptionsButton* getOptionsButton() const { return optionsButton; }
    CPresetBar* getPresetBar() const { return presetBar.get(); }
    const std::string& getDefaultPresetsFolder() const { return defaultPresetsFolder; }

protected:
    /// Shows a parameter value in the controls [main thread, window open].
    virtual void showParameter(int32_t /*index*/, float /*value*/) {}
    /// Applies the channel arrangement [main thread].
    virtual void applyChannelCount(int32_t /*channels*/) {}
    bool onUserInterfaceThread() const
    {
        return std::this_thread::get_id() == uiThread.load(std::memory_order_relaxed);
    }
    /// Passes the three state flags to the options button.
    void showEffectState();
    /// The zoom the sources give now for a window in `parent` (0: not known yet).
    int32_t zoomFor(uintptr_t parent);
    /// Applies a zoom choice or host scale that came in while the window was open.
    void applyZoomRequest();
    void showZoomChecks();
    /// Applies what other threads left for the window.
    void applyPending();

    /// Closes the preset bar, handing the compare state and the shown name to the effect.
    void closePresetControls();

    CCorvelEffect* corvelEffect;
    std::string productName;
    std::string settingsName;
    EditorSettings settings;
    std::string defaultPresetsFolder;
    std::unique_ptr<CSettingsStore> settingsStore;
    std::unique_ptr<CPresetHost> presetHost;
    std::unique_ptr<CPresetBar> presetBar;
    /// What the effect reaches the bar through: null while no window is open.
    CPresetBarObserver* presetBarLink = nullptr;
    COptionsButton* optionsButton = nullptr;
    int32_t ditherEntry = 0;
    int32_t firstClipEntry = 2;
    int32_t pathEntry = 6;
    int32_t addedEntries = 0;
    COptionMenu* zoomMenu = nullptr; ///< the "Zoom" submenu, owned by the options button
    int32_t zoomEntry = -1;
    int32_t zoom = 100;
    float hostScale = 0.0f;
    bool zoomRequested = false;
    std::function<bool(int32_t, int32_t)> resizeHandler;
    int32_t choiceBeforeRequest = 0; ///< the zoom setting a refused resize goes back to

    std::atomic<bool> windowOpen{false};
    std::atomic<bool> engineReadyFlag{false};
    std::atomic<bool> bypassFlag{false};
    std::atomic<bool> suspendedFlag{true};
    std::atomic<bool> ditherChecked{false};
    std::atomic<int32_t> requestedChannels{2};

private:
    /// The thread the window runs on: the one that opened it last.
    std::atomic<std::thread::id> uiThread;
    std::atomic<uint32_t> pendingMask{0};
    std::atomic<bool> pendingState{false};
    std::atomic<bool> pendingDither{false};
    std::atomic<bool> pendingChannels{false};
};
