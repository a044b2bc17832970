// The framework's own behaviour (the open/resume state machine, channel negotiation,
// processing and bypass, parameters, errors and the editor window's guards), driven
// through the calls every format face makes, on a small test effect with a recording host.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommonPluginCode/CCorvelEffect.h"
#include "CommonPluginCode/FrameworkTestEffect.h"
#include "platform/stub/StubMessageBox.h"
#include "platform/stub/StubModulePath.h"

namespace {

using framework_test::RecordingHost;
using framework_test::RecordingObserver;
using framework_test::TestEffect;

// The stubs keep their state outside the tests, so it is reset on both sides of each one. The
// assertions below compare whole message counts and depend on starting from none.
class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::stubReset();
        platform::stubSetModulePath("/plugins/Edgeform.so");
    }
    void TearDown() override { platform::stubReset(); }

    // The effect comes back still closed, with the observer already attached, so the recorded
    // events include those from open onwards. Tests that need a running effect pass it on to
    // openAndResume.
    std::unique_ptr<TestEffect> makeEffect()
    {
        auto effect = std::make_unique<TestEffect>(host);
        effect->setObserver(&observer);
        return effect;
    }

    // The order matters: a resume on a closed effect does nothing, so swapping the two calls would
    // leave the effect open but not running.
    static void openAndResume(TestEffect& effect)
    {
        effect.open();
        effect.resume();
    }

    // Both are fixture members, so they outlive the effects that the test bodies hold as locals.
    // That matters for the observer, which the effect is given by address.
    RecordingHost host;
    RecordingObserver observer;
};

TEST_F(FrameworkTest, OpenLoadsTheDefaultsAndResumeStartsProcessing)
{
    auto effect = makeEffect();
    EXPECT_FALSE(effect->isOpened());
    effect->resume();
    EXPECT_FALSE(effect->isRunning()) << "resume before open must do nothing";

    effect->open();
    EXPECT_TRUE(effect->isOpened());
    EXPECT_FLOAT_EQ(effect->getParameter(0), 0.25f);
    EXPECT_FLOAT_EQ(effect->getParameter(1), 1.0f);
    // Opening hands the engine one change for each of the two parameters, so it starts from the
    // same defaults that getParameter returns.
    ASSERT_EQ(effect->engineChanges.size(), 2u);

    effect->resume();
    EXPECT_TRUE(effect->isRunning());
    EXPECT_EQ(effect->resumeCalls, 1);
    effect->resume();
    EXPECT_EQ(effect->resumeCalls, 1) << "a second resume while running changes nothing";

    effect->suspend();
    EXPECT_FALSE(effect->isRunning());
    // The comparison is exact, so it also shows that the second resume announced nothing:
    // "resumed" appears once although resume was called twice after opening.
    EXPECT_EQ(observer.events, (std::vector<std::string>{"not ready", "ready", "resumed", "suspended"}));
}

TEST_F(FrameworkTest, FailedInitialisationLeavesTheEffectClosedAndSaysSo)
{
    // The code is what the test effect is constructed with to make its initialisation fail;
    // messages is how many boxes that failure must show. The positive code 3 shows one, while -1
    // and -2 close the effect silently.
    struct Case {
        int32_t code;
        size_t messages;
    };
    for (const Case& c : {Case{3, 1}, Case{-1, 0}, Case{-2, 0}}) {
        // One test runs all three cases, so the messages are cleared each time. Otherwise the box
        // from code 3 would still be counted for -1 and -2.
        platform::stubReset();
        TestEffect effect(host, c.code);
        effect.open();
        EXPECT_FALSE(effect.isOpened()) << c.code;
        ASSERT_EQ(platform::stubShownMessages().size(), c.messages) << c.code;
        // The silent cases have no element 0 to look at, so the text is compared only where a
        // message is expected.
        if (c.messages == 1) {
            EXPECT_EQ(platform::stubShownMessages()[0].text, "Test Effect: Fatal Error Occured");
            EXPECT_EQ(platform::stubShownMessages()[0].caption, "Test Host");
        }
    }
}

