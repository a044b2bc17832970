// The framework's host-facing behaviour, driven through the dispatcher and processing
// entries of a small test effect with a scripted host.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CommonPluginCode/CCorvelAudioEffectX.h"
#include "platform/stub/StubMessageBox.h"
#include "platform/stub/StubModulePath.h"
#include "support/ScriptedHost.h"

namespace {

using testing_host::ScriptedHost;

// There are two entries, so 2 and -1 are the first indexes out of range on either side, and
// config() has to state the same count. The defaults 0.25 and 1.0 are what the tests look for
// after effOpen, and 0.25 is also what a NaN written to parameter 0 must turn into.
constexpr corvel::ParameterDescriptor kTestTable[] = {
    {"Level", "Lvl", corvel::kDisplayDecibels, 0.25f, -24.0f, 24.0f, corvel::kCurveLinear, false},
    {"Active", "Act", corvel::kDisplayOnOff, 1.0f, 0.0f, 0.0f, corvel::kCurveSwitch, true},
};

struct Recorded {
    std::vector<std::string> events;
};

// Keeps the ready, bypass and suspend notices as words in one list, so a test can check their
// order with a single comparison. Parameter changes go to a list of their own, so their order
// relative to the events is not recorded.
class RecordingObserver : public CEffectObserver {
public:
    void engineReady(bool ready) override { events.push_back(ready ? "ready" : "not ready"); }
    void bypassChanged(bool on) override { events.push_back(on ? "bypass on" : "bypass off"); }
    void suspendedChanged(bool suspended) override { events.push_back(suspended ? "suspended" : "resumed"); }
    void parameterChanged(int32_t index, float value) override { changes.push_back({index, value}); }
    void setDitherMenuCheck(bool) override {}
    void setChannelCount(int32_t) override {}
    std::vector<std::string> events;
    std::vector<testing_host::AutomateCall> changes;
};

/// Processing doubles the input (replacing) or adds twice the input (accumulating),
/// so a processed block is told apart from a bypassed one.
class TestEffect : public CCorvelAudioEffectX {
public:
    // The base class is built before any member here exists, which is why config() must be static.
    // The member initialiseResult is set only after that, so the hook can rely on it from effOpen
    // onwards, not during base construction.
    explicit TestEffect(int32_t initialiseResult = 0)
        : CCorvelAudioEffectX(&ScriptedHost::callback, config()), initialiseResult(initialiseResult)
    {
        // Fills the program slots before anything is dispatched, so that programAt(3) and the
        // program name requests have objects to work on.
        for (int32_t i = 0; i < programCount; ++i) {
            programs[i] = new corvel::EffectProgram(storedParameterCount);
            programs[i]->setName("Init");
        }
    }
    bool getEffectName(char* name) override
    {
        // The error messages begin with this name, so changing it breaks the tests that compare
        // the whole message text.
        std::strcpy(name, "Test Effect");
        return true;
    }

    // processAudio returns this for every block until a test changes it. Zero counts as success,
    // and the error test sets 7.
    int32_t processResult = 0;
    int32_t processCalls = 0;
    int32_t resumeCalls = 0;
    std::vector<std::pair<int32_t, float>> engineChanges;

    // The first two numbers are the program and parameter counts: programs 0 to 3 exist, and the 2
    // must match the length of kTestTable.
    static CorvelEffectConfig config()
    {
        return CorvelEffectConfig{4, 2, 0x1234, 0x1234, 1, 0x5678, "Test", kTestTable, -1};
    }

protected:
    // Reads inputs[c] for every active output, so with one connected input it depends on the
    // framework having routed that input to both channels. With input 1 and 9 already in the
    // output, replacing gives 2 and accumulating gives 11.
    int32_t processAudio(float** inputs, float** outputs, int32_t frames, bool replacing) override
    {
        ++processCalls;
        for (int32_t c = 0; c < activeOutputs; ++c)
            for (int32_t i = 0; i < frames; ++i)
                outputs[c][i] = (replacing ? 0.0f : outputs[c][i]) + 2.0f * inputs[c][i];
        return processResult;
    }
    // Hands the constructor's code to the framework as the outcome of initialisation. Any code but
    // zero used in these tests must leave the effect closed.
    int32_t initialiseHook(int32_t) override { return initialiseResult; }
    // The count tells a real engine restart from a request that the framework ignored, which the
    // observer's events alone would show less directly.
    int32_t resumeEngine(int32_t, bool) override
    {
        ++resumeCalls;
        return 0;
    }
    void parameterChanged(int32_t index, float value) override { engineChanges.push_back({index, value}); }

private:
    int32_t initialiseResult;
};

// Goes through the function pointer in the AEffect record, as a host does, so the tests cover the
// framework's own entry point and not just its C++ methods.
intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

class FrameworkTest : public ::testing::Test {
protected:
    // The module path decides the channel capacity, so it has to be set before a test builds an
    // effect. This one does not contain "Mono", which gives two channels.
    void SetUp() override
    {
        platform::stubReset();
        platform::stubSetModulePath("/plugins/Edgeform.so");
    }
    void TearDown() override { platform::stubReset(); }

