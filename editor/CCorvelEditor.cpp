/*
 * Joins an effect to its editor window: it takes the effect's notifications, runs the options menu
 * and the zoom, and hands the preset name and compare state back when the window closes. A
 * notification on the window's thread is applied at once if the window is open; one from another
 * thread leaves a pending flag or mask bit, which idle() picks up through applyPending(). A zoom
 * change in an open window waits for idle() too, because it closes and reopens the window. A
 * derived editor builds the frame and controls in its open() and then sets windowOpen, which
 * close() clears first.
 */
#include "editor/CCorvelEditor.h"

#include "CommonPluginCode/CCorvelEffect.h"
#include "editor/COptionsButton.h"
#include "editor/CValueDisplay.h"
#include "platform/NativeWindow.h"
#include "platform/UserFolders.h"
#include "presets/CPresetBar.h"
#include "presets/CPresetHost.h"
#include "presets/CSettingsStore.h"
#include "sdk/gui/CFrame.h"
#include "sdk/gui/CModalDialog.h"
#include "sdk/gui/COptionMenu.h"
#include "sdk/gui/EditorZoom.h"

namespace {

constexpr CColor kReadoutText{255, 255, 0, 255};
constexpr CColor kReadoutBackground{0, 0, 0, 255};

}  // namespace

// Null names become empty strings. With an empty settings name no store is made, so the default
// settings apply and nothing is written at the end. The default presets folder goes into the
// settings before the store reads them, and the two modes go to the effect afterwards, so that it
// gets the values that were read.
CCorvelEditor::CCorvelEditor(CCorvelEffect* effect, const char* product, const char* settingsKey)
    : corvelEffect(effect),
      productName(product != nullptr ? product : ""),
      settingsName(settingsKey != nullptr ? settingsKey : ""),
      uiThread(std::this_thread::get_id())
{
    defaultPresetsFolder = platform::defaultPresetsFolder(productName);
    settings.presetPath = defaultPresetsFolder;
    if (!settingsName.empty()) {
        settingsStore = createSettingsStore(settingsName);
    }
    if (corvelEffect != nullptr) {
        presetHost = std::make_unique<CPresetHost>(*corvelEffect);
        corvelEffect->setEditor(this);
        corvelEffect->setObserver(this);
        // The effect gets the address of the link, not the bar itself. Set once here, it follows
        // the bar as windows open and close, so this editor must clear it before it ends.
        corvelEffect->setBrowserLink(&presetBarLink);
        corvelEffect->setNoLatencyMode(settings.noLatencyMode != 0);
        corvelEffect->setChunkCompatibility(settings.backwardCompatibilityMode != 0);
    }
}

// A non-null effect must still be alive here, since getEditor() is called on it. If the effect
// holds another editor by now, its links belong to that one and are left as they are.
CCorvelEditor::~CCorvelEditor()
{
    closePresetControls();
    // An editor that ends while the effect still holds it (its product editor failed to
    // be made, or the effect is ending) leaves the effect nothing that points at it.
    if (corvelEffect != nullptr && corvelEffect->getEditor() == this) {
        corvelEffect->setEditor(nullptr);
        corvelEffect->setObserver(nullptr);
        corvelEffect->setBrowserLink(nullptr);
    }
    if (settingsStore != nullptr) {
        // Written only when a value changed: hosts create and destroy effects to scan them.
        settingsStore->write(settings);
    }
}

std::unique_ptr<CSettingsStore> CCorvelEditor::createSettingsStore(const std::string& name)
{
    auto store = std::make_unique<CSettingsStore>(name);
    store->read(settings);
    return store;
}

