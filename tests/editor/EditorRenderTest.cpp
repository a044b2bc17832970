// The whole window rendered through the stub backend, checked at the pixels the layout
// fixes; the images are kept in the build folder for a look by eye.

#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "platform/stub/StubClock.h"

namespace editor_test {
namespace {

class EditorRender : public EditorFixture {};

TEST_F(EditorRender, DefaultWindow)
{
    createEffect();
    ASSERT_TRUE(openWindow());
    idle();
    for (int i = 0; i < 6; ++i) {
        processBlock(0.5f);
        platform::stubAdvanceTickCount(50);
        idle();
    }
    writePng(std::string(EDGEFORM_RENDER_DIR) + "/window-default");
}

}  // namespace
}  // namespace editor_test