    // The observer is attached after construction, so nothing the constructor does can appear in
    // its lists. The effect holds a plain pointer to a fixture member; the test's local effect is
    // destroyed first, which keeps that pointer valid.
    std::unique_ptr<TestEffect> makeEffect()
    {
        auto effect = std::make_unique<TestEffect>();
        effect->setObserver(&observer);
        return effect;
    }

    // The order matters: effMainsChanged before effOpen does nothing, so swapping the two would
    // leave the effect suspended and the processing tests without processed blocks.
    static void openAndResume(TestEffect& effect)
    {
        dispatch(effect.getAeffect(), effOpen);
        dispatch(effect.getAeffect(), effMainsChanged, 0, 1);
    }

    // The effect knows it only through the static callback given to the constructor. Tests steer
    // it by changing its fields before the step that makes the framework ask.
    ScriptedHost host;
    RecordingObserver observer;
};

TEST_F(FrameworkTest, OpenLoadsTheDefaultsAndResumeStartsProcessing)
{
    auto effect = makeEffect();
    AEffect* record = effect->getAeffect();
    EXPECT_FALSE(effect->isOpened());
    dispatch(record, effMainsChanged, 0, 1);
    EXPECT_FALSE(effect->isRunning()) << "resume before open must do nothing";

    dispatch(record, effOpen);
    EXPECT_TRUE(effect->isOpened());
    EXPECT_FLOAT_EQ(effect->getParameter(0), 0.25f);
    EXPECT_FLOAT_EQ(effect->getParameter(1), 1.0f);
    // Opening must pass one change per parameter to the engine, two for this table, even though
    // the values are only the defaults.
    ASSERT_EQ(effect->engineChanges.size(), 2u);

    dispatch(record, effMainsChanged, 0, 1);
    EXPECT_TRUE(effect->isRunning());
    EXPECT_EQ(effect->resumeCalls, 1);
    dispatch(record, effMainsChanged, 0, 1);
    EXPECT_EQ(effect->resumeCalls, 1) << "a second resume while running changes nothing";

    dispatch(record, effMainsChanged, 0, 0);
    EXPECT_FALSE(effect->isRunning());
    // The list covers the whole test, so it also proves that the repeated resume sent no second
    // "resumed".
    EXPECT_EQ(observer.events, (std::vector<std::string>{"not ready", "ready", "resumed", "suspended"}));
}

// A positive code closes with one message, while -1 and -2 close silently. The effects here have
// no observer attached, so this path must also work without one.
TEST_F(FrameworkTest, FailedInitialisationLeavesTheEffectClosedAndSaysSo)
{
    struct Case {
        int32_t code;
        size_t messages;
    };
    for (const Case& c : {Case{3, 1}, Case{-1, 0}, Case{-2, 0}}) {
        // Clears the messages of the previous case; otherwise the one shown for code 3 would be
        // counted again for -1 and -2.
        platform::stubReset();
        TestEffect effect(c.code);
        dispatch(effect.getAeffect(), effOpen);
        EXPECT_FALSE(effect.isOpened()) << c.code;
        ASSERT_EQ(platform::stubShownMessages().size(), c.messages) << c.code;
        if (c.messages == 1) {
            EXPECT_EQ(platform::stubShownMessages()[0].text, "Test Effect: Fatal Error Occured");
            // The caption is the product name that the host reports. With an empty product name it
            // becomes "Unknown", as a later test checks.
            EXPECT_EQ(platform::stubShownMessages()[0].caption, "Test Host");
        }
    }
}

// An error passes through two stages: the processing call only stores it, and reportLatchedError
// shows it later. Once shown, further errors stay silent until a suspend and resume arm the
// message again.
TEST_F(FrameworkTest, ProcessingErrorIsShownOncePerResume)
{
    auto effect = makeEffect();
    openAndResume(*effect);
    effect->processResult = 7;
    float in[4] = {1, 2, 3, 4};
    float out[2][4] = {};
    float* inputs[2] = {in, in};
    float* outputs[2] = {out[0], out[1]};
    AEffect* record = effect->getAeffect();

    record->processReplacing(record, inputs, outputs, 4);
    EXPECT_TRUE(platform::stubShownMessages().empty()) << "processing latches, never shows";
    EXPECT_FALSE(effect->hasProcessedSinceQuery()) << "a failed block is not marked as processed";
    record->processReplacing(record, inputs, outputs, 4);
    EXPECT_EQ(effect->processCalls, 2) << "processing goes on after an error";

    // The second call finds the same error already reported and must add nothing, so the count
    // stays at one although two blocks failed.
    effect->reportLatchedError();
    effect->reportLatchedError();
    ASSERT_EQ(platform::stubShownMessages().size(), 1u);
    EXPECT_EQ(platform::stubShownMessages()[0].text, "Test Effect: Fatal Error Occured");

    record->processReplacing(record, inputs, outputs, 4);
    effect->reportLatchedError();
    EXPECT_EQ(platform::stubShownMessages().size(), 1u) << "a second error before the next resume stays silent";

    // The stub's messages are not cleared here, so the final count of 2 is the earlier message
    // plus one new one.
    dispatch(record, effMainsChanged, 0, 0);
    dispatch(record, effMainsChanged, 0, 1);
    record->processReplacing(record, inputs, outputs, 4);
    effect->reportLatchedError();
    EXPECT_EQ(platform::stubShownMessages().size(), 2u);
}

// reportError tells by its result whether there was something to show: code 4 gives true and one
// message, code 0 gives false and none. The product name is cleared before the effect is built, so
// the moment at which the framework reads it does not matter.
TEST_F(FrameworkTest, UnknownHostGetsUnknownCaption)
{
    host.product.clear();
    auto effect = makeEffect();
    EXPECT_TRUE(effect->reportError(4));
    EXPECT_FALSE(effect->reportError(0));
    ASSERT_EQ(platform::stubShownMessages().size(), 1u);
    EXPECT_EQ(platform::stubShownMessages()[0].caption, "Unknown");
}

// Runs 3 layouts, 2 modes and 7 block lengths, 42 combinations, each with a new effect. The
// buffers hold 8 samples and the longest block is 7, so at least one sample per channel must stay
// untouched and a write past the block is noticed.
TEST_F(FrameworkTest, BypassCopiesEveryBlockLengthExactlyInBothModes)
{
    struct Layout {
        int32_t inputs;
        int32_t outputs;
    };
    for (const Layout layout : {Layout{2, 2}, Layout{1, 2}, Layout{1, 1}}) {
        for (const bool replacing : {true, false}) {
            for (const int32_t frames : {0, 1, 2, 3, 4, 5, 7}) {
                // The connections are set before the effect is opened, so that the active channel
                // counts are already negotiated when the block arrives.
                host.connectedInputs = layout.inputs;
                host.connectedOutputs = layout.outputs;
                auto effect = makeEffect();
                openAndResume(*effect);
                dispatch(effect->getAeffect(), effSetBypass, 0, 1);
                float in[2][8];
                float out[2][8];
                for (int i = 0; i < 8; ++i) {
                    // These values and their sums are exact in float, which allows EXPECT_EQ
                    // without a tolerance.
                    in[0][i] = 0.5f + i;
                    in[1][i] = -0.25f - i;
                    out[0][i] = 100.0f + i;
                    out[1][i] = 200.0f + i;
                }
                float* inputs[2] = {in[0], in[1]};
                float* outputs[2] = {out[0], out[1]};
                AEffect* record = effect->getAeffect();
                (replacing ? record->processReplacing : record->process)(record, inputs, outputs, frames);

                const std::string where = std::to_string(layout.inputs) + "in" + std::to_string(layout.outputs) +
                                          (replacing ? " replacing " : " accumulating ") + std::to_string(frames);
                for (int c = 0; c < 2; ++c) {
                    // Mirrors the routing rule: a single input feeds both outputs. For one input,
                    // two outputs, accumulating and 3 frames, channel 1 sample 2 goes from 202 to
                    // 202 + 2.5 = 204.5, while sample 3 keeps its 203.
                    const float* source = layout.inputs == 1 ? in[0] : in[c];
                    for (int i = 0; i < 8; ++i) {
                        const float before = (c == 0 ? 100.0f : 200.0f) + i;
                        const bool written = i < frames && c < layout.outputs;
                        const float expected = !written ? before : replacing ? source[i] : before + source[i];
                        EXPECT_EQ(out[c][i], expected) << where << " channel " << c << " sample " << i;
                    }
                }
                // Bypass must not reach processAudio, yet the block still counts as processed,
                // even with 0 frames.
                EXPECT_EQ(effect->processCalls, 0) << where;
                EXPECT_TRUE(effect->hasProcessedSinceQuery()) << where;
            }
        }
    }
}

TEST_F(FrameworkTest, MonoInputFeedsBothChannelsAndExtraInputIsIgnored)
{
    struct Case {
        int32_t inputs;
        int32_t outputs;
        float expectedRight;   // processing doubles: 2 * the input routed to the right
    };
    // With one input the right output doubles the left sample, 2 * 1. With two it doubles its own,
    // 2 * -1. With one output connected the second buffer must keep its 9, and the right input has
    // no effect on the left result.
    for (const Case c : {Case{1, 2, 2.0f}, Case{2, 2, -2.0f}, Case{2, 1, 9.0f}}) {
        host.connectedInputs = c.inputs;
        host.connectedOutputs = c.outputs;
        auto effect = makeEffect();
        openAndResume(*effect);
        float left[1] = {1.0f};
        float right[1] = {-1.0f};
        float out[2][1] = {{9.0f}, {9.0f}};
        float* inputs[2] = {left, right};
        float* outputs[2] = {out[0], out[1]};
        effect->getAeffect()->processReplacing(effect->getAeffect(), inputs, outputs, 1);
        EXPECT_EQ(out[0][0], 2.0f);
        EXPECT_EQ(out[1][0], c.expectedRight) << c.inputs << "in" << c.outputs;
    }
}

// Sends a block in each idle state: before opening, opened but not resumed, and suspended again
// after a resume. Had one been processed, the 5s and 6s would have changed.
TEST_F(FrameworkTest, SuspendedEffectLeavesOutputsAlone)
{
    auto effect = makeEffect();
    float in[4] = {1, 1, 1, 1};
    float out[2][4] = {{5, 5, 5, 5}, {6, 6, 6, 6}};
    float* inputs[2] = {in, in};
    float* outputs[2] = {out[0], out[1]};
    AEffect* record = effect->getAeffect();
    record->processReplacing(record, inputs, outputs, 4);
    dispatch(record, effOpen);
    record->process(record, inputs, outputs, 4);
    dispatch(record, effMainsChanged, 0, 1);
    dispatch(record, effMainsChanged, 0, 0);
    record->processReplacing(record, inputs, outputs, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[0][i], 5.0f);
        EXPECT_EQ(out[1][i], 6.0f);
    }
    EXPECT_EQ(effect->processCalls, 0);
    // While the effect is suspended a query does not use up the mark, so two in a row both give
    // true. A running effect answers true once per block.
    EXPECT_TRUE(effect->hasProcessedSinceQuery());
    EXPECT_TRUE(effect->hasProcessedSinceQuery()) << "suspended: always true";
}

