#pragma once
// An effect with its editor window open on the stub window backend, driven by scripted
// pointer, wheel and key events and a scripted clock.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "editor/CEdgeformEditor.h"
#include "effect/CEdgeformEffect.h"
#include "platform/stub/StubNativeWindow.h"
#include "sdk/gui/CFrame.h"
#include "support/EdgeformWithEditor.h"
#include "support/ScratchFolder.h"
#include "support/ScriptedHost.h"
#include "support/Vst2Face.h"

namespace editor_test {

/// Window modifier bits, for the event helpers.
constexpr uint32_t kShiftKey = platform::kModifierShift;
constexpr uint32_t kControlKey = platform::kModifierControl;
constexpr uint32_t kAltKey = platform::kModifierAlt;

/// A fake parent window handle: the stub backend only records it.
constexpr uintptr_t kParentWindow = 0x5eed;

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Creates the effect (one or two channels) with its editor behind its VST2 face,
    /// opened and resumed.
    void createEffect(int32_t channels = 2);
    /// Ends the effect as a host does (effClose).
    void destroyEffect();
    /// The face's record, as the host holds it.
    AEffect* record() const { return face->record(); }
    bool openWindow();
    void closeWindow();
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

    /// Pumps the editor's idle (events, redraw, meters) `times` times.
    void idle(int times = 1);
    void press(int32_t x, int32_t y, uint32_t modifiers = 0, int32_t button = 1);
    void move(int32_t x, int32_t y, uint32_t modifiers = 0);
    void release(int32_t x, int32_t y, uint32_t modifiers = 0, int32_t button = 1);
    void click(int32_t x, int32_t y, uint32_t modifiers = 0);
    void wheel(int32_t x, int32_t y, float steps, uint32_t modifiers = 0);
    void typeText(const std::string& text);
    void pressKey(platform::Key key);
    /// Sends an event to a popup surface (coordinates relative to the popup).
    void popupEvent(uint32_t surface, platform::WindowEvent event);

    /// Processes one block of audio so the meters have something to read.
    void processBlock(float level, int32_t frames = 512);

    platform::StubWindow& window();
    CFrame& frame();
    /// The pixel of the last presented window image, as 0xRRGGBB.
    uint32_t pixel(int32_t x, int32_t y);
    /// Writes the presented window image (and open popups) as a PNG in the build folder.
    void writePng(const std::string& name);

    float parameter(int32_t index) { return effect->getParameter(index); }
    /// Host calls of one kind since the start (or the last clearHostCalls).
    size_t countCalls(int32_t opcode) const;
    void clearHostCalls();

    /// The user's folders for this test: presets under data/, settings under config/.
    std::unique_ptr<testing_host::ScratchFolder> home;
    std::string dataHome;
    std::string configHome;
    /// The default presets folder the editor uses in this test.
    std::string presetsFolder() const;

    testing_host::ScriptedHost host;
    std::unique_ptr<testing_host::Vst2Face> face;
    CEdgeformEffect* effect = nullptr;
    CEdgeformEditor* editor = nullptr;
};

using testing_host::makeEdgeformWithEditor;

/// Writes pixels 0xAARRGGBB as a PNG; answers false when the file cannot be written.
bool writeImagePng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride);

}  // namespace editor_test