// An error code returned by processing is stored and shown later by reportLatchedError. The
// message count runs 1 after the first report, still 1 after the second and after a further
// failing block, then 2 once the effect has been restarted.
TEST_F(FrameworkTest, ProcessingErrorIsShownOncePerResume)
{
    auto effect = makeEffect();
    openAndResume(*effect);
    effect->processResult = 7;
    float in[4] = {1, 2, 3, 4};
    float out[2][4] = {};
    float* inputs[2] = {in, in};
    float* outputs[2] = {out[0], out[1]};

    effect->processReplacing(inputs, outputs, 4);
    EXPECT_TRUE(platform::stubShownMessages().empty()) << "processing latches, never shows";
    EXPECT_FALSE(effect->hasProcessedSinceQuery()) << "a failed block is not marked as processed";
    effect->processReplacing(inputs, outputs, 4);
    EXPECT_EQ(effect->processCalls, 2) << "processing goes on after an error";

    effect->reportLatchedError();
    effect->reportLatchedError();
    ASSERT_EQ(platform::stubShownMessages().size(), 1u);
    EXPECT_EQ(platform::stubShownMessages()[0].text, "Test Effect: Fatal Error Occured");

    effect->processReplacing(inputs, outputs, 4);
    effect->reportLatchedError();
    EXPECT_EQ(platform::stubShownMessages().size(), 1u) << "a second error before the next resume stays silent";

    // The suspend is needed: resume does nothing while the effect is running, so calling it alone
    // would not allow the next error to be shown.
    effect->suspend();
    effect->resume();
    effect->processReplacing(inputs, outputs, 4);
    effect->reportLatchedError();
    EXPECT_EQ(platform::stubShownMessages().size(), 2u);
}

// An empty product name from the host gives the caption "Unknown". Code 0 is no error: it returns
// false and adds no box, so the count stays at 1 after both calls. The effect is not opened, so
// reporting works on a closed one too.
TEST_F(FrameworkTest, UnknownHostGetsUnknownCaption)
{
    host.product.clear();
    auto effect = makeEffect();
    EXPECT_TRUE(effect->reportError(4));
    EXPECT_FALSE(effect->reportError(0));
    ASSERT_EQ(platform::stubShownMessages().size(), 1u);
    EXPECT_EQ(platform::stubShownMessages()[0].caption, "Unknown");
}

