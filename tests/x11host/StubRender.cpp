#include "StubRender.h"

#include "editor/CEdgeformEditor.h"
#include "effect/CEdgeformEffect.h"
#include "platform/stub/StubClock.h"
#include "platform/stub/StubNativeWindow.h"
#include "support/EdgeformWithEditor.h"
#include "support/Vst2Face.h"

namespace x11host_test {
std::vector<uint32_t> renderOnStub(audioMasterCallback host, const ParameterValues& values,
                                   const std::string& programName)
{
    // Any time will do: without audio the meters read their resting values.
    platform::stubSetTickCount(100000);
    platform::stubFailWindows(platform::WindowStatus::kOk);
    // The effect behind its VST2 face, driven as the module is.
    AEffect* record = testing_host::Vst2Face(host, 2, &testing_host::makeEdgeformWithEditor).release();
    const auto dispatch = [record](int32_t opcode, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return record->dispatcher(record, opcode, 0, value, ptr, opt);
    };
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, nullptr, 48000.0f);
    dispatch(effSetBlockSize, 512);
    dispatch(effMainsChanged, 1);
    for (size_t i = 0; i < values.size(); ++i) {
        record->setParameter(record, static_cast<int32_t>(i), values[i]);
    }
    // The preset bar shows the program's name.
    std::string name = programName;
    dispatch(effSetProgramName, 0, name.data());

    std::vector<uint32_t> pixels;
    // The stub backend only records the parent handle.
    if (dispatch(effEditOpen, 0, reinterpret_cast<void*>(uintptr_t{0x5eed})) != 0) {
        dispatch(effEditIdle);
        if (const platform::StubWindow* window = platform::stubCurrentWindow()) {
            pixels = window->windowPixels();
            for (uint32_t& pixel : pixels) {
                pixel &= 0xffffffu;
            }
        }
        dispatch(effEditClose);
    }
    dispatch(effMainsChanged, 0);
    dispatch(effClose); // destroys the face, the effect and its editor
    return pixels;
}

} // namespace x11host_test
