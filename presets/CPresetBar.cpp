/*
 * Builds the preset bar's controls and runs its loading, stepping, saving, deleting, folder choice
 * and A/B compare on top of a host that reads and writes the files. A scanned folder gives a tree,
 * and the current preset is a selection of entry indices into that tree, one index for each level,
 * so a new scan means the selection must be looked up again or cleared. Control clicks enter
 * through handleControl, which passes them to a step, load, save, browse, delete or compare
 * routine. Questions and file dialogs are answered later: modal dialogs through callbacks, file
 * choosers when idle() polls them. Those late paths refresh the Delete button themselves, because
 * handleControl has already returned by then.
 */
#include "presets/CPresetBar.h"

#include <cstring>
#include <functional>

#include "CommonPluginCode/CCorvelEffect.h"
#include "platform/FolderList.h"
#include "platform/NativeWindow.h"
#include "presets/CBarButton.h"
#include "presets/CMenuButton.h"
#include "presets/CNameDisplay.h"
#include "presets/CPresetHost.h"
#include "presets/CPresetMenuButton.h"
#include "sdk/gui/CBitmap.h"
#include "sdk/gui/CFrame.h"
#include "sdk/gui/CModalDialog.h"
#include "sdk/gui/CTextEdit.h"

namespace {

constexpr const char* kPresetExtension = ".kpt";
constexpr const char* kFolderMark = " \xC2\xBB ";   // " » "
// Names are compared on this many leading bytes by findPresetByName, so two presets that agree
// that far count as the same name there. findPresetByPath compares whole names.
constexpr size_t kProgramNameBytes = 23;
/// A new preset's chosen path without ".kpt" is cut to this, so that with the extension
/// it stays a path of at most 259 bytes.
constexpr size_t kMaxNewPathBytes = 255;
constexpr int32_t kDesignWidth = 511;
constexpr int32_t kDesignButtonWidth = 41;

/// The bar's controls as designed for a 511-pixel background with 41-pixel buttons.
constexpr std::array<CRect, 8> kDesignLayout{{
    {6, 5, 41, 19},      // A/B
    {48, 5, 89, 19},     // Load
    {96, 5, 110, 19},    // previous
    {117, 5, 131, 19},   // next
    {138, 5, 360, 19},   // name display
    {367, 5, 408, 19},   // Save
    {415, 5, 456, 19},   // Browse
    {463, 5, 504, 19},   // Delete
}};

CMenuColours barMenuColours()
{
    CMenuColours colours;
    colours.background = CColor{199, 210, 226, 255};
    colours.selection = CColor{154, 179, 224, 255};
    colours.text = CColor{0, 0, 0, 255};
    colours.selectedText = CColor{0, 0, 0, 255};
    colours.disabledText = CColor{255, 255, 255, 255};
    colours.border = CColor{96, 104, 118, 255};
    return colours;
}

}  // namespace

// Turns shown text back into a bare preset name for a lookup: "Bass » Pad*" has its last mark at
// byte 5, the mark takes two bytes and the space one, so the name starts at byte 8 and loses the
// star, giving "Pad". Text without a mark only loses one trailing star.
std::string stripDisplayName(const std::string& text)
{
    std::string name = text;
    const size_t mark = text.rfind("\xC2\xBB");
    if (mark != std::string::npos) {
        // The mark and the one character after it (the space).
        name = text.substr(std::min(mark + 3, text.size()));
    }
    if (!name.empty() && name.back() == '*') {
        name.pop_back();
    }
    return name;
}

// The first ".kpt" ends the name, so "/p/Pad.kpt" and "/p/Pad.kpt.bak" both give "Pad"; a path
// without it is used to its end.
std::string presetBaseName(const std::string& path)
{
    const size_t extension = path.find(kPresetExtension);
    const size_t end = extension == std::string::npos ? path.size() : extension;
    // Searches backwards from the last character of the name. With end at 0, end - 1 would wrap to
    // the largest size_t and take in the whole path, hence the separate case.
    const size_t separator = path.find_last_of("/\\:", end == 0 ? 0 : end - 1);
    const size_t start = separator == std::string::npos || separator >= end ? 0 : separator + 1;
    return path.substr(start, end - start);
}