// Needs an open frame, so a derived editor calls it from its open() once the frame is set; without
// a frame or an effect it does nothing. closePresetControls() is the counterpart that carries the
// same state back.
void CCorvelEditor::createPresetControls(const std::array<CBitmap*, 8>& images)
{
    if (frame == nullptr || presetHost == nullptr || corvelEffect == nullptr) {
        return;
    }
    // A system-wide install's factory presets, for a user who has none yet.
    if (settings.presetPath == defaultPresetsFolder) {
        // Only the default folder is seeded; a folder the user has chosen is left as it is.
        platform::seedPresetsFolder(productName, defaultPresetsFolder);
    }
    presetBar = std::make_unique<CPresetBar>(settings.presetPath, defaultPresetsFolder, frame, this, *presetHost, images,
                                             frame->getViewSize().width());
    presetBarLink = presetBar.get();
    // The effect keeps the compare state between windows. closePresetControls() stored it there,
    // so a reopened window, also one reopened for a zoom change, goes on with the same slot.
    const CCorvelEffect::CompareState state = corvelEffect->getCompareState();
    presetBar->setCompareState(state.slotAClean != 0, state.slotBClean != 0, state.activeSlot);
    presetBar->showPresetName(presetHost->getProgramName().c_str(), true);
    presetBar->setShowPath(settings.showPresetsPath != 0);
}

// Reads everything from the bar first, then cuts the link, then writes to the effect, and destroys
// the bar last. A second call finds no bar and returns, so close() and the destructor can both
// call it.
void CCorvelEditor::closePresetControls()
{
    if (presetBar == nullptr) {
        return;
    }
    bool cleanA = true;
    bool cleanB = true;
    int32_t slot = 0;
    presetBar->getCompareState(cleanA, cleanB, slot);
    CCorvelEffect::CompareState state;
    state.slotAClean = cleanA ? 1 : 0;
    state.slotBClean = cleanB ? 1 : 0;
    state.activeSlot = slot;
    const std::string name = presetBar->displayName(false, false);
    // Without any preset the bar only shows a placeholder: the program keeps its own name
    // rather than being renamed "No Presets".
    const bool namesAPreset = presetBar->getTree() != nullptr;
    // Cut before the effect takes the values, so that nothing it does in those calls reaches the
    // closing bar through the link.
    presetBarLink = nullptr;
    if (corvelEffect != nullptr) {
        corvelEffect->setCompareState(state);
        if (namesAPreset) {
            presetHost->setProgramName(name);
        }
    }
    presetBar.reset();
}

void CCorvelEditor::presetSettingEdited()
{
    if (presetBar != nullptr) {
        presetBar->markEdited();
    }
}

void CCorvelEditor::showPresetsPathChanged()
{
    if (presetBar != nullptr) {
        presetBar->setShowPath(settings.showPresetsPath != 0);
    }
}

// Gathers the user's choice, the host's scale and the display's data for gui::chooseZoom(), which
// decides between them. The unit size must be set before this is called, as it is passed along to
// be weighed against the screen.
int32_t CCorvelEditor::zoomFor(uintptr_t parent)
{
    const platform::DisplayInfo display = platform::displayInfoFor(parent);
    gui::ZoomSources sources;
    sources.userChoice = settings.zoom;
    sources.hostScale = hostScale;
    sources.desktopScale = display.scale;
    sources.screenWidth = display.screenWidth;
    sources.screenHeight = display.screenHeight;
    return gui::chooseZoom(sources, getUnitWidth(), getUnitHeight());
}

bool CCorvelEditor::getSize(int32_t& width, int32_t& height)
{
    // A host may ask for the size before it opens the window, so the zoom is worked out here with
    // no parent known. With a frame the present zoom stands, even if a request is waiting, so the
    // answer matches the window on the screen.
    if (frame == nullptr) {
        zoom = zoomFor(0);
        setScale(zoom / 100.0);
    }
    return AEffGUIEditor::getSize(width, height);
}

bool CCorvelEditor::keyDown(int32_t character, uint8_t virtualKey, uint8_t modifiers)
{
    CKeyCode key{character, virtualKey, modifiers};
    return onKeyDown(key);
}

bool CCorvelEditor::keyUp(int32_t character, uint8_t virtualKey, uint8_t modifiers)
{
    CKeyCode key{character, virtualKey, modifiers};
    return onKeyUp(key);
}