// Runs 3 layouts, 2 modes and 7 block lengths, 42 combinations, each on a fresh effect so that
// nothing carries over from the one before.
TEST_F(FrameworkTest, BypassCopiesEveryBlockLengthExactlyInBothModes)
{
    struct Layout {
        int32_t inputs;
        int32_t outputs;
    };
    for (const Layout layout : {Layout{2, 2}, Layout{1, 2}, Layout{1, 1}}) {
        for (const bool replacing : {true, false}) {
            for (const int32_t frames : {0, 1, 2, 3, 4, 5, 7}) {
                host.connectedInputs = layout.inputs;
                host.connectedOutputs = layout.outputs;
                auto effect = makeEffect();
                openAndResume(*effect);
                effect->setBypass(true);
                // The buffers hold 8 samples and the longest block is 7, so at least one sample
                // always lies past the end and shows a write that runs too far. The two outputs
                // start from different values, 100 and 200 upwards, so swapped channels show up as
                // well.
                float in[2][8];
                float out[2][8];
                for (int i = 0; i < 8; ++i) {
                    in[0][i] = 0.5f + i;
                    in[1][i] = -0.25f - i;
                    out[0][i] = 100.0f + i;
                    out[1][i] = 200.0f + i;
                }
                float* inputs[2] = {in[0], in[1]};
                float* outputs[2] = {out[0], out[1]};
                if (replacing)
                    effect->processReplacing(inputs, outputs, frames);
                else
                    effect->processAccumulating(inputs, outputs, frames);

                const std::string where = std::to_string(layout.inputs) + "in" + std::to_string(layout.outputs) +
                                          (replacing ? " replacing " : " accumulating ") + std::to_string(frames);
                for (int c = 0; c < 2; ++c) {
                    // With a single input both outputs take the left buffer. The right one holds
                    // different values, so reading it by mistake would fail the comparison.
                    const float* source = layout.inputs == 1 ? in[0] : in[c];
                    for (int i = 0; i < 8; ++i) {
                        const float before = (c == 0 ? 100.0f : 200.0f) + i;
                        const bool written = i < frames && c < layout.outputs;
                        // For one input, two outputs, accumulating and 3 frames, channel 1 sample
                        // 2 starts at 202 and gains in[0][2] = 2.5, giving 204.5; sample 3 stays
                        // at 203. These values are exact in a float, so equality needs no
                        // tolerance.
                        const float expected = !written ? before : replacing ? source[i] : before + source[i];
                        EXPECT_EQ(out[c][i], expected) << where << " channel " << c << " sample " << i;
                    }
                }
                // Bypassed blocks do not reach the effect's own processing, yet they still set the
                // processed mark, even at zero frames.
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
    // The left output is 2 * 1 = 2 in each case. The right one is 2 * 1 = 2 when the single input
    // feeds both, 2 * -1 = -2 with two inputs, and keeps its initial 9 when only one output is
    // connected.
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
        effect->processReplacing(inputs, outputs, 1);
        EXPECT_EQ(out[0][0], 2.0f);
        EXPECT_EQ(out[1][0], c.expectedRight) << c.inputs << "in" << c.outputs;
    }
}

// Covers the three ways of not running: before open, opened but not resumed, and suspended again.
// None of the blocks may reach the processing or touch the buffers.
TEST_F(FrameworkTest, SuspendedEffectLeavesOutputsAlone)
{
    auto effect = makeEffect();
    float in[4] = {1, 1, 1, 1};
    float out[2][4] = {{5, 5, 5, 5}, {6, 6, 6, 6}};
    float* inputs[2] = {in, in};
    float* outputs[2] = {out[0], out[1]};
    effect->processReplacing(inputs, outputs, 4);
    effect->open();
    effect->processAccumulating(inputs, outputs, 4);
    effect->resume();
    effect->suspend();
    effect->processReplacing(inputs, outputs, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[0][i], 5.0f);
        EXPECT_EQ(out[1][i], 6.0f);
    }
    EXPECT_EQ(effect->processCalls, 0);
    EXPECT_TRUE(effect->hasProcessedSinceQuery());
    EXPECT_TRUE(effect->hasProcessedSinceQuery()) << "suspended: always true";
}

// The query clears the mark it reads. A freshly resumed effect has none, one block sets it, the
// first query returns true and the next one false until another block arrives.
TEST_F(FrameworkTest, ProcessedMarkIsGivenOncePerBlockWhileRunning)
{
    auto effect = makeEffect();
    openAndResume(*effect);
    EXPECT_FALSE(effect->hasProcessedSinceQuery());
    float in[1] = {0.0f};
    float out[2][1] = {};
    float* inputs[2] = {in, in};
    float* outputs[2] = {out[0], out[1]};
    effect->processReplacing(inputs, outputs, 0);
    EXPECT_TRUE(effect->hasProcessedSinceQuery()) << "an empty block counts as processed";
    EXPECT_FALSE(effect->hasProcessedSinceQuery());
}

TEST_F(FrameworkTest, SampleRateChangeRestartsARunningEffect)
{
    auto effect = makeEffect();
    openAndResume(*effect);
    // Drops the events from opening and starting, so that the lists compared below hold only what
    // the rate changes cause.
    observer.events.clear();
    effect->setSampleRate(44100.0f);
    EXPECT_TRUE(observer.events.empty()) << "the rate already held changes nothing";
    effect->setSampleRate(96000.0f);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"suspended", "ready", "resumed"}));
    EXPECT_FLOAT_EQ(effect->getSampleRate(), 96000.0f);
    // Zero, negative, NaN and infinite rates are refused and the last good rate of 96000 stays in
    // force.
    for (float bad : {0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
        effect->setSampleRate(bad);
        EXPECT_FLOAT_EQ(effect->getSampleRate(), 96000.0f) << bad;
    }
}