TEST_F(FrameworkTest, ProcessedMarkIsGivenOncePerBlockWhileRunning)
{
    auto effect = makeEffect();
    openAndResume(*effect);
    EXPECT_FALSE(effect->hasProcessedSinceQuery());
    float in[1] = {0.0f};
    float out[2][1] = {};
    float* inputs[2] = {in, in};
    float* outputs[2] = {out[0], out[1]};
    // Zero frames is a valid block: no sample is read or written, but the processed mark is set
    // all the same.
    effect->getAeffect()->processReplacing(effect->getAeffect(), inputs, outputs, 0);
    EXPECT_TRUE(effect->hasProcessedSinceQuery()) << "an empty block counts as processed";
    EXPECT_FALSE(effect->hasProcessedSinceQuery());
}

// A new rate on a running effect means suspend, prepare the engine, resume, in that order. The
// first request shows that a new effect already holds 44100.
TEST_F(FrameworkTest, SampleRateChangeRestartsARunningEffect)
{
    auto effect = makeEffect();
    AEffect* record = effect->getAeffect();
    openAndResume(*effect);
    observer.events.clear();
    dispatch(record, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    EXPECT_TRUE(observer.events.empty()) << "the rate already held changes nothing";
    dispatch(record, effSetSampleRate, 0, 0, nullptr, 96000.0f);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"suspended", "ready", "resumed"}));
    EXPECT_FLOAT_EQ(effect->getSampleRate(), 96000.0f);
    // Zero, negative, NaN and infinite rates are refused, and the last good rate stays in place.
    for (float bad : {0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
        dispatch(record, effSetSampleRate, 0, 0, nullptr, bad);
        EXPECT_FLOAT_EQ(effect->getSampleRate(), 96000.0f) << bad;
    }
}