void CCorvelEditor::beginEdit(int32_t index)
{
    if (corvelEffect != nullptr) {
        corvelEffect->beginEdit(index);
    }
}

void CCorvelEditor::endEdit(int32_t index)
{
    if (corvelEffect != nullptr) {
        corvelEffect->endEdit(index);
    }
}

bool CCorvelEditor::setHostScale(float scale)
{
    if (!gui::usableScale(scale)) {
        return false;
    }
    // Only the first request before an idle saves the choice. A later one would save a choice that
    // was itself not applied yet, and a refusal would go back to the wrong one.
    if (frame != nullptr && !zoomRequested) {
        choiceBeforeRequest = settings.zoom;
    }
    hostScale = scale;
    if (frame == nullptr) {
        zoom = zoomFor(0);
        setScale(zoom / 100.0);
    } else {
        zoomRequested = true;
    }
    return true;
}

// Stores the choice at once but leaves an open window alone until idle(), because this can run
// inside the menu's own callback and the rebuild destroys that menu. With a setting of 100 and
// choices of 150 and then 200 before the next idle, choiceBeforeRequest stays 100, and a refusal
// goes back to that.
void CCorvelEditor::chooseZoom(int32_t percent)
{
    if (!zoomRequested) {
        choiceBeforeRequest = settings.zoom;
    }
    settings.zoom = gui::validZoomChoice(percent);
    if (frame == nullptr) {
        zoom = zoomFor(0);
        setScale(zoom / 100.0);
    } else {
        zoomRequested = true;
    }
    showZoomChecks();
}

void CCorvelEditor::showZoomChecks()
{
    if (zoomMenu == nullptr) {
        return;
    }
    // The list has "Auto" at place 0, so the offered zoom at index i has its check mark at place i
    // + 1. The setting is passed through validZoomChoice() to be compared with the same values the
    // menu offers.
    const int32_t choice = gui::validZoomChoice(settings.zoom);
    zoomMenu->checkEntry(0, choice == 0);
    for (size_t i = 0; i < gui::kOfferedZooms.size(); ++i) {
        zoomMenu->checkEntry(static_cast<int32_t>(i) + 1, choice == gui::kOfferedZooms[i]);
    }
}

// Works in three steps: find the zoom wanted now, ask for the new window size, and only then
// rebuild. Nothing of the window is touched before the host agrees, so a refusal needs only the
// setting and the check marks put back.
void CCorvelEditor::applyZoomRequest()
{
    if (!zoomRequested || frame == nullptr) {
        return;
    }
    // Cleared before anything else, so that a refused request is not asked again at each idle.
    zoomRequested = false;
    // Kept in a local because close() runs before open() needs the parent again.
    void* parent = systemWindow;
    const int32_t wanted = zoomFor(reinterpret_cast<uintptr_t>(parent));
    // A new choice can give the zoom the window already has, such as "Auto" working out at the
    // present one. The choice stays in the settings and no window is rebuilt.
    if (wanted == zoom) {
        return;
    }
    const double scale = wanted / 100.0;
    const int32_t width = gui::scaledLength(getUnitWidth(), scale);
    const int32_t height = gui::scaledLength(getUnitHeight(), scale);
    // A resize handler, when set, answers alone and the effect's host is not asked. With neither a
    // handler nor an effect the answer counts as a refusal.
    const bool resized =
        resizeHandler ? resizeHandler(width, height) : corvelEffect != nullptr && corvelEffect->effectHost().resizeRequested(width, height);
    if (!resized) {
        // The host keeps the window's size: so does the zoom, and the menu shows the
        // choice that gave it.
        settings.zoom = choiceBeforeRequest;
        showZoomChecks();
        const std::string text = "The host did not resize the window, so it stays at " + std::to_string(zoom) + " %.";
        showMessage(text.c_str(), "Zoom");
        return;
    }
    // A new window at the new scale in the same parent; the controls come back with the
    // effect's values, the compare state and the preset name go through the effect.
    close();
    zoom = wanted;
    setScale(scale);
    open(parent);
}

