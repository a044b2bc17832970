#include "CrossBuildBarSave.h"

#include <filesystem>
#include <system_error>

#include "editor/CEdgeformEditor.h"
#include "effect/CEdgeformEffect.h"
#include "platform/stub/StubFileChooser.h"
#include "platform/stub/StubUserFolders.h"
#include "presets/CMenuButton.h"
#include "presets/CPresetBar.h"
#include "sdk/gui/CFrame.h"

namespace cross_build {
namespace {

// The position of "Save as new preset..." in the Save menu.
constexpr int32_t kSaveAsNew = 3;
// A parent window handle the stub backend only records.
constexpr intptr_t kParent = 0x5eed;

CMenuButton* saveButton(const CFrame& frame)
{
    for (int32_t i = 0; i < frame.getViewCount(); ++i) {
        auto* button = dynamic_cast<CMenuButton*>(frame.getView(i));
        if (button != nullptr && button->getTag() == CPresetBar::kSaveTag) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

bool savePresetThroughBar(CEdgeformEffect& effect, const std::filesystem::path& scratch,
                          const std::filesystem::path& path, std::string& failure)
{
    platform::stubSetUserFolders((scratch / "data").string(), (scratch / "config").string());
    platform::stubResetChoosers();
    // A new file, as a user saves it: one left by an earlier run would be asked about.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    platform::stubQueueChooserAnswer(platform::ChooserState::kChosen, path.string());
    auto* editor = new CEdgeformEditor(&effect);  // the effect owns it from here on
    if (!effect.openEditorWindow(reinterpret_cast<void*>(kParent))) {
        failure = "the window did not open";
        return false;
    }
    CMenuButton* button = editor->getFrame() != nullptr ? saveButton(*editor->getFrame()) : nullptr;
    CPresetBar* bar = editor->getPresetBar();
    bool saved = false;
    if (button == nullptr || bar == nullptr) {
        failure = "the window has no preset bar";
    } else {
        // What a choice in the Save menu does: the button reports its chosen position.
        button->setChosen(kSaveAsNew);
        bar->handleControl(button, CPresetBar::kSaveTag);
        for (int idle = 0; idle < 10 && bar->isWaitingForDialog(); ++idle) {
            effect.idleEditorWindow();
        }
        saved = std::filesystem::exists(path) && bar->getShownName() == path.stem().string();
        if (!saved) {
            failure = "the bar did not save " + path.string() + " (it shows \"" + bar->getShownName() + "\")";
        }
    }
    effect.closeEditorWindow();
    return saved;
}

} // namespace cross_build