// Fits the design to another background and button width. Narrower buttons close up from both
// sides, and the name display takes up the difference. For width 411 and buttons of 35, d is 6 and
// e is 100: Load becomes 48 to 83, the display 132 to 278, Save 285 to 320, Browse 327 to 362 and
// Delete 369 to 404, which keeps the 7-pixel gaps and right margin.
std::array<CRect, 8> CPresetBar::layoutFor(int32_t width, int32_t buttonWidth)
{
    std::array<CRect, 8> layout = kDesignLayout;
    // At the design width the layout is returned as it is, whatever the button width.
    if (width == kDesignWidth) {
        return layout;
    }
    const int32_t d = kDesignButtonWidth - buttonWidth;
    const int32_t e = kDesignWidth - width;
    layout[1].right -= d;
    for (size_t i : {size_t{2}, size_t{3}}) {
        layout[i].left -= d;
        layout[i].right -= d;
    }
    layout[4].left -= d;
    // The display's left edge follows the one button before it that shrinks, its right edge the
    // three after it: its width changes by 4 * d - e, from 222 to 146 in the example above.
    layout[4].right += 3 * d - e;
    layout[5].left += 3 * d - e;
    layout[5].right += 2 * d - e;
    layout[6].left += 2 * d - e;
    layout[6].right += d - e;
    layout[7].left += d - e;
    layout[7].right -= e;
    return layout;
}

CPresetBar::CPresetBar(std::string& presetPath, const std::string& defaultFolder, CFrame* barFrame,
                       CControlListener* listener, CPresetHost& presetHost, const Images& images,
                       int32_t backgroundWidth)
    : presetPathSetting(presetPath), frame(barFrame), host(presetHost)
{
    // An empty setting means the default folder. The folder in use is stored in the setting below,
    // so later code can rely on it being filled.
    folder = presetPath.empty() ? defaultFolder : presetPath;
    if (folder == defaultFolder) {
        // The default folder is ours to make; any other one that cannot be opened stays
        // the setting and shows no presets (a drive that is not mounted now).
        platform::createFolders(folder);
    }
    root = CPresetFolder::scan(folder);
    presetPathSetting = folder;

    // The Load button's image decides the button width for the whole layout; without an image the
    // design width is used, which also selects the larger fonts.
    const int32_t buttonWidth = images[0] != nullptr ? images[0]->getWidth() : kDesignButtonWidth;
    const std::array<CRect, 8> layout = layoutFor(backgroundWidth, buttonWidth);
    const bool narrow = buttonWidth < kDesignButtonWidth;
    const int32_t smallFont = narrow ? 6 : 5;

    compareButton = new CMenuButton(layout[0], listener, kCompareTag, images[7], "A/B",
                                    {"Swap A/B", "Copy to Other", "Cancel"}, true);
    loadButton = new CPresetMenuButton(layout[1], listener, kLoadTag, images[0], "Load");
    previousButton = new CBarButton(layout[2], listener, kPreviousTag, images[1], "");
    nextButton = new CBarButton(layout[3], listener, kNextTag, images[2], "");
    nameDisplay = new CNameDisplay(layout[4]);
    nameDisplay->setFont(narrow ? 6 : 4);
    saveButton = new CMenuButton(layout[5], listener, kSaveTag, images[4], "Save",
                                 {"Cancel", "Overwrite current preset now!", "Overwrite current preset...",
                                  "Save as new preset..."},
                                 false);
    browseButton = new CBarButton(layout[6], listener, kBrowseTag, images[5], "Browse");
    deleteButton = new CBarButton(layout[7], listener, kDeleteTag, images[6], "Delete");
    browseButton->setLabelFont(smallFont);
    deleteButton->setLabelFont(smallFont);
    compareButton->setLabelFont(5);
    loadButton->setLabelFont(5);
    saveButton->setLabelFont(5);
    compareButton->setMenuColours(barMenuColours());
    loadButton->setMenuColours(barMenuColours());
    saveButton->setMenuColours(barMenuColours());
    loadButton->setTree(root.get());
    show("Default");
    if (frame != nullptr) {
        // The Delete button is left out on purpose: updateDeleteButton adds it to the frame once
        // there is a preset from a file to delete.
        for (CView* view : std::initializer_list<CView*>{compareButton, loadButton, previousButton, nextButton,
                                                         nameDisplay, saveButton, browseButton}) {
            frame->addView(view);
        }
    }
}