// Sets the thread, zoom and scale that the derived open() relies on, so that one must call this
// before it makes its frame. The thread is taken again at each open, since a host may open the
// window on another thread than the one that made the editor.
bool CCorvelEditor::open(void* parentWindow)
{
    uiThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    zoom = zoomFor(reinterpret_cast<uintptr_t>(parentWindow));
    setScale(zoom / 100.0);
    return AEffGUIEditor::open(parentWindow);
}

// windowOpen goes false first, so that notifications stop acting on controls about to be
// destroyed. The preset bar was built on the frame and is closed before the base class closes; the
// button and menu pointers are cleared because their controls end with the window.
void CCorvelEditor::close()
{
    windowOpen.store(false, std::memory_order_relaxed);
    closePresetControls();
    optionsButton = nullptr;
    zoomMenu = nullptr;
    zoomEntry = -1;
    AEffGUIEditor::close();
}

void CCorvelEditor::idle()
{
    if (frame == nullptr) {
        return;
    }
    applyPending();
    if (presetBar != nullptr) {
        presetBar->idle();
    }
    AEffGUIEditor::idle();
}

// The zoom comes first because it may replace the whole window; the values that follow then go to
// the new controls. The frame is checked again after it, since the reopening can fail and leave
// none.
void CCorvelEditor::applyPending()
{
    applyZoomRequest();
    if (frame == nullptr) {
        return;
    }
    // The exchange takes the flag and clears it in one step, so a request that comes in after it
    // sets the flag again and is handled at the next idle.
    if (pendingChannels.exchange(false, std::memory_order_relaxed)) {
        applyChannelCount(requestedChannels.load(std::memory_order_relaxed));
    }
    if (pendingState.exchange(false, std::memory_order_relaxed)) {
        showEffectState();
    }
    if (pendingDither.exchange(false, std::memory_order_relaxed)) {
        setDitherMenuCheck(ditherChecked.load(std::memory_order_relaxed));
    }
    // The parameter model holds the latest value of each marked parameter, whichever
    // thread set it last; showing that keeps a newer change from being overtaken by an
    // older one that waited here.
    uint32_t mask = pendingMask.exchange(0, std::memory_order_relaxed);
    if (corvelEffect == nullptr) {
        return;
    }
    // Bit n stands for parameter n, and the loop ends when no bits are left. A mask of 10 (binary
    // 1010) shows parameters 1 and 3 and stops after index 3.
    for (int32_t index = 0; mask != 0; ++index, mask >>= 1) {
        if ((mask & 1u) != 0) {
            showParameter(index, corvelEffect->getParameter(index));
        }
    }
}

// Reads all three flags afresh, so one pending flag serves every change of state. The button shows
// as disabled until the engine is ready.
void CCorvelEditor::showEffectState()
{
    if (optionsButton == nullptr) {
        return;
    }
    optionsButton->setDisabled(!engineReadyFlag.load(std::memory_order_relaxed));
    optionsButton->setBypassed(bypassFlag.load(std::memory_order_relaxed));
    optionsButton->setSuspended(suspendedFlag.load(std::memory_order_relaxed));
}

// Stores the flag even while the window is closed, for the next window to show. The bypass and
// suspended notifications also end here, passing the stored ready flag back in, so they share its
// window and thread checks.
void CCorvelEditor::engineReady(bool ready)
{
    engineReadyFlag.store(ready, std::memory_order_relaxed);
    if (!windowOpen.load(std::memory_order_relaxed)) {
        return;
    }
    if (onUserInterfaceThread()) {
        showEffectState();
    } else {
        pendingState.store(true, std::memory_order_relaxed);
    }
}

void CCorvelEditor::bypassChanged(bool bypassed)
{
    bypassFlag.store(bypassed, std::memory_order_relaxed);
    engineReady(engineReadyFlag.load(std::memory_order_relaxed));
}