// The same corrected value must reach three places: the stored parameter, the engine and the
// observer. The NaN case follows 0.6, so finding 0.25 proves that the default was applied and not
// that the old value was kept.
TEST_F(FrameworkTest, ParameterValuesAreClampedAndNaNBecomesTheDefault)
{
    struct Case {
        float given;
        float stored;
    };
    auto effect = makeEffect();
    dispatch(effect->getAeffect(), effOpen);
    for (const Case c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.6f, 0.6f},
                         Case{std::numeric_limits<float>::quiet_NaN(), 0.25f},
                         Case{std::numeric_limits<float>::infinity(), 1.0f}}) {
        effect->getAeffect()->setParameter(effect->getAeffect(), 0, c.given);
        EXPECT_EQ(effect->getAeffect()->getParameter(effect->getAeffect(), 0), c.stored) << c.given;
        EXPECT_EQ(effect->engineChanges.back().second, c.stored) << c.given;
        EXPECT_EQ(observer.changes.back().value, c.stored) << c.given;
    }
    // Reading an index outside the table gives 0. The two writes after it have no expectation of
    // their own; they only have to return normally.
    EXPECT_EQ(effect->getParameter(2), 0.0f);
    EXPECT_EQ(effect->getParameter(-1), 0.0f);
    effect->setParameter(2, 0.5f);
    effect->setParameter(-1, 0.5f);
}

