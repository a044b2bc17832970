#pragma once
// The row of preset controls along the top of the editor window.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "CommonPluginCode/CPresetBarObserver.h"
#include "platform/FileChooser.h"
#include "presets/CPresetFolder.h"
#include "presets/PresetSelection.h"
#include "sdk/gui/CRect.h"

class CBarButton;
class CBitmap;
class CControl;
class CControlListener;
class CFrame;
class CMenuButton;
class CNameDisplay;
class CPresetHost;
class CPresetMenuButton;

/// The preset bar: Load (a menu of every preset in the presets folder and its
/// subfolders), previous and next, the name display, Save, Browse, Delete and the A/B
/// compare button. It exists while the window is open. Questions and errors are shown
/// inside the window; the desktop's file dialogs run beside the host, and while one is
/// open the bar ignores further presses. [main thread]
class CPresetBar : public CPresetBarObserver {
public:
    enum Tag : int32_t {
        kLoadTag = 9000,
        kSaveTag = 9001,
        kNextTag = 9002,
        kPreviousTag = 9003,
        kBrowseTag = 9004,
        kMenuTag = 9006,
        kDeleteTag = 9007,
        kCompareTag = 9008,
    };
    /// Button images, by the bar's numbering: 0 Load, 1 previous, 2 next, 3 unused,
    /// 4 Save, 5 Browse, 6 Delete, 7 A/B.
    using Images = std::array<CBitmap*, 8>;

    /// Reads the presets folder from `presetPath` (and writes it back there when it
    /// changes). An empty setting, or the default folder, is created when missing.
    CPresetBar(std::string& presetPath, const std::string& defaultFolder, CFrame* frame, CControlListener* listener,
               CPresetHost& host, const Images& images, int32_t backgroundWidth);
    ~CPresetBar() override;

    CPresetBar(const CPresetBar&) = delete;
    CPresetBar& operator=(const CPresetBar&) = delete;

    /// A control change; true for the bar's tags 9000 to 9008 (it acted on them).
    bool handleControl(CControl* control, int32_t tag);
    /// The current setting was edited in the window: the live slot gets its mark.
    void markEdited();
    void setShowPath(bool show);
    /// The name as shown: "No Presets" without presets, "Default" with nothing selected,
    /// else the selected preset with its folders (" » ") when asked; any of them with the
    /// edit mark ("*") when asked and the live slot was edited.
    std::string displayName(bool withPath, bool withMark) const;
    void getCompareState(bool& cleanA, bool& cleanB, int32_t& slot) const;
    void setCompareState(bool cleanA, bool cleanB, int32_t slot);
    /// Collects the answer of an open file dialog.
    void idle();

    // From the effect.
    void setClean() override;
    void showPresetName(const char* name, bool lookUp) override;
    /// Selects the preset listed at `path` (the folder's own path may lead it) and shows it
    /// clean, as the Load menu's load of it does; the folder is read again once when the
    /// list lacks it (unless a menu or a question is open). A file it does not list is
    /// looked up by its name.
    void showPresetFile(const char* path) override;

    const std::string& getFolder() const { return folder; }
    const std::string& getShownName() const { return shownName; }
    const PresetSelection& getSelection() const { return selection; }
    const CPresetFolder* getTree() const { return root.get(); }
    bool isDeleteShown() const { return deleteShown; }
    bool isWaitingForDialog() const { return chooser != nullptr; }
    /// The full path of the selected preset; "" with nothing selected.
    std::string selectedPath() const;
    /// Selects the first preset depth-first whose name agrees with `name` in its first 23
    /// bytes; false (and nothing selected) when none does.
    bool findPresetByName(const std::string& name);
    /// Selects the preset listed at `path`, with or without the folder's own path in
    /// front; false (and the selection unchanged) when none is.
    bool findPresetByPath(const std::string& path);
    /// Rectangles of the controls for a window background `width` pixels wide whose Load
    /// image is `buttonWidth` wide: A/B, Load, previous, next, name, Save, Browse, Delete.
    static std::array<CRect, 8> layoutFor(int32_t width, int32_t buttonWidth);

private:
    uintptr_t dialogOwner() const;
    void rescan();
    void step(int32_t direction);
    void loadSelected();
    /// Loads `path` for the selection `chosen`; a failure goes back to `previous`.
    void finishLoad(const std::string& path, const PresetSelection& chosen, const PresetSelection& previous,
                    bool acceptNewer);
    void save(int32_t choice);
    void saveAsNew();
    /// Saves to the path a save dialog or the name prompt gave: without ".kpt" it is cut
    /// to 255 bytes and gets the extension; a file already there is asked about first,
    /// unless the dialog asked already.
    void saveAsNewTo(const std::string& chosen, bool askedBeforeReplacing);
    /// Asks whether to overwrite `path`, and saves there on OK.
    void askThenSave(const std::string& path);
    void saveTo(const std::string& path);
    void browse();
    void chooseFolder(const std::string& chosen);
    void deleteSelected();
    void compare(int32_t choice);
    void updateDeleteButton();
    void show(const std::string& text);
    void message(const std::string& caption, const std::string& text);
    const CPresetFolder* folderOfSelection() const;
    /// The selected preset's name, with its folders when `withPath`; "Default" with
    /// nothing (or nothing valid) selected. Needs the tree.
    std::string selectedName(bool withPath) const;

    std::string& presetPathSetting;
    CFrame* frame;
    CPresetHost& host;
    std::string folder;
    std::unique_ptr<CPresetFolder> root;
    PresetSelection selection;
    PresetSelection savedSelection;
    std::string shownName;
    bool deleteShown = false;
    bool presetFromFile = false;
    bool showPath = true;
    std::array<bool, 2> clean{{true, true}};
    int32_t compareSlot = 0;

    CPresetMenuButton* loadButton = nullptr;
    CMenuButton* saveButton = nullptr;
    CBarButton* nextButton = nullptr;
    CBarButton* previousButton = nullptr;
    CBarButton* browseButton = nullptr;
    CBarButton* deleteButton = nullptr;
    CMenuButton* compareButton = nullptr;
    CNameDisplay* nameDisplay = nullptr;

    enum class Waiting : uint8_t { kNothing, kSaveFile, kFolder };
    std::unique_ptr<platform::FileChooser> chooser;
    Waiting waiting = Waiting::kNothing;
};

/// The part of a shown name after its last "»" and the space after it, without one
/// trailing "*". [any thread]
std::string stripDisplayName(const std::string& text);
/// The file's base name: between the last "/", "\" or ":" before the first ".kpt" and
/// that ".kpt" (the whole name when it holds none). [any thread]
std::string presetBaseName(const std::string& path);