void CCorvelEditor::suspendedChanged(bool suspended)
{
    suspendedFlag.store(suspended, std::memory_order_relaxed);
    engineReady(engineReadyFlag.load(std::memory_order_relaxed));
}

// Does not change the effect's dithering, only the check mark. While the window is closed the
// stored value is all that changes; the menu asks ditherMenuState() when it is next built.
void CCorvelEditor::setDitherMenuCheck(bool checked)
{
    ditherChecked.store(checked, std::memory_order_relaxed);
    if (!windowOpen.load(std::memory_order_relaxed)) {
        return;
    }
    if (!onUserInterfaceThread()) {
        pendingDither.store(true, std::memory_order_relaxed);
        return;
    }
    if (optionsButton != nullptr) {
        optionsButton->checkEntry(ditherEntry, checked);
    }
}

// Stores the count before applying or marking it, so an open that comes later finds the newest
// count, whichever thread brought it.
void CCorvelEditor::setChannelCount(int32_t channels)
{
    requestedChannels.store(channels, std::memory_order_relaxed);
    if (onUserInterfaceThread()) {
        applyChannelCount(channels);
    } else {
        pendingChannels.store(true, std::memory_order_relaxed);
    }
}

void CCorvelEditor::setParameter(int32_t index, float value)
{
    // The mask has 32 bits, one for each index from 0 to 31; a shift by 32 or more, or by a
    // negative number, would be undefined. While the window is closed nothing needs marking, since
    // open() reads the values from the effect.
    if (index < 0 || index >= kMaxParameters || !windowOpen.load(std::memory_order_relaxed)) {
        return;
    }
    if (onUserInterfaceThread()) {
        showParameter(index, value);
        return;
    }
    // Marks the parameter without keeping the value, which the idle reads from the effect. Ten
    // changes between two idles so lead to one update, with the last value.
    pendingMask.fetch_or(1u << index, std::memory_order_relaxed);
}

// Returns false when there is no open window or the call comes from another thread, so the caller
// knows that nothing was shown. Null texts are shown as empty ones.
bool CCorvelEditor::showMessage(const char* text, const char* caption)
{
    if (frame == nullptr || !windowOpen.load(std::memory_order_relaxed) || !onUserInterfaceThread()) {
        return false;
    }
    const CRect window(0, 0, frame->getViewSize().width(), frame->getViewSize().height());
    return CModalDialog::show(frame, new CModalDialog(window, caption != nullptr ? caption : "",
                                                      text != nullptr ? text : "", CModalDialog::Buttons::kOk,
                                                      nullptr));
}

std::string CCorvelEditor::makeVersionText(const char* version) const
{
    return "Version: " + std::string(version != nullptr ? version : "") + " for VST Native";
}

// Without a descriptor for the index the display keeps its own defaults. Without a target frame it
// is returned with no parent, and the caller has to place it.
CValueDisplay* CCorvelEditor::createValueDisplay(CFrame* targetFrame, const CRect& area, int32_t index)
{
    auto* display = new CValueDisplay(area, this, index);
    display->setFont(kNormalFontSmaller);
    display->setFontColor(kReadoutText);
    display->setBackColor(kReadoutBackground);
    display->setHoriAlign(kCenterText);
    display->setStyle(0);
    if (corvelEffect != nullptr) {
        if (const corvel::ParameterDescriptor* descriptor = corvelEffect->parameterDescriptor(index)) {
            display->configure(*descriptor);
        }
    }
    if (targetFrame != nullptr) {
        targetFrame->addView(display);
    }
    return display;
}