// The frame destroys the views it holds, so the Delete button is deleted here only while it is out
// of the frame; deleting it while shown would free it twice.
CPresetBar::~CPresetBar()
{
    chooser.reset();
    if (!deleteShown) {
        delete deleteButton;
    }
}

// The text is more than display: save() looks up the preset to overwrite by shownName, so whatever
// is passed here also steers the next save.
void CPresetBar::show(const std::string& text)
{
    shownName = text;
    if (nameDisplay != nullptr) {
        nameDisplay->setText(text);
    }
}

// Without a frame there is nowhere to show the message, and it is dropped.
void CPresetBar::message(const std::string& caption, const std::string& text)
{
    if (frame == nullptr) {
        return;
    }
    CModalDialog::show(frame, new CModalDialog(CRect(0, 0, frame->getViewSize().width(),
                                                     frame->getViewSize().height()),
                                               caption, text, CModalDialog::Buttons::kOk, nullptr));
}

// Reads the folder anew and hands the Load button the new tree at once, since assigning root lets
// go of the old one. The selection is left alone although its indices may now mean other entries,
// so callers must look it up again or clear it.
void CPresetBar::rescan()
{
    root = CPresetFolder::scan(folder);
    if (loadButton != nullptr) {
        loadButton->setTree(root.get());
    }
}

// Gives the folder that holds the selected entry, not the entry itself: with path {2, 1} and depth
// 1 it enters the root's entry 2 and returns that folder. Depth 0 gives the root, and an index
// that no longer names a folder gives null.
const CPresetFolder* CPresetBar::folderOfSelection() const
{
    const CPresetFolder* current = root.get();
    for (int32_t d = 0; current != nullptr && d < selection.depth; ++d) {
        const int32_t index = selection.path[static_cast<size_t>(d)];
        if (index < 0 || index >= current->getEntryCount() || current->getEntry(index).isPreset()) {
            return nullptr;
        }
        current = current->getEntry(index).child.get();
    }
    return current;
}

// Builds the file path of the selection, or an empty string when it leads to no preset. With
// folder "/p" and path {2, 1}, where entry 2 is "Bass" and its entry 1 is "Pad", the result is
// "/p/Bass/Pad.kpt". Callers treat the empty string as their signal: loading reports an error,
// saving asks for a new name, deleting does nothing.
std::string CPresetBar::selectedPath() const
{
    if (root == nullptr || selection.isNone()) {
        return std::string();
    }
    std::string path = folder;
    const CPresetFolder* current = root.get();
    for (int32_t d = 0; d <= selection.depth; ++d) {
        const int32_t index = selection.path[static_cast<size_t>(d)];
        // The indices are checked at each level because the selection may date from an earlier
        // scan.
        if (current == nullptr || index < 0 || index >= current->getEntryCount()) {
            return std::string();
        }
        const CPresetFolder::Entry& entry = current->getEntry(index);
        path += platform::pathSeparator();
        path += entry.name;
        if (d == selection.depth) {
            if (!entry.isPreset()) {
                return std::string();
            }
            // The path is made from the listed names: an entry listed from a longer file
            // name (Pad.kpt.bak) opens as Pad.kpt.
            return path + kPresetExtension;
        }
        current = entry.child.get();
    }
    return std::string();
}

// The folder path appears only when the caller asks for it and showPath is on. The star follows
// the compare slot in use, so A and B can differ in it.
std::string CPresetBar::displayName(bool withPath, bool withMark) const
{
    std::string name = root == nullptr ? "No Presets" : selectedName(withPath && showPath);
    // Every form carries the edit mark, "Default" and "No Presets" too.
    if (withMark && !clean[static_cast<size_t>(compareSlot)]) {
        name += "*";
    }
    return name;
}

// Collects both forms in one walk: the joined path "Bass » Pad" and the last name "Pad". A
// selection that no longer fits the tree reads as "Default", as no selection does.
std::string CPresetBar::selectedName(bool withPath) const
{
    if (selection.isNone()) {
        return "Default";
    }
    std::string full;
    std::string last;
    const CPresetFolder* current = root.get();
    for (int32_t d = 0; d <= selection.depth; ++d) {
        const int32_t index = selection.path[static_cast<size_t>(d)];
        if (current == nullptr || index < 0 || index >= current->getEntryCount()) {
            return "Default";
        }
        const CPresetFolder::Entry& entry = current->getEntry(index);
        last = entry.name;
        full += entry.name;
        if (d < selection.depth) {
            full += kFolderMark;
        }
        current = entry.child.get();
    }
    return withPath ? full : last;
}

