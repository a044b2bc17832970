// The stub backend stands in for the OS in other layers' tests, so what it records and
// answers must be dependable: answers in queue order, OK by default, one reset for all.

#include <cstdint>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/ModulePath.h"
#include "platform/stub/StubClock.h"
#include "platform/stub/StubMessageBox.h"
#include "platform/stub/StubModulePath.h"

namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::ShownMessage;

class StubPlatformTest : public ::testing::Test {
protected:
    void SetUp() override { platform::stubReset(); }
    void TearDown() override { platform::stubReset(); }
};

TEST_F(StubPlatformTest, MessageBoxesRecordWhatWasShownAndUseQueuedAnswersInOrder) {
    platform::stubQueueAnswer(MessageAnswer::Cancel);
    platform::stubQueueAnswer(MessageAnswer::Cancel);
    platform::stubQueueAnswer(MessageAnswer::Ok);

    EXPECT_EQ(platform::showMessageBox("Overwrite?", "Edgeform", MessageButtons::OkCancel), MessageAnswer::Cancel);
    // An OK-only box uses up the second answer but has no Cancel button to answer with.
    EXPECT_EQ(platform::showMessageBox("Saved", "Edgeform", MessageButtons::Ok), MessageAnswer::Ok);
    EXPECT_EQ(platform::showMessageBox("Delete?", nullptr, MessageButtons::OkCancel), MessageAnswer::Ok);
    // Queue empty: the default button.
    EXPECT_EQ(platform::showMessageBox(nullptr, "Edgeform", MessageButtons::OkCancel), MessageAnswer::Ok);

    const std::vector<ShownMessage> expected = {
        {"Overwrite?", "Edgeform", MessageButtons::OkCancel},
        {"Saved", "Edgeform", MessageButtons::Ok},
        {"Delete?", "", MessageButtons::OkCancel},
        {"", "Edgeform", MessageButtons::OkCancel},
    };
    EXPECT_EQ(platform::stubShownMessages(), expected);
}

TEST_F(StubPlatformTest, ResetRestoresEveryServiceToItsStartState) {
    platform::stubQueueAnswer(MessageAnswer::Cancel);
    platform::showMessageBox("text", "caption", MessageButtons::Ok);
    platform::stubQueueAnswer(MessageAnswer::Cancel);
    platform::stubSetModulePath("/usr/lib/vst/Edgeform Mono.so");
    platform::stubSetTickCount(1234);

    platform::stubReset();

    EXPECT_TRUE(platform::stubShownMessages().empty());
    EXPECT_EQ(platform::showMessageBox("again", "caption", MessageButtons::OkCancel), MessageAnswer::Ok);
    EXPECT_EQ(platform::modulePath(), "");
    EXPECT_EQ(platform::tickCountMs(), 0u);
}

TEST_F(StubPlatformTest, ModulePathAndTickCountAnswerWhatWasSet) {
    platform::stubSetModulePath("/home/user/.vst/Mono Plugins/Edgeform.so");
    EXPECT_EQ(platform::modulePath(), "/home/user/.vst/Mono Plugins/Edgeform.so");

    // A long press measured across the 32-bit wrap: 0xFFFFFF00 + 400 ms.
    platform::stubSetTickCount(0xFFFFFF00u);
    const uint32_t pressed = platform::tickCountMs();
    platform::stubAdvanceTickCount(400);
    EXPECT_EQ(platform::tickCountMs(), 144u);
    EXPECT_EQ(platform::tickCountMs() - pressed, 400u);
}

} // namespace