TEST_F(FrameworkTest, HeldControlIgnoresHostButNotTheEditor)
{
    auto effect = makeEffect();
    dispatch(effect->getAeffect(), effOpen);
    effect->beginEdit(0);
    effect->setParameter(0, 0.9f);
    EXPECT_FLOAT_EQ(effect->getParameter(0), 0.25f);
    effect->setParameterAutomated(0, 1.5f);
    EXPECT_FLOAT_EQ(effect->getParameter(0), 1.0f);
    ASSERT_FALSE(host.automated.empty());
    EXPECT_EQ(host.automated.back().index, 0);
    EXPECT_FLOAT_EQ(host.automated.back().value, 1.5f) << "the host hears the value as passed";
    effect->endEdit(0);
    effect->setParameter(0, 0.9f);
    EXPECT_FLOAT_EQ(effect->getParameter(0), 0.9f);
    EXPECT_EQ(host.beginEdits, std::vector<int32_t>{0});
    EXPECT_EQ(host.endEdits, std::vector<int32_t>{0});
}

TEST_F(FrameworkTest, ClosedEffectStoresValuesWithoutTellingTheEngine)
{
    auto effect = makeEffect();
    effect->setParameter(0, 0.75f);
    EXPECT_FLOAT_EQ(effect->getParameter(0), 0.75f);
    EXPECT_TRUE(effect->engineChanges.empty());
}