// Selects the first preset whose name matches. A miss clears the selection, unlike in
// findPresetByPath, which leaves it as it was; without a tree nothing changes.
bool CPresetBar::findPresetByName(const std::string& name)
{
    if (root == nullptr) {
        return false;
    }
    PresetSelection found;
    // Depth first, a folder's presets at the folder's place.
    std::function<bool(const CPresetFolder&, int32_t)> visit = [&](const CPresetFolder& current, int32_t depth) {
        for (int32_t i = 0; i < current.getEntryCount(); ++i) {
            const CPresetFolder::Entry& entry = current.getEntry(i);
            // Written before going deeper, so that on a match the path already holds the indices
            // of the folders above: a preset at entry 1 of the root's entry 2 ends as path {2, 1}
            // with depth 1.
            found.path[static_cast<size_t>(depth)] = i;
            if (entry.isPreset()) {
                if (std::strncmp(entry.name.c_str(), name.c_str(), kProgramNameBytes) == 0) {
                    found.depth = depth;
                    return true;
                }
            } else if (visit(*entry.child, depth + 1)) {
                return true;
            }
        }
        return false;
    };
    if (visit(*root, 0)) {
        // The walk works on its own copy, so the entries it tries and rejects do not reach the
        // selection.
        selection = found;
        return true;
    }
    selection = PresetSelection::none();
    return false;
}

// Selects the preset that a file path names, comparing whole names, so presets of the same name in
// different folders are told apart. With folder "/p", "/p/Bass/Pad.kpt" is cut to "Bass/Pad.kpt",
// then matched as folder "Bass" and preset "Pad". On a miss the selection stays.
bool CPresetBar::findPresetByPath(const std::string& path)
{
    if (root == nullptr) {
        return false;
    }
    const std::string separators = std::string("/") + platform::pathSeparator();
    std::string rest = path;
    // The character after the folder must be a separator, or "/p/Bass2/Pad.kpt" would pass as
    // lying in "/p/Bass". A path that does not start with the folder is matched as it stands, as
    // one relative to it.
    if (rest.size() > folder.size() && rest.compare(0, folder.size(), folder) == 0 &&
        separators.find(rest[folder.size()]) != std::string::npos) {
        rest.erase(0, folder.size() + 1);
    }
    // One tree entry for each part of the rest: folders by their names, then the preset,
    // whose file is its name with the extension.
    PresetSelection found;
    const CPresetFolder* current = root.get();
    for (int32_t depth = 0; current != nullptr && depth <= CPresetFolder::kMaxLevel; ++depth) {
        const size_t separator = rest.find_first_of(separators);
        const bool last = separator == std::string::npos;
        // On the last part separator is npos, so substr takes all that is left.
        const std::string part = rest.substr(0, separator);
        int32_t index = 0;
        // The last part must be a preset and the earlier ones folders, so a folder and a preset of
        // similar names are not mixed up.
        while (index < current->getEntryCount() &&
               !(last ? current->getEntry(index).isPreset() && current->getEntry(index).name + kPresetExtension == part
                      : !current->getEntry(index).isPreset() && current->getEntry(index).name == part)) {
            ++index;
        }
        if (index == current->getEntryCount()) {
            return false;
        }
        found.path[static_cast<size_t>(depth)] = index;
        if (last) {
            found.depth = depth;
            selection = found;
            return true;
        }
        current = current->getEntry(index).child.get();
        rest.erase(0, separator + 1);
    }
    return false;
}

// Shows a preset by its file, trying the tree as it stands, then a fresh scan, then the bare name.
// The slot is marked clean first because the name fallback draws the star from that flag.
void CPresetBar::showPresetFile(const char* path)
{
    const std::string file = path != nullptr ? path : "";
    clean[static_cast<size_t>(compareSlot)] = true;
    // The folder is read again only while no open menu or question holds on to the tree.
    const bool treeHeld = (loadButton != nullptr && loadButton->isMenuOpen()) ||
                          (frame != nullptr && frame->getModalView() != nullptr);
    if (!findPresetByPath(file)) {
        if (!treeHeld) {
            rescan();
        }
        // With the tree held there was no new scan, so a second search could find nothing new and
        // is skipped.
        if (treeHeld || !findPresetByPath(file)) {
            showPresetName(presetBaseName(file).c_str(), true);
            updateDeleteButton();
            return;
        }
    }
    show(displayName(true, false));
    presetFromFile = true;
    updateDeleteButton();
}

