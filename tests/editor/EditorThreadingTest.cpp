// Automation and state notifications from other threads while the window is open: the
// controls are touched only on the window's thread (run under ThreadSanitizer).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "EditorFixture.h"
#include "editor/CPointerKnob.h"
#include "editor/CValueDisplay.h"
#include "effect/EdgeformParameters.h"
#include "platform/stub/StubClock.h"

namespace editor_test {
namespace {

class EditorThreading : public EditorFixture {};

TEST_F(EditorThreading, AutomationStormsWhileTheWindowIdlesAndProcesses)
{
    createEffect();
    ASSERT_TRUE(openWindow());
    std::atomic<bool> stop{false};
    // Sweeps each parameter from 0 to about 1 in steps of 0.01 and starts over, so values keep
    // changing while the window idles. The thread holds references to this fixture and to stop, so
    // it must be joined before the test ends.
    std::thread automation([this, &stop] {
        float value = 0.0f;
        while (!stop.load(std::memory_order_relaxed)) {
            for (int32_t index = 0; index < edgeform::kEdgeformParameterCount; ++index) {
                effect->setParameterAutomated(index, value);
            }
            value = value >= 1.0f ? 0.0f : value + 0.01f;
        }
    });
    std::thread audio([this, &stop] {
        while (!stop.load(std::memory_order_relaxed)) {
            processBlock(0.25f, 256);
        }
    });
    for (int i = 0; i < 300; ++i) {
        platform::stubAdvanceTickCount(20);
        idle();
        // Closes and reopens the window at turns 25, 75, 125, 175, 225 and 275, so notifications
        // also arrive while it closes, while it has no controls and while it opens.
        if (i % 50 == 25) {
            closeWindow();
            ASSERT_TRUE(openWindow());
        }
    }
    stop.store(true);
    automation.join();
    audio.join();

    // The last values reach the controls at the next idle.
    effect->setParameterAutomated(edgeform::kThreshold, 0.25f);
    idle();
    EXPECT_FLOAT_EQ(editor->getKnob(0)->getValue(), 0.25f);
    EXPECT_STREQ(editor->getReadout(edgeform::kThreshold)->getText(), "-60.0 dB");
}

TEST_F(EditorThreading, ChangesFromAnotherThreadWaitForTheNextIdle)
{
    createEffect();
    ASSERT_TRUE(openWindow());
    std::thread other([this] {
        effect->setParameterAutomated(edgeform::kThreshold, 0.5f);
        editor->bypassChanged(true);
    });
    // Joining before the check rules out mere bad timing: the change has certainly been made, so
    // an unmoved knob means that it is still waiting for this thread.
    other.join();
    EXPECT_NE(editor->getKnob(0)->getValue(), 0.5f) << "not touched from the other thread";
    // Idling on the window's own thread is what carries the waiting value to the knob.
    idle();
    EXPECT_FLOAT_EQ(editor->getKnob(0)->getValue(), 0.5f);
}

}  // namespace
}  // namespace editor_test
