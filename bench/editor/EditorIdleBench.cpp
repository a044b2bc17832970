// Cost of one editor idle call while only the meters move: the window open on the stub
// backend, a block of audio before each idle and 40 ms on the clock, so every idle
// refreshes the meters. Counters: the pixels drawn and sent to the window per idle
// (only the meters' rectangles, never the whole window). And the time to open the
// window and draw it whole. Each at 100 and 200 % (the argument), the desktop's scale.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "CommonPluginCode/SilentEffectHost.h"
#include "editor/CEdgeformEditor.h"
#include "effect/CEdgeformEffect.h"
#include "platform/stub/StubClock.h"
#include "platform/stub/StubNativeWindow.h"

namespace {

// A parent window handle the stub backend only records.
void* const kParent = reinterpret_cast<void*>(uintptr_t{1});

/// The desktop's scale for the window opened next: the benchmark's argument in percent.
void setZoom(const benchmark::State& state)
{
    platform::DisplayInfo display;
    display.scale = static_cast<double>(state.range(0)) / 100.0;
    platform::stubSetDisplayInfo(display);
}

void BM_EditorOpen(benchmark::State& state)
{
    setZoom(state);
    corvel::SilentEffectHost host;
    CEdgeformEffect effect(host);
    new CEdgeformEditor(&effect);   // the effect owns it
    effect.open();
    effect.setSampleRate(48000.0f);
    effect.resume();
    for (auto _ : state) {
        // Open and the first idle, which draws the whole window and shows it.
        effect.openEditorWindow(kParent);
        effect.idleEditorWindow();
        state.PauseTiming();
        effect.closeEditorWindow();
        state.ResumeTiming();
    }
    effect.suspend();
    effect.close();
    platform::stubSetDisplayInfo(platform::DisplayInfo{});
}
BENCHMARK(BM_EditorOpen)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_EditorIdleWithMovingMeters(benchmark::State& state)
{
    setZoom(state);
    corvel::SilentEffectHost host;
    CEdgeformEffect effect(host);
    new CEdgeformEditor(&effect);   // the effect owns it
    effect.open();
    effect.setSampleRate(48000.0f);
    effect.resume();
    effect.openEditorWindow(kParent);
    effect.idleEditorWindow();

    constexpr int32_t kFrames = 1920;   // 40 ms at 48 kHz
    std::vector<float> in(kFrames);
    std::vector<float> out(kFrames);
    for (int32_t i = 0; i < kFrames; ++i) {
        in[static_cast<size_t>(i)] = (i % 480 < 24) ? 0.8f : 0.01f;   // a click every 10 ms
    }
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {out.data(), out.data()};
    platform::StubWindow* window = platform::stubCurrentWindow();
    window->presentedPixels = 0;
    int64_t idles = 0;
    float level = 1.0f;
    for (auto _ : state) {
        state.PauseTiming();
        // A changing level, so the meters have something new to show every time.
        level = level > 0.2f ? level * 0.9f : 1.0f;
        for (float& sample : in) {
            sample = sample > 0.1f ? 0.8f * level : 0.01f;
        }
        effect.processReplacing(inputs, outputs, kFrames);
        platform::stubAdvanceTickCount(40);
        state.ResumeTiming();
        effect.idleEditorWindow();
        ++idles;
    }
    state.counters["pixels_per_idle"] = static_cast<double>(window->presentedPixels) / static_cast<double>(idles);
    state.counters["window_pixels"] = static_cast<double>(window->width()) * static_cast<double>(window->height());
    effect.closeEditorWindow();
    effect.suspend();
    effect.close();
    platform::stubSetDisplayInfo(platform::DisplayInfo{});
}
BENCHMARK(BM_EditorIdleWithMovingMeters)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
