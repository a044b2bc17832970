/*
 * Plays the host for one plug-in effect, calling it through its AEffect record and feeding its
 * editor scripted window events. SetUp puts the shared platform stubs into a known state; a test
 * then calls createEffect and, for anything that touches the window or frame, openWindow. The
 * pointer and key helpers queue events on the stub window, and the idle that follows makes the
 * editor handle them and redraw. TearDown closes whatever effect is left.
 */
#include "EditorFixture.h"

#include <vector>

#include "platform/UserFolders.h"
#include "platform/stub/StubClock.h"
#include "platform/stub/StubFileChooser.h"
#include "platform/stub/StubSettings.h"
#include "platform/stub/StubUserFolders.h"

namespace editor_test {

void EditorFixture::SetUp()
{
    // The stubs keep their state outside the fixture, so a failure mode or a small screen set by
    // one test would otherwise carry over into the next.
    platform::stubSetTickCount(100000);
    platform::stubFailWindows(platform::WindowStatus::kOk);
    platform::stubSetDisplayInfo(platform::DisplayInfo{});
    platform::stubResetSettings();
    platform::stubResetChoosers();
    home = std::make_unique<testing_host::ScratchFolder>("edgeform-editor-");
    dataHome = (home->path / "data").string();
    configHome = (home->path / "config").string();
    platform::stubSetUserFolders(dataHome, configHome);
}

std::string EditorFixture::presetsFolder() const
{
    return platform::defaultPresetsFolder("Corvel Edgeform");
}

void EditorFixture::TearDown()
{
    destroyEffect();
}

void EditorFixture::createEffect(int32_t channels)
{
    host.connectedInputs = channels;
    host.connectedOutputs = channels;
    // A stereo effect; the host's connected pins decide how many channels it runs.
    face = std::make_unique<testing_host::Vst2Face>(&testing_host::ScriptedHost::callback, 2, &makeEdgeformWithEditor);
    effect = &face->effect();
    // Both pointers are borrowed from the face and die with the effect; the cast gives null if the
    // editor is of another class.
    editor = dynamic_cast<CEdgeformEditor*>(effect->getEditor());
    // Rate and block size are set while the effect is still switched off, as VST2 hosts do;
    // effMainsChanged then resumes it.
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effSetBlockSize, 0, 512);
    dispatch(effMainsChanged, 0, 1);
}

void EditorFixture::destroyEffect()
{
    // Makes a second call harmless, as when TearDown runs after a test has already closed its
    // effect.
    if (face != nullptr) {
        // The record has to be taken out before the reset, because record() reads it through the
        // face and effClose still needs it.
        AEffect* handed = face->release();
        face.reset();
        // Destroys the face, the effect and its editor.
        handed->dispatcher(handed, effClose, 0, 0, nullptr, 0.0f);
        effect = nullptr;
        editor = nullptr;
    }
}

intptr_t EditorFixture::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    AEffect* handle = record();
    return handle->dispatcher(handle, opcode, index, value, ptr, opt);
}

bool EditorFixture::openWindow()
{
    return dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(kParentWindow)) != 0;
}

void EditorFixture::closeWindow()
{
    dispatch(effEditClose);
}

void EditorFixture::idle(int times)
{
    for (int i = 0; i < times; ++i) {
        dispatch(effEditIdle);
    }
}

namespace {

platform::WindowEvent pointerEvent(platform::WindowEvent::Type type, int32_t x, int32_t y, uint32_t modifiers,
                                   int32_t button)
{
    platform::WindowEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.modifiers = modifiers;
    event.button = button;
    return event;
}

}  // namespace

void EditorFixture::press(int32_t x, int32_t y, uint32_t modifiers, int32_t button)
{
    window().push(pointerEvent(platform::WindowEvent::Type::kButtonPress, x, y, modifiers, button));
    idle();
}