// The corrected value must reach three places alike: the stored parameter, the engine and the
// observer. Infinity is clamped to 1 like any large value, but NaN has no place in the range and
// falls back to parameter 0's default of 0.25.
TEST_F(FrameworkTest, ParameterValuesAreClampedAndNaNBecomesTheDefault)
{
    struct Case {
        float given;
        float stored;
    };
    auto effect = makeEffect();
    effect->open();
    for (const Case c : {Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.6f, 0.6f},
                         Case{std::numeric_limits<float>::quiet_NaN(), 0.25f},
                         Case{std::numeric_limits<float>::infinity(), 1.0f}}) {
        effect->setParameter(0, c.given);
        EXPECT_EQ(effect->getParameter(0), c.stored) << c.given;
        EXPECT_EQ(effect->engineChanges.back().second, c.stored) << c.given;
        EXPECT_EQ(observer.changes.back().value, c.stored) << c.given;
    }
    // The effect has parameters 0 and 1, so 2 and -1 lie just outside on either side. Reading them
    // gives 0; writing them only has to return without harm, which is why no expectation follows.
    EXPECT_EQ(effect->getParameter(2), 0.0f);
    EXPECT_EQ(effect->getParameter(-1), 0.0f);
    effect->setParameter(2, 0.5f);
    effect->setParameter(-1, 0.5f);
}

