/*
 * Lets a test drive CCorvelEffect with no real plug-in host and no real engine behind it. The test
 * passes a RecordingHost to TestEffect, makes its calls on the effect, then reads what the hooks
 * left in public vectors and counters. Nothing here clears those records, so they grow in call
 * order until the test empties them.
 */
#pragma once
// A small effect on the framework for its tests, a host that records what the effect tells
// it, and an observer that records what the editor would hear.

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "CommonPluginCode/CCorvelEffect.h"
#include "CommonPluginCode/EffectHost.h"

namespace framework_test {

// One continuous decibel row and one switch row, so a test meets both kinds of parameter. The
// array has static storage, so it outlives each effect whose config refers to it.
constexpr corvel::ParameterDescriptor kTestTable[] = {
    {"Level", "Lvl", corvel::kDisplayDecibels, 0.25f, -24.0f, 24.0f, corvel::kCurveLinear, false},
    {"Active", "Act", corvel::kDisplayOnOff, 1.0f, 0.0f, 0.0f, corvel::kCurveSwitch, true},
};

struct Automated {
    int32_t index;
    float value;
};

/// Records edits and gestures; connects its first `connectedInputs` and `connectedOutputs`
/// channels and gives `product` as its name ("" gives none).
struct RecordingHost : corvel::EffectHost {
    std::string product = "Test Host";
    int32_t connectedInputs = 2;
    int32_t connectedOutputs = 2;
    std::vector<Automated> automated;
    std::vector<int32_t> beginEdits;
    std::vector<int32_t> endEdits;

    void parameterEdited(int32_t index, float value) override { automated.push_back({index, value}); }
    bool gestureBegan(int32_t index) override
    {
        beginEdits.push_back(index);
        return true;
    }
    bool gestureEnded(int32_t index) override
    {
        endEdits.push_back(index);
        return true;
    }
    void latencyChanged(int32_t /*samples*/) override {}
    bool resizeRequested(int32_t /*width*/, int32_t /*height*/) override { return false; }
    bool productName(char* text, size_t size) override
    {
        // Cuts a name that does not fit and still ends it with a zero. With an empty product the
        // buffer becomes an empty text and the result is false.
        std::snprintf(text, size, "%s", product.c_str());
        return !product.empty();
    }
    bool vendorName(char* text, size_t size) override
    {
        std::snprintf(text, size, "%s", "Test Vendor");
        return true;
    }
    int32_t vendorVersion() override { return 1000; }
    bool channelConnected(bool output, int32_t index) override
    {
        // The counts are exclusive limits: with connectedInputs at 1, input 0 is connected and
        // input 1 is not.
        return index < (output ? connectedOutputs : connectedInputs);
    }
};

// Events and parameter changes go to separate lists, so the order between an event and a change is
// not kept. Dither and channel count calls leave no trace.
class RecordingObserver : public CEffectObserver {
public:
    void engineReady(bool ready) override { events.push_back(ready ? "ready" : "not ready"); }
    void bypassChanged(bool on) override { events.push_back(on ? "bypass on" : "bypass off"); }
    void suspendedChanged(bool suspended) override { events.push_back(suspended ? "suspended" : "resumed"); }
    void parameterChanged(int32_t index, float value) override { changes.push_back({index, value}); }
    void setDitherMenuCheck(bool) override {}
    void setChannelCount(int32_t) override {}
    std::vector<std::string> events;
    std::vector<Automated> changes;
};

/// Processing doubles the input (replacing) or adds twice the input (accumulating),
/// so a processed block is told apart from a bypassed one.
class TestEffect : public CCorvelEffect {
public:
    // The base constructor runs before the body, so the loop can rely on the counts held there.
    explicit TestEffect(corvel::EffectHost& host, int32_t initialiseResult = 0, int32_t channels = 2)
        : CCorvelEffect(host, config(channels)), initialiseResult(initialiseResult)
    {
        for (int32_t i = 0; i < programCount; ++i) {
            programs[i] = new corvel::EffectProgram(storedParameterCount);
            programs[i]->setName("Init");
        }
    }

    // What processAudio returns; a test sets it to play an engine that reports a result of its
    // own.
    int32_t processResult = 0;
    int32_t processCalls = 0;
    int32_t resumeCalls = 0;
    std::vector<std::pair<int32_t, float>> engineChanges;

    // Static because the constructor calls it to build the base class's argument, before the
    // object's own members exist.
    static CorvelEffectConfig config(int32_t channels)
    {
        return CorvelEffectConfig{4, 2, 0x1234, 0x1234, 1, 0x5678, "Test", "Test Effect", "", 0, 0,
                                  kTestTable, -1, channels};
    }

protected:
    int32_t processAudio(float** inputs, float** outputs, int32_t frames, bool replacing) override
    {
        ++processCalls;
        // Input c feeds output c, so there must be an input for each active output. An input of
        // 0.25 over an output of 0.1 gives 0.5 when replacing and 0.6 when accumulating.
        for (int32_t c = 0; c < activeOutputs; ++c)
            for (int32_t i = 0; i < frames; ++i)
                outputs[c][i] = (replacing ? 0.0f : outputs[c][i]) + 2.0f * inputs[c][i];
        // The samples are already written by now, whatever the result says.
        return processResult;
    }
    int32_t initialiseHook(int32_t) override { return initialiseResult; }
    int32_t resumeEngine(int32_t, bool) override
    {
        ++resumeCalls;
        return 0;
    }
    void parameterChanged(int32_t index, float value) override { engineChanges.push_back({index, value}); }

private:
    int32_t initialiseResult;
};

}  // namespace framework_test