// With lookUp the name also becomes the selection, and a name not in the tree clears it and is
// shown in brackets, as "(Pad)". Without lookUp the text is shown as given, plus the star for an
// edited slot, and the selection stays.
void CPresetBar::showPresetName(const char* name, bool lookUp)
{
    const std::string text = name != nullptr ? name : "";
    if (lookUp) {
        if (findPresetByName(stripDisplayName(text))) {
            show(displayName(true, true));
        } else {
            show("(" + text + ")");
        }
    } else {
        show(clean[static_cast<size_t>(compareSlot)] ? text : text + "*");
    }
}

void CPresetBar::setClean()
{
    clean[static_cast<size_t>(compareSlot)] = true;
}

// Acts on the first edit after a clean state; further edits return without a new lookup. The flag
// must change before displayName is called, since that adds the star from it.
void CPresetBar::markEdited()
{
    if (clean[static_cast<size_t>(compareSlot)]) {
        clean[static_cast<size_t>(compareSlot)] = false;
        showPresetName(displayName(true, true).c_str(), true);
    }
}

void CPresetBar::setShowPath(bool show)
{
    if (show != showPath) {
        showPath = show;
        // The parameter hides the method of the same name, hence this->.
        this->show(displayName(true, true));
    }
}

void CPresetBar::getCompareState(bool& cleanA, bool& cleanB, int32_t& slot) const
{
    cleanA = clean[0];
    cleanB = clean[1];
    slot = compareSlot;
}

// Any slot other than 1 becomes 0, which keeps compareSlot a valid index into clean. The shown
// name is not refreshed here.
void CPresetBar::setCompareState(bool cleanA, bool cleanB, int32_t slot)
{
    clean[0] = cleanA;
    clean[1] = cleanB;
    compareSlot = slot == 1 ? 1 : 0;
}

// Returns true for each tag in the bar's range, also when nothing was done, so the result says
// whose control it was and not whether the action succeeded.
bool CPresetBar::handleControl(CControl* /*control*/, int32_t tag)
{
    if (tag < kLoadTag || tag > kCompareTag) {
        return false;
    }
    if (chooser != nullptr) {
        // A file dialog is open: it answers first.
        saveButton->setChosen(-1);
        compareButton->setChosen(-1);
        return true;
    }
    switch (tag) {
    case kLoadTag: {
        const PresetSelection choice = loadButton->getChoice();
        if (choice.depth >= 0) {
            // Kept before the change: finishLoad and loadSelected go back to it when the load
            // fails.
            savedSelection = selection;
            selection = choice;
            loadSelected();
        }
        break;
    }
    case kSaveTag:
        save(saveButton->getChosen());
        // Set back after use, so the button does not keep an old choice.
        saveButton->setChosen(-1);
        break;
    case kNextTag:
        step(1);
        break;
    case kPreviousTag:
        step(-1);
        break;
    case kBrowseTag:
        browse();
        break;
    case kDeleteTag:
        deleteSelected();
        break;
    case kCompareTag:
        compare(compareButton->getChosen());
        compareButton->setChosen(-1);
        break;
    default:
        break;   // 9005 has no control; 9006, the pop-up menus, needs nothing
    }
    // Any of the actions may have changed the selection, on which the Delete button depends.
    updateDeleteButton();
    if (nameDisplay != nullptr) {
        nameDisplay->setDirty();
    }
    return true;
}