// The order of the entries matters, because optionsMenuChanged() tells choices apart by position:
// dithering 0, a separator, the hold modes 2 to 4, a separator and the path entry 6. Those seven
// are the kEditorMenuEntries the button is told of, so a new entry here needs that constant
// changed too.
void CCorvelEditor::createOptionsMenu(const CRect& area, CControlListener* menuListener, int32_t tag,
                                      CBitmap* aboutImage, const char* version, int32_t aboutPlacement)
{
    if (frame == nullptr) {
        return;
    }
    auto* button = new COptionsButton(area, menuListener, tag, frame->getBackground(), kEditorMenuEntries);
    ditherEntry = button->addEntry("Enable 24 bit dithering");
    button->checkEntry(ditherEntry, ditherMenuState());
    button->addEntry("-");
    firstClipEntry = button->addEntry("Clip Lights Hold Indefinitely");
    button->addEntry("Clip Lights Hold 2 seconds");
    button->addEntry("Clip Lights Hold 5 seconds");
    for (int32_t mode = 0; mode < 3; ++mode) {
        // The hold modes 0, 1 and 2 follow each other in the menu, so mode 1 is the entry at
        // firstClipEntry + 1, which is 3.
        button->checkEntry(firstClipEntry + mode, settings.overMode == mode);
    }
    button->addEntry("-");
    pathEntry = button->addEntry("Show Preset Name Path");
    button->checkEntry(pathEntry, settings.showPresetsPath != 0);
    addedEntries = button->getNbEntries();
    optionsButton = button;
    // Needs optionsButton to be set, and gives the new button the flags stored while no window was
    // open.
    showEffectState();
    const std::string versionText = makeVersionText(version);
    const std::string aboutText = "About Tamrel " + productName + "...";
    button->addAboutBox(frame, aboutImage, frame->getBackground(), versionText.c_str(), aboutText.c_str(),
                        aboutPlacement);
    // The zoom comes after the other entries and the About entry, so their places stay.
    button->addEntry("-");
    auto* zoomList = new COptionMenu(CRect(0, 0, 1, 1), nullptr, -1);
    zoomList->addEntry("Auto");
    for (const int32_t offered : gui::kOfferedZooms) {
        zoomList->addEntry((std::to_string(offered) + "%").c_str());
    }
    zoomEntry = button->addEntry(zoomList, "Zoom");
    zoomMenu = zoomList;
    showZoomChecks();
    frame->addView(button);
}

// Goes from the special cases to the general one: the about box, the zoom list, then the menu's
// own entries. The zoom list is checked before the position, because its result counts places in
// its own list and not in the main menu.
void CCorvelEditor::optionsMenuChanged(CControl* control)
{
    if (optionsButton == nullptr || control == nullptr) {
        return;
    }
    if (optionsButton->handleAboutSelection(control)) {
        return;
    }
    if (control == optionsButton && zoomMenu != nullptr && optionsButton->getLastMenu() == zoomMenu) {
        const int32_t index = zoomMenu->getLastResult();
        // Place 0 is "Auto", so place 1 is the first offered zoom. Anything outside the list, also
        // a negative result, counts as "Auto".
        chooseZoom(index >= 1 && index <= static_cast<int32_t>(gui::kOfferedZooms.size())
                       ? gui::kOfferedZooms[static_cast<size_t>(index - 1)]
                       : 0);
        return;
    }
    // Only a choice in the menu itself picks an entry; a click elsewhere with this tag
    // (the about box) must not act as the entry its value happens to name.
    if (control != optionsButton || optionsButton->getLastMenu() != optionsButton) {
        return;
    }
    const int32_t position = static_cast<int32_t>(control->getValue());
    if (position == ditherEntry) {
        setDitherFromMenu(optionsButton->isCheckEntry(ditherEntry));
        presetSettingEdited();
    } else if (position >= firstClipEntry && position < pathEntry - 1) {
        for (int32_t entry = firstClipEntry; entry < pathEntry - 1; ++entry) {
            optionsButton->checkEntry(entry, entry == position);
        }
        settings.overMode = position - firstClipEntry;
        applyClipHoldMode();
    } else if (position == pathEntry) {
        settings.showPresetsPath = optionsButton->isCheckEntry(pathEntry) ? 1 : 0;
        showPresetsPathChanged();
    } else {
        otherOptionChosen(position, control);
    }
}