void EditorFixture::move(int32_t x, int32_t y, uint32_t modifiers)
{
    window().push(pointerEvent(platform::WindowEvent::Type::kMotion, x, y, modifiers, 0));
    idle();
}

void EditorFixture::release(int32_t x, int32_t y, uint32_t modifiers, int32_t button)
{
    window().push(pointerEvent(platform::WindowEvent::Type::kButtonRelease, x, y, modifiers, button));
    idle();
}

void EditorFixture::click(int32_t x, int32_t y, uint32_t modifiers)
{
    press(x, y, modifiers);
    release(x, y, modifiers);
}

void EditorFixture::wheel(int32_t x, int32_t y, float steps, uint32_t modifiers)
{
    platform::WindowEvent event = pointerEvent(platform::WindowEvent::Type::kScroll, x, y, modifiers, 0);
    event.scrollSteps = steps;
    window().push(event);
    idle();
}

void EditorFixture::typeText(const std::string& text)
{
    // One event for each byte, all queued before a single idle: "-12" gives three key presses.
    for (char c : text) {
        platform::WindowEvent event;
        event.type = platform::WindowEvent::Type::kKeyPress;
        event.text[0] = c;
        window().push(event);
    }
    idle();
}

void EditorFixture::pressKey(platform::Key key)
{
    platform::WindowEvent event;
    event.type = platform::WindowEvent::Type::kKeyPress;
    event.key = key;
    window().push(event);
    idle();
}

void EditorFixture::popupEvent(uint32_t surface, platform::WindowEvent event)
{
    // The event is a copy, so callers can send the same one again with another type or surface.
    event.surface = surface;
    window().push(event);
    idle();
}

void EditorFixture::processBlock(float level, int32_t frames)
{
    // The level is constant and equal on both channels; two buffers are passed even when the
    // effect runs one channel, and the output is dropped.
    std::vector<float> left(static_cast<size_t>(frames), level);
    std::vector<float> right(static_cast<size_t>(frames), level);
    std::vector<float> outLeft(static_cast<size_t>(frames));
    std::vector<float> outRight(static_cast<size_t>(frames));
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    AEffect* handle = record();
    handle->processReplacing(handle, inputs, outputs, frames);
}

platform::StubWindow& EditorFixture::window()
{
    platform::StubWindow* current = platform::stubCurrentWindow();
    if (current == nullptr) {
        throw std::runtime_error("no stub window is open");
    }
    return *current;
}

CFrame& EditorFixture::frame()
{
    return *editor->getFrame();
}

uint32_t EditorFixture::pixel(int32_t x, int32_t y)
{
    // Drops the top byte, so 0xFF081852 compares equal to 0x081852.
    return window().pixel(x, y) & 0xFFFFFFu;
}

void EditorFixture::writePng(const std::string& name)
{
    const platform::StubWindow& stub = window();
    writeImagePng(name + ".png", stub.windowPixels().data(), stub.width(), stub.height(), stub.width() * 4);
    int index = 0;
    for (const auto& [id, surface] : stub.popups()) {
        // The index grows for open popups alone, so the names run without gaps: window-menu gives
        // window-menu.png and, for its first open popup, window-menu-menu0.png.
        if (surface.open) {
            writeImagePng(name + "-menu" + std::to_string(index++) + ".png", surface.pixels.data(),
                          surface.area.width(), surface.area.height(), surface.area.width() * 4);
        }
    }
}

size_t EditorFixture::countCalls(int32_t opcode) const
{
    size_t count = 0;
    for (const testing_host::EditCall& call : host.editCalls) {
        if (call.opcode == opcode) {
            ++count;
        }
    }
    return count;
}

// Leaves host.windowSizes alone; a test that counts resize requests clears that list itself.
void EditorFixture::clearHostCalls()
{
    host.editCalls.clear();
    host.automated.clear();
    host.beginEdits.clear();
    host.endEdits.clear();
}

}  // namespace editor_test