// Moves to the next or previous preset across folder borders and loads it. Going forward from path
// {2, 1} in a folder of two entries, index 2 is past its end, so the walk returns to the root and
// tries entry 3; with three entries in the root it wraps to entry 0, and if that is a folder it
// goes on at its first entry.
void CPresetBar::step(int32_t direction)
{
    if (root == nullptr) {
        return;
    }
    savedSelection = selection;
    const CPresetFolder* current = selection.isNone() ? root.get() : folderOfSelection();
    // A selection that no longer leads to a folder is given up, and the step starts from the root.
    if (current == nullptr || selection.depth < 0) {
        selection = PresetSelection::none();
        current = root.get();
    }
    int32_t depth = selection.depth;
    selection.path[static_cast<size_t>(depth)] += direction;
    // Every folder in the tree holds a preset, so this ends within one pass of the tree.
    for (int32_t guard = 0; guard < 1 << 20; ++guard) {
        // Taken anew on each pass because depth changes as the walk enters and leaves folders.
        int32_t& index = selection.path[static_cast<size_t>(depth)];
        if (index >= current->getEntryCount() || index < 0) {
            if (current->getParent() != nullptr) {
                current = current->getParent();
                --depth;
                // Moves the parent's index past the folder just left; without it the walk would
                // enter the same folder again.
                selection.path[static_cast<size_t>(depth)] += direction;
            } else {
                depth = 0;
                selection.path[0] = direction > 0 ? 0 : root->getEntryCount() - 1;
                current = root.get();
            }
            continue;
        }
        const CPresetFolder::Entry& entry = current->getEntry(index);
        if (entry.isPreset()) {
            break;
        }
        current = entry.child.get();
        ++depth;
        // Going backwards enters a folder at its last entry, so that stepping back visits the
        // presets in reverse order.
        selection.path[static_cast<size_t>(depth)] = direction > 0 ? 0 : current->getEntryCount() - 1;
    }
    // The path was changed in place, and the depth follows only now; indices beyond it are left
    // over and not read.
    selection.depth = depth;
    loadSelected();
}

// Expects the caller to have put the former selection into savedSelection, to return to when the
// load fails.
void CPresetBar::loadSelected()
{
    const std::string path = selectedPath();
    if (path.empty()) {
        message("Error loading preset", "There are no preset files at the current directory");
        selection = savedSelection;
        return;
    }
    // Copies, because finishLoad takes references and assigns to selection itself. Passed the
    // member directly, its final selection = chosen would be a self-assignment and could not undo
    // a change made during the load.
    const PresetSelection chosen = selection;
    const PresetSelection previous = savedSelection;
    finishLoad(path, chosen, previous, false);
}

// Loads the file and settles the selection either way. A file reported as newer is refused on the
// first call; OK in the question calls this again with acceptNewer set.
void CPresetBar::finishLoad(const std::string& path, const PresetSelection& chosen, const PresetSelection& previous,
                            bool acceptNewer)
{
    std::string error;
    bool newer = false;
    if (!host.loadPresetFile(path, error, acceptNewer, newer)) {
        // Rolled back before anything is asked, so Cancel needs no work of its own.
        selection = previous;
        if (newer && frame != nullptr) {
            // A file from a newer version: asked here, and loaded only on OK.
            CModalDialog::show(frame, new CModalDialog(
                                          CRect(0, 0, frame->getViewSize().width(), frame->getViewSize().height()),
                                          "Warning", CCorvelEffect::newerVersionQuestion(),
                                          CModalDialog::Buttons::kOkCancel,
                                          [this, path, chosen, previous](bool ok, const std::string&) {
                                              // Path and selections are captured by value, since
                                              // the references this call was given may be gone
                                              // when the answer comes.
                                              if (ok) {
                                                  finishLoad(path, chosen, previous, true);
                                                  updateDeleteButton();
                                              }
                                          }));
        } else if (!error.empty()) {
            message("Error loading preset file " + path, error);
        }
        return;
    }
    // The effect's own name lookup may have picked an earlier preset of the same name.
    selection = chosen;
    clean[static_cast<size_t>(compareSlot)] = true;
    show(displayName(true, false));
    presetFromFile = true;
}

// The choice is a position in the Save menu: 0 cancels, 1 overwrites at once, 2 asks first, 3
// saves under a new name, and -1 means nothing was chosen.
void CPresetBar::save(int32_t choice)
{
    if (choice == 3) {
        saveAsNew();
        return;
    }
    if (choice != 1 && choice != 2) {
        return;
    }
    // The shown name decides the target. One that matches no preset, such as "(Pad)" or
    // "untitled", leaves an empty path, and the save turns into saving a new preset.
    findPresetByName(stripDisplayName(shownName));
    const std::string path = selectedPath();
    if (path.empty()) {
        saveAsNew();
        return;
    }
    if (choice == 1) {
        saveTo(path);
        return;
    }
    askThenSave(path);
}