// The first pin of a stereo pair carries the label and flags 7; the second has an empty label and
// 5. An index beyond the active outputs answers 0 and leaves the record as it was. The effect is
// never opened here, so the query must work on a closed one.
TEST_F(FrameworkTest, PinPropertiesDescribeTheNegotiatedChannels)
{
    struct Case {
        int32_t outputs;
        int32_t index;
        intptr_t answer;
        int32_t flags;
        int32_t arrangement;
        const char* label;
    };
    for (const Case c : {Case{2, 0, 1, 7, kSpeakerArrStereo, "Stereo Out"}, Case{2, 1, 1, 5, kSpeakerArrStereo, ""},
                         Case{2, 2, 0, 0, -1, ""}, Case{1, 0, 1, 5, kSpeakerArrMono, "Mono Out"},
                         Case{1, 1, 0, 0, -1, ""}}) {
        host.connectedOutputs = c.outputs;
        auto effect = makeEffect();
        VstPinProperties pin{};
        // A mark that no expected arrangement uses, so a refused request can be seen to have left
        // the field alone.
        pin.arrangementType = -1;
        EXPECT_EQ(dispatch(effect->getAeffect(), effGetOutputProperties, c.index, 0, &pin), c.answer);
        EXPECT_EQ(pin.flags, c.flags) << c.outputs << "/" << c.index;
        EXPECT_EQ(pin.arrangementType, c.arrangement) << c.outputs << "/" << c.index;
        EXPECT_STREQ(pin.label, c.label);
    }
    host.connectedInputs = 2;
    auto effect = makeEffect();
    VstPinProperties pin{};
    EXPECT_EQ(dispatch(effect->getAeffect(), effGetInputProperties, 0, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Stereo In");
}

// The query itself picks up the changed connection. The resume count of 2 is the one from
// openAndResume plus the restart, and the label already describes the new single input.
TEST_F(FrameworkTest, PinQueryWithNewConnectionsRestartsARunningEffect)
{
    auto effect = makeEffect();
    openAndResume(*effect);
    host.connectedInputs = 1;
    VstPinProperties pin{};
    dispatch(effect->getAeffect(), effGetInputProperties, 0, 0, &pin);
    EXPECT_EQ(effect->getActiveInputs(), 1);
    EXPECT_EQ(effect->resumeCalls, 2);
    EXPECT_STREQ(pin.label, "Mono In");
}

// A host that reports no connected pins must not reduce the effect to zero channels; both counts
// stay at 2.
TEST_F(FrameworkTest, NoConnectedPinKeepsTheActiveCounts)
{
    host.connectedInputs = 0;
    host.connectedOutputs = 0;
    auto effect = makeEffect();
    openAndResume(*effect);
    EXPECT_EQ(effect->getActiveInputs(), 2);
    EXPECT_EQ(effect->getActiveOutputs(), 2);
}

// The answers are 1 for yes, -1 for no and 0 for a string that is not recognised. The texts are
// case-sensitive, as "Bypass" shows. A mono module refuses two inputs unless the product name is
// exactly "TCAU", and that exception does not extend to "1in2out".
TEST_F(FrameworkTest, CanDoAnswersByChannelCapacityAndHost)
{
    struct Case {
        const char* path;
        const char* product;
        const char* text;
        intptr_t answer;
    };
    for (const Case c : {
             Case{"/p/Edgeform.so", "Host", "1in1out", 1}, Case{"/p/Edgeform.so", "Host", "2in2out", 1},
             Case{"/p/Edgeform.so", "Host", "1in2out", 1}, Case{"/p/Edgeform.so", "Host", "bypass", 1},
             Case{"/p/Edgeform.so", "Host", "receiveVstEvents", 0}, Case{"/p/Edgeform.so", "Host", "Bypass", 0},
             Case{"/p/Edgeform Mono.so", "Host", "1in1out", 1}, Case{"/p/Edgeform Mono.so", "Host", "2in2out", -1},
             Case{"/p/Edgeform Mono.so", "TCAU", "2in2out", 1}, Case{"/p/Edgeform Mono.so", "TCAUx", "2in2out", -1},
             Case{"/p/Edgeform Mono.so", "TCAU", "1in2out", -1}, Case{"/p/Edgeform Mono.so", "Host", "bypass", 1},
         }) {
        platform::stubSetModulePath(c.path);
        host.product = c.product;
        TestEffect effect;
        // The dispatcher takes a pointer to non-const data, so it gets a writable copy and not the
        // literal.
        std::string text = c.text;
        EXPECT_EQ(dispatch(effect.getAeffect(), effCanDo, 0, 0, text.data()), c.answer)
            << c.path << " " << c.product << " " << c.text;
    }
}

// "Mono" counts anywhere in the path, even in a directory name, and only with that capitalisation.
// An empty path falls back to two channels.
TEST_F(FrameworkTest, ModuleNameDecidesTheChannelCapacity)
{
    struct Case {
        const char* path;
        int32_t channels;
    };
    for (const Case c : {Case{"/p/Edgeform.so", 2}, Case{"/p/Edgeform Mono.so", 1}, Case{"/Mono Plugins/Edgeform.so", 1},
                         Case{"/p/edgeform mono.so", 2}, Case{"", 2}}) {
        platform::stubSetModulePath(c.path);
        TestEffect effect;
        EXPECT_EQ(effect.getMaxChannels(), c.channels) << c.path;
        EXPECT_EQ(effect.getAeffect()->numInputs, c.channels) << c.path;
        EXPECT_EQ(effect.getAeffect()->numOutputs, c.channels) << c.path;
    }
}

TEST_F(FrameworkTest, LoadBankIsOfferedFromHostVersion2300)
{
    for (const intptr_t version : {2200, 2300}) {
        host.version = version;
        TestEffect effect;
        const intptr_t expected = version >= 2300 ? 1 : 0;
        EXPECT_EQ(dispatch(effect.getAeffect(), effBeginLoadBank), expected) << version;
        EXPECT_EQ(dispatch(effect.getAeffect(), effBeginLoadProgram), expected) << version;
    }
}

TEST_F(FrameworkTest, ParameterRequestsOutOfRangeGiveEmptyAnswers)
{
    auto effect = makeEffect();
    AEffect* record = effect->getAeffect();
    // Filled beforehand, so that an empty string afterwards proves the framework wrote one and did
    // not just return.
    char text[64] = "junk";
    dispatch(record, effGetParamName, 5, 0, text);
    EXPECT_STREQ(text, "");
    std::strcpy(text, "junk");
    dispatch(record, effGetParamDisplay, -1, 0, text);
    EXPECT_STREQ(text, "");
    VstParameterProperties properties;
    // The pattern makes flags non-zero, so the 0 expected after the refused request shows that it
    // was cleared.
    std::memset(&properties, 0x55, sizeof(properties));
    EXPECT_EQ(dispatch(record, effGetParameterProperties, 2, 0, &properties), 0);
    EXPECT_EQ(properties.flags, 0);
    EXPECT_EQ(dispatch(record, effGetParameterProperties, 1, 0, &properties), 1);
    EXPECT_EQ(properties.flags, kVstParameterSupportsDisplayIndex | kVstParameterIsSwitch);
    EXPECT_STREQ(properties.label, "Active");
    EXPECT_STREQ(properties.shortLabel, "Act");
    EXPECT_EQ(properties.displayIndex, 1);
}

// Selecting a program must send its values to the host one by one in index order. The list is
// cleared first so that calls made earlier, such as while opening, cannot be counted.
TEST_F(FrameworkTest, ProgramSelectionAppliesItsValuesInOrder)
{
    auto effect = makeEffect();
    dispatch(effect->getAeffect(), effOpen);
    effect->programAt(3)->setValue(0, 0.8f);
    effect->programAt(3)->setValue(1, 0.0f);
    host.automated.clear();
    dispatch(effect->getAeffect(), effSetProgram, 0, 3);
    EXPECT_EQ(dispatch(effect->getAeffect(), effGetProgram), 3);
    ASSERT_EQ(host.automated.size(), 2u);
    EXPECT_EQ(host.automated[0].index, 0);
    EXPECT_FLOAT_EQ(host.automated[0].value, 0.8f);
    EXPECT_EQ(host.automated[1].index, 1);

    char name[64] = "A program name that is much longer than allowed";
    dispatch(effect->getAeffect(), effSetProgramName, 0, 0, name);
    char back[64] = {};
    dispatch(effect->getAeffect(), effGetProgramName, 0, 0, back);
    // The name is cut to 23 characters, the last one being the space after "is". Index 4 is then
    // refused because the programs end at 3.
    EXPECT_STREQ(back, "A program name that is ");
    EXPECT_EQ(dispatch(effect->getAeffect(), effGetProgramNameIndexed, 3, 0, back), 1);
    EXPECT_EQ(dispatch(effect->getAeffect(), effGetProgramNameIndexed, 4, 0, back), 0);
}

}  // namespace