// Between beginEdit and endEdit the host's 0.9 is dropped and the value stays at 0.25, while the
// editor's 1.5 goes through and is stored clamped to 1. After endEdit the same host call takes
// effect.
TEST_F(FrameworkTest, HeldControlIgnoresHostButNotTheEditor)
{
    auto effect = makeEffect();
    effect->open();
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

// A host that reports no connected pins does not reduce the effect to zero channels; the counts
// stay at 2 and 2 through opening and resuming.
TEST_F(FrameworkTest, NoConnectedPinKeepsTheActiveCounts)
{
    host.connectedInputs = 0;
    host.connectedOutputs = 0;
    auto effect = makeEffect();
    openAndResume(*effect);
    EXPECT_EQ(effect->getActiveInputs(), 2);
    EXPECT_EQ(effect->getActiveOutputs(), 2);
}

// An editor whose idle runs a host's message loop, as a modal dialog does: the host's
// timer calls idle, open and close again from inside it.
class NestingEditor : public corvel::EffectEditor {
public:
    explicit NestingEditor(CCorvelEffect& effect) : effect(effect) {}
    bool getSize(int32_t& width, int32_t& height) override
    {
        width = 0;
        height = 0;
        return true;
    }
    bool open(void*) override
    {
        ++opens;
        return true;
    }
    void close() override
    {
        ++closes;
        // Counts the closes that arrive while idle is still on the stack. The count must stay 0,
        // as such a close would pull the window away from under the running call.
        closesSeenInIdle += inIdle ? 1 : 0;
    }
    void idle() override
    {
        ++idles;
        // Only the first idle makes the nested calls. Should the nested idle get through, it would
        // raise idles to 2 and return, so the test would fail on the count and not recurse without
        // end.
        if (idles == 1) {
            inIdle = true;
            effect.idleEditorWindow();
            // Starts at -1, so an answer of 0 means that the nested open was made and refused, not
            // that it was skipped.
            nestedOpenAnswer = effect.openEditorWindow(nullptr) ? 1 : 0;
            effect.closeEditorWindow();
            inIdle = false;
        }
    }
    CCorvelEffect& effect;
    bool inIdle = false;
    int idles = 0;
    int opens = 0;
    int closes = 0;
    int closesSeenInIdle = 0;
    int nestedOpenAnswer = -1;
};

TEST_F(FrameworkTest, EditorCallsFromInsideItsOwnIdleWaitUntilItReturns)
{
    auto effect = makeEffect();
    // The effect takes ownership of the editor, so the raw pointer is for reading the counters and
    // is valid only as long as the effect lives.
    auto* editor = new NestingEditor(*effect);
    effect->setEditor(editor);
    ASSERT_TRUE(effect->openEditorWindow(nullptr));

    effect->idleEditorWindow();
    EXPECT_EQ(editor->idles, 1);  // the nested idle was skipped
    EXPECT_EQ(editor->nestedOpenAnswer, 0);
    EXPECT_EQ(editor->opens, 1);
    EXPECT_EQ(editor->closes, 1);  // the close asked for inside ran after the idle
    EXPECT_EQ(editor->closesSeenInIdle, 0);

    effect->idleEditorWindow();  // idle works normally afterwards
    EXPECT_EQ(editor->idles, 2);
}

// An editor that fails by throwing, in each window call a host makes.
class ThrowingEditor : public corvel::EffectEditor {
public:
    bool getSize(int32_t&, int32_t&) override { throw std::runtime_error("size"); }
    bool open(void*) override
    {
        // Counted before the throw, so the test can tell that the call reached the editor even
        // though it failed.
        ++opens;
        throw std::runtime_error("open");
    }
    void close() override { throw std::runtime_error("close"); }
    void idle() override
    {
        ++idles;
        throw std::runtime_error("idle");
    }
    bool keyDown(int32_t, uint8_t, uint8_t) override { throw std::runtime_error("key down"); }
    bool keyUp(int32_t, uint8_t, uint8_t) override { throw std::runtime_error("key up"); }
    bool setKnobMode(int32_t) override { throw std::runtime_error("knob mode"); }
    bool onWheel(float) override { throw std::runtime_error("wheel"); }
    bool setHostScale(float) override { throw std::runtime_error("scale"); }
    int opens = 0;
    int idles = 0;
};

TEST_F(FrameworkTest, AnEditorThatThrowsIsAnsweredAsARefusalAndKeepsWorking)
{
    auto effect = makeEffect();
    auto* editor = new ThrowingEditor;
    effect->setEditor(editor);
    // Preset to a value no window has. The size query fails before anything is written, and the
    // check on width further down shows that the caller's value is left alone.
    int32_t width = -1;
    int32_t height = -1;
    EXPECT_FALSE(effect->editorWindowSize(width, height));
    EXPECT_FALSE(effect->openEditorWindow(nullptr));
    // An exception that got out of this call would fail the test. The second idle shows that the
    // guard against nested calls was released after the first one threw.
    effect->idleEditorWindow();
    effect->idleEditorWindow();
    EXPECT_EQ(editor->idles, 2) << "a failed idle does not leave the editor marked as idling";
    EXPECT_FALSE(effect->openEditorWindow(nullptr));
    EXPECT_EQ(editor->opens, 2);
    // The close throws as well and must be absorbed, and the idle after it still reaches the
    // editor, bringing the count to 3.
    effect->closeEditorWindow();
    effect->idleEditorWindow();
    EXPECT_EQ(editor->idles, 3);
    EXPECT_EQ(width, -1);

    EXPECT_FALSE(effect->editorKey(true, 'a', 0, 0));
    EXPECT_FALSE(effect->editorKey(false, 'a', 0, 0));
    EXPECT_FALSE(effect->setEditorKnobMode(2));
    EXPECT_FALSE(effect->editorWheel(1.0f));
    EXPECT_FALSE(effect->setEditorScale(2.0f));
    // The effect ends with the window it owns, whose close throws once more.
}

}  // namespace