// Writes only after OK; without a frame the question cannot be asked, so nothing is saved.
void CPresetBar::askThenSave(const std::string& path)
{
    if (frame == nullptr) {
        return;
    }
    CModalDialog::show(frame,
                       new CModalDialog(CRect(0, 0, frame->getViewSize().width(), frame->getViewSize().height()),
                                        "Overwrite Preset?",
                                        "Are you sure you want to overwrite " + path +
                                            "?\n\tThis action cannot be undone.",
                                        CModalDialog::Buttons::kOkCancel, [this, path](bool ok, const std::string&) {
                                            if (ok) {
                                                saveTo(path);
                                                updateDeleteButton();
                                            }
                                        }));
}

void CPresetBar::saveAsNewTo(const std::string& chosen, bool askedBeforeReplacing)
{
    // The extension is added before the test for an existing file, so the question concerns the
    // file that will be written: "/p/Pad" is tested as "/p/Pad.kpt".
    std::string path = chosen;
    if (path.find(kPresetExtension) == std::string::npos) {
        // Room for the extension within a path's 259 bytes, no character cut in two.
        path = cutAtCharacterBoundary(path, kMaxNewPathBytes) + kPresetExtension;
    }
    // The one question about replacing a file: the dialogs are started without theirs,
    // but for one that cannot be.
    if (!askedBeforeReplacing && platform::isExistingFile(path)) {
        askThenSave(path);
        return;
    }
    saveTo(path);
}

// The window a modal dialog belongs to (Windows): the editor's own, so that the dialog
// stays above it and the host's window waits for it.
uintptr_t CPresetBar::dialogOwner() const
{
    const platform::NativeWindow* window = frame != nullptr ? frame->getNativeWindow() : nullptr;
    return window != nullptr ? window->handle() : 0;
}

// Starts the system's file dialog and returns at once; idle() takes up the answer. When none can
// be started, the name is asked for inside the window.
void CPresetBar::saveAsNew()
{
    platform::ChooserRequest request;
    request.kind = platform::ChooserKind::kSaveFile;
    request.title = "Save Preset...";
    request.initialFolder = folder;
    request.fileTypeName = "Kelt Preset File";
    request.extension = "kpt";
    request.owner = dialogOwner();
    chooser = platform::startFileChooser(request);
    if (chooser != nullptr) {
        // Tells idle() what the chosen path is for, since both kinds of dialog share one chooser.
        waiting = Waiting::kSaveFile;
        return;
    }
    if (frame == nullptr) {
        return;
    }
    // No desktop dialog: ask for the name here and save into the presets folder.
    auto* dialog = new CModalDialog(
        CRect(0, 0, frame->getViewSize().width(), frame->getViewSize().height()), "Save Preset...",
        "Name of the new preset, saved in\n" + folder, CModalDialog::Buttons::kOkCancel,
        [this](bool ok, const std::string& name) {
            // An empty name or one with a slash, which would lead into another folder, ends the
            // dialog without saving and without a message.
            if (ok && !name.empty() && name.find('/') == std::string::npos) {
                saveAsNewTo(folder + platform::pathSeparator() + name, false);
                updateDeleteButton();
            }
        });
    dialog->setTextField("");
    CModalDialog::show(frame, dialog);
}

// Writes the preset and makes it the current one. On failure the tree, the selection and the edit
// mark stay as they were.
void CPresetBar::saveTo(const std::string& path)
{
    std::string error;
    if (!host.savePresetFile(path, error)) {
        // Shown, never passed over: the user must know the preset was not written.
        message("Error saving preset file " + path, error.empty() ? "The file could not be written." : error);
        return;
    }
    // The scan must come before the lookup, or a new file would not be in the tree and could not
    // be selected.
    rescan();
    const std::string base = presetBaseName(path);
    showPresetName(base.c_str(), true);
    // Replaces what the lookup has just shown, which may carry a folder path, brackets or a star,
    // as the slot is not marked clean until below.
    show(base);
    presetFromFile = true;
    clean[static_cast<size_t>(compareSlot)] = true;
}

void CPresetBar::browse()
{
    platform::ChooserRequest request;
    request.kind = platform::ChooserKind::kFolder;
    request.title = "Choose new presets folder";
    request.initialFolder = folder;
    request.owner = dialogOwner();
    chooser = platform::startFileChooser(request);
    if (chooser != nullptr) {
        waiting = Waiting::kFolder;
        return;
    }
    if (frame == nullptr) {
        return;
    }
    auto* dialog = new CModalDialog(CRect(0, 0, frame->getViewSize().width(), frame->getViewSize().height()),
                                    "Choose new presets folder", "Folder of the presets:",
                                    CModalDialog::Buttons::kOkCancel, [this](bool ok, const std::string& chosen) {
                                        if (ok && !chosen.empty()) {
                                            chooseFolder(chosen);
                                            updateDeleteButton();
                                        }
                                    });
    dialog->setTextField(folder);
    CModalDialog::show(frame, dialog);
}

// Trailing separators go because selectedPath puts one before each name: "/p//" becomes "/p". A
// lone "/" is kept.
void CPresetBar::chooseFolder(const std::string& chosen)
{
    folder = chosen;
    while (folder.size() > 1 && folder.back() == platform::pathSeparator()) {
        folder.pop_back();
    }
    rescan();
    // The old indices belong to the former folder's tree.
    selection = PresetSelection::none();
    presetPathSetting = folder;
}

// Polls the open file dialog and carries out what it was opened for. A cancelled or failed dialog
// changes nothing else.
void CPresetBar::idle()
{
    if (chooser == nullptr) {
        return;
    }
    std::string path;
    const platform::ChooserState state = chooser->poll(path);
    if (state == platform::ChooserState::kPending) {
        return;
    }
    // Read while the chooser still exists; the next line destroys it.
    const bool asked = chooser->askedBeforeReplacing();
    chooser.reset();
    const Waiting was = waiting;
    // Chooser and purpose are cleared before the path is used, so the bar takes clicks again, as
    // handleControl ignores them while a chooser is set.
    waiting = Waiting::kNothing;
    if (state != platform::ChooserState::kChosen || path.empty()) {
        return;
    }
    if (was == Waiting::kSaveFile) {
        saveAsNewTo(path, asked);
    } else if (was == Waiting::kFolder) {
        chooseFolder(path);
    }
    updateDeleteButton();
}

// The path is fixed when the question is asked and captured by value, so a selection that changes
// before the answer does not redirect the deletion.
void CPresetBar::deleteSelected()
{
    const std::string path = selectedPath();
    if (path.empty() || frame == nullptr) {
        return;
    }
    CModalDialog::show(frame, new CModalDialog(
                                  CRect(0, 0, frame->getViewSize().width(), frame->getViewSize().height()),
                                  "Delete Preset?",
                                  "Are you sure you want to delete the current preset?\n\tThis action cannot be undone.",
                                  CModalDialog::Buttons::kOkCancel, [this, path](bool ok, const std::string&) {
                                      if (!ok) {
                                          return;
                                      }
                                      host.deletePresetFile(path);
                                      rescan();
                                      show("untitled");
                                      // Entries may have moved up in the new tree, so the old
                                      // indices could name a neighbour of the deleted preset.
                                      selection = PresetSelection::none();
                                      presetFromFile = false;
                                      updateDeleteButton();
                                  }));
}

// Choice 0 comes from a short click as well as from the menu's first entry; 2 and -1 do nothing.
void CPresetBar::compare(int32_t choice)
{
    if (choice == 0) {
        // Changed before the host swaps, so a call back into the bar during the swap already works
        // on the new slot's edit mark.
        compareSlot = 1 - compareSlot;
        host.swapCompare();
    } else if (choice == 1) {
        host.copyToCompare();
        // The other slot now holds the same sound, so it takes over the edit mark too: with slot 0
        // in use and edited, slot 1 counts as edited.
        clean[static_cast<size_t>(1 - compareSlot)] = clean[static_cast<size_t>(compareSlot)];
    }
}

// Puts the button into the frame or takes it out, only when that changes something. deleteShown
// must match what the frame holds, since the destructor decides by it whether to delete the
// button.
void CPresetBar::updateDeleteButton()
{
    const bool wanted = presetFromFile && !selection.isNone();
    if (wanted == deleteShown || frame == nullptr) {
        return;
    }
    if (wanted) {
        frame->addView(deleteButton);
    } else {
        frame->removeView(deleteButton, true);
    }
    deleteShown = wanted;
}
