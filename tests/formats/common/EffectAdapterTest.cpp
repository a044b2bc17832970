// The format adapter over a real effect: what reaches the format's host and what does not,
// the refusals at activation and state load, and the texts of any value.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "CommonPluginCode/SilentEffectHost.h"
#include "effect/CEdgeformEffect.h"
#include "effect/EdgeformParameters.h"
#include "formats/common/EffectAdapter.h"
#include "formats/common/StateEnvelope.h"
#include "support/Vst2Face.h"

namespace {

using formats::EffectAdapter;
using formats::ParameterEvent;
using Type = formats::ParameterEvent::Type;

/// The effect the last adapter made, so tests can act as its editor would.
CEdgeformEffect* lastEffect = nullptr;

// The adapter calls this while it is being constructed, so `lastEffect` is set once the
// constructor returns. A second adapter built from it moves the pointer to its own effect; a test
// that still needs the first one has to keep its own copy. The pointer is borrowed here: no test
// deletes it.
CCorvelEffect* makeEffect(corvel::EffectHost& host, int32_t channels)
{
    lastEffect = new CEdgeformEffect(host, channels);
    return lastEffect;
}

// Counts the adapter's callbacks in plain ints, without synchronisation, so it fits tests that
// drive effect and adapter from one thread.
struct RecordingHost : formats::AdapterHost {
    int flushRequests = 0;
    int latencyChanges = 0;
    void parameterEventsPending() override { ++flushRequests; }
    void latencyChanged() override { ++latencyChanges; }
};

// Collects what the adapter hands over, up to `limit` events. Returning false tells the adapter
// that the event was not taken, so it stays queued for a later drain.
std::vector<ParameterEvent> drain(EffectAdapter& adapter, size_t limit = SIZE_MAX)
{
    std::vector<ParameterEvent> events;
    adapter.drainHostEvents([&](const ParameterEvent& event) {
        // Tested before the event is stored: a refused event must not be recorded here, or it
        // would show up twice when it is offered again.
        if (events.size() >= limit)
            return false;
        events.push_back(event);
        return true;
    });
    return events;
}

// Returns the complete saved state, envelope header included, so two results can be compared byte
// for byte. It uses EXPECT because the ASSERT macros return without a value and do not compile in
// a function that returns one.
std::vector<uint8_t> bankChunk(EffectAdapter& adapter)
{
    std::vector<uint8_t> state;
    EXPECT_TRUE(adapter.saveState(state));
    return state;
}

// Member order matters. `host` comes before `adapter`, which is given a reference to it and is
// destroyed first, and `effect` comes last because its initialiser reads the `lastEffect` that
// building the adapter has just set.
class EffectAdapterTest : public ::testing::Test {
protected:
    RecordingHost host;
    EffectAdapter adapter{makeEffect, 2, host, "Test Host", "Tests"};
    CEdgeformEffect* effect = lastEffect;
};

TEST_F(EffectAdapterTest, TheEffectIsOpenWithItsOwnIdentity)
{
    ASSERT_TRUE(adapter.valid());
    EXPECT_EQ(adapter.channels(), 2);
    EXPECT_STREQ(adapter.effectName(), "Corvel Edgeform Native");
    EXPECT_STREQ(adapter.vendorName(), "Kelt Corvel");
    EXPECT_STREQ(adapter.versionText(), "1.3.1");
    EXPECT_EQ(effect->getMaxChannels(), 2);
    EXPECT_EQ(adapter.parameterCount(), edgeform::kEdgeformParameterCount);
    // Ids and indices are separate numberings: id 2 leads to the Gain index, while id 0 belongs to
    // no parameter although an index 0 exists. Unknown ids and symbols both answer -1.
    EXPECT_EQ(adapter.indexOfId(2), edgeform::kGain);
    EXPECT_EQ(adapter.indexOfSymbol("rise_time"), edgeform::kRiseTime);
    EXPECT_EQ(adapter.indexOfId(0), -1);
    EXPECT_EQ(adapter.indexOfSymbol("nope"), -1);
}

TEST(EffectAdapterChannels, TheChannelModeIsTheCallersNotTheModuleName)
{
    RecordingHost host;
    // Built without the fixture, which fixes two channels. Both name texts may be null.
    EffectAdapter mono(makeEffect, 1, host, nullptr, nullptr);
    ASSERT_TRUE(mono.valid());
    EXPECT_EQ(lastEffect->getMaxChannels(), 1);
    EXPECT_EQ(lastEffect->getActiveInputs(), 1);
}

TEST_F(EffectAdapterTest, ResumingAnnouncesNothingTheHostAlreadyHas)
{
    // The resume re-applies the program: nine announcements, each of a value the host has.
    ASSERT_TRUE(adapter.activate(48000.0, 512));
    EXPECT_TRUE(drain(adapter).empty());
    adapter.deactivate();
    // The value changes while the adapter is inactive, so the next activation has something new to
    // re-apply. It must come through the change of rate unaltered and without being sent back to
    // the host that set it.
    ASSERT_TRUE(adapter.setParameterFromHost(edgeform::kGain, 0.75));
    ASSERT_TRUE(adapter.activate(96000.0, 512));
    EXPECT_TRUE(drain(adapter).empty());
    EXPECT_FLOAT_EQ(adapter.parameterValue(edgeform::kGain), 0.75f);
}

TEST_F(EffectAdapterTest, AnEditInTheWindowReachesTheHostInOrder)
{
    effect->beginEdit(edgeform::kGain);
    effect->setParameterAutomated(edgeform::kGain, 0.6f);
    effect->setParameterAutomated(edgeform::kGain, 0.6f);  // the same value again: nothing new
    effect->setParameterAutomated(edgeform::kGain, 0.7f);
    effect->endEdit(edgeform::kGain);
    const std::vector<ParameterEvent> events = drain(adapter);
    // Five calls make four events, because the repeated 0.6 is dropped: begin, 0.6, 0.7, end. The
    // size is asserted before indexing, since a shorter list would be read past its end.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, Type::kGestureBegin);
    EXPECT_EQ(events[1].type, Type::kValue);
    EXPECT_FLOAT_EQ(events[1].value, 0.6f);
    EXPECT_FLOAT_EQ(events[2].value, 0.7f);
    EXPECT_EQ(events[3].type, Type::kGestureEnd);
    for (const ParameterEvent& event : events)
        EXPECT_EQ(event.index, edgeform::kGain);
    // A lower bound, one request for each queued event; further requests are allowed.
    EXPECT_GE(host.flushRequests, 4);
}

TEST_F(EffectAdapterTest, HostValuesAreClampedOrRefusedAndNeverEchoed)
{
    struct Case {
        double sent;
        bool taken;
        float held;
    };
    // Finite values outside 0 to 1 go to the nearer end, so 1.5 is held as 1.0 and -3.0 as 0.0.
    // Infinity is clamped as well and held as 1.0. NaN has no nearer end and is the one value
    // refused.
    const Case cases[] = {{0.25, true, 0.25f},
                          {1.5, true, 1.0f},
                          {-3.0, true, 0.0f},
                          {std::numeric_limits<double>::quiet_NaN(), false, 0.0f},
                          {std::numeric_limits<double>::infinity(), true, 1.0f}};
    for (const Case& c : cases) {
        // Each case starts from 0.0, so the 0.0 expected after the refused NaN is the value left
        // standing here and not a remainder of the case before.
        ASSERT_TRUE(adapter.setParameterFromHost(edgeform::kRatio, 0.0));
        EXPECT_EQ(adapter.setParameterFromHost(edgeform::kRatio, c.sent), c.taken) << c.sent;
        EXPECT_FLOAT_EQ(adapter.parameterValue(edgeform::kRatio), c.held) << c.sent;
        // The effect announcing what the host just set is not sent back.
        effect->setParameterAutomated(edgeform::kRatio, c.held);
        EXPECT_TRUE(drain(adapter).empty()) << c.sent;
    }
    // The valid indices run from 0 to `kEdgeformParameterCount` - 1; these two lie just outside on
    // either side.
    EXPECT_FALSE(adapter.setParameterFromHost(-1, 0.5));
    EXPECT_FALSE(adapter.setParameterFromHost(edgeform::kEdgeformParameterCount, 0.5));
}

TEST_F(EffectAdapterTest, AFullQueueBringsTheHostUpToDateInsteadOfDroppingEvents)
{
    effect->beginEdit(edgeform::kThreshold);
    // With nothing drained in between, the test queues one begin, capacity + 100 values, one end
    // and another begin: 103 events more than the queue holds.
    const size_t sent = EffectAdapter::kQueueCapacity + 100;
    // The values climb in equal steps from 1/sent to sent/sent, which is exactly 1.0. As each
    // differs from the one before, none is dropped as a repeat and the queue really fills.
    for (size_t i = 0; i < sent; ++i)
        effect->setParameterAutomated(edgeform::kThreshold, static_cast<float>(i + 1) / static_cast<float>(sent));
    effect->endEdit(edgeform::kThreshold);
    effect->beginEdit(edgeform::kGain);  // still open when the host hears of it
    const std::vector<ParameterEvent> events = drain(adapter);
    // The exact number is left open, since what follows an overflow is a summary of the current
    // state and not the full list of events.
    ASSERT_GE(events.size(), EffectAdapter::kQueueCapacity);
    // The end of the last edit is where the host's picture must arrive: the last value,
    // the Threshold edit closed, the Gain edit open.
    float lastThreshold = -1.0f;
    // Starts closed, so the final check on Threshold also holds if the host was told nothing of
    // that edit, while a begin without its end would fail it.
    bool thresholdOpen = false;
    bool gainOpen = false;
    // Replays the events as a host would, letting the latest of each kind win. What is left after
    // the loop is the host's picture, whatever number of events it took to get there.
    for (const ParameterEvent& event : events) {
        if (event.index == edgeform::kThreshold && event.type == Type::kValue)
            lastThreshold = event.value;
        if (event.index == edgeform::kThreshold && event.type != Type::kValue)
            thresholdOpen = event.type == Type::kGestureBegin;
        if (event.index == edgeform::kGain && event.type != Type::kValue)
            gainOpen = event.type == Type::kGestureBegin;
    }
    EXPECT_FLOAT_EQ(lastThreshold, 1.0f);
    EXPECT_FALSE(thresholdOpen);
    EXPECT_TRUE(gainOpen);
    // The catch-up happens once; a second drain must not repeat it.
    EXPECT_TRUE(drain(adapter).empty());
}

TEST_F(EffectAdapterTest, AnEventTheHostRefusesWaitsForTheNextCall)
{
    effect->setParameterAutomated(edgeform::kGain, 0.1f);
    effect->setParameterAutomated(edgeform::kRatio, 0.2f);
    // The limit of 1 accepts the Gain event and refuses the Ratio event, which must then be the
    // sole event of the next drain: neither lost nor preceded by Gain again.
    const std::vector<ParameterEvent> first = drain(adapter, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].index, edgeform::kGain);
    const std::vector<ParameterEvent> second = drain(adapter);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].index, edgeform::kRatio);
}

TEST_F(EffectAdapterTest, ActivationRefusesRatesAndSizesTheEffectCannotRun)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The rates cover zero, negative, not a number, infinite, and finite but far too large; the
    // last entry has a good rate with a block of zero frames. A plain `rate > 0` test would let
    // infinity and 1e300 through.
    const struct {
        double rate;
        uint32_t frames;
    } refused[] = {{0.0, 512}, {-44100.0, 512}, {nan, 512}, {inf, 512}, {1e300, 512}, {48000.0, 0}};
    for (const auto& c : refused) {
        EXPECT_FALSE(adapter.activate(c.rate, c.frames)) << c.rate << " " << c.frames;
        EXPECT_FALSE(adapter.isActive());
    }
    // Nothing is processed while inactive: the output keeps what it held.
    std::vector<float> in(64, 0.5f);
    // 7.0 marks samples that were not written, and differs from the 0.5 of the input.
    std::vector<float> out(64, 7.0f);
    // Both channels share one buffer on each side, which is enough here because the test asks
    // whether anything was written and not what.
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out.data(), out.data()};
    adapter.process(ins, outs, 0, 64);
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_TRUE(adapter.activate(48000.0, 512));
    adapter.process(ins, outs, 0, 64);
    // Looks at the last of the 64 frames, so a block that was processed in part does not pass. The
    // exact sample is up to the effect.
    EXPECT_NE(out[63], 7.0f);
}

TEST_F(EffectAdapterTest, TheLatencyChangeIsReportedWhenAnActivationChangesIt)
{
    // The first activation sets the starting latency and is not reported as a change.
    ASSERT_TRUE(adapter.activate(44100.0, 256));
    const uint32_t base = adapter.latency();
    EXPECT_EQ(host.latencyChanges, 0);
    // Activated again without a deactivate in between. A new rate by itself is no reason for a
    // callback: 44100 and 48000 give the same latency.
    ASSERT_TRUE(adapter.activate(48000.0, 256));
    EXPECT_EQ(adapter.latency(), base);
    EXPECT_EQ(host.latencyChanges, 0);
    // Twice the rate doubles the latency in samples. The callback expected here also means that
    // `base` cannot be zero, as twice zero would be no change.
    ASSERT_TRUE(adapter.activate(96000.0, 256));
    EXPECT_EQ(adapter.latency(), 2 * base);
    EXPECT_EQ(host.latencyChanges, 1);
}

TEST_F(EffectAdapterTest, StateRoundTripsWithoutEventsAndRefusalsChangeNothing)
{
    // Gain is edited in the starting program and Ratio in program 3, so the saved state has to
    // carry edits in two programs as well as the number of the playing one.
    ASSERT_TRUE(adapter.setParameterFromHost(edgeform::kGain, 0.8));
    effect->setProgram(3);
    ASSERT_TRUE(adapter.setParameterFromHost(edgeform::kRatio, 0.1));
    const std::vector<uint8_t> saved = bankChunk(adapter);

    RecordingHost otherHost;
    // Building this adapter moves `lastEffect` to its effect, which the checks below read;
    // `effect` still means the fixture's own.
    EffectAdapter other(makeEffect, 2, otherHost, nullptr, nullptr);
    ASSERT_TRUE(other.loadState(saved.data(), saved.size()));
    EXPECT_TRUE(drain(other).empty());
    EXPECT_EQ(bankChunk(other), saved);
    // The program that was playing plays again.
    EXPECT_EQ(lastEffect->getProgram(), 3);
    EXPECT_FLOAT_EQ(other.parameterValue(edgeform::kRatio), 0.1f);

    std::vector<uint8_t> newer = saved;
    // Byte 4 is the low byte of the envelope's version word, and 3 is above the highest version
    // that is read.
    newer[4] = 3;
    std::vector<uint8_t> flipped = saved;
    // Flips one bit of the payload, so the stored checksum no longer matches.
    flipped.back() ^= 0x40;
    // A well-formed envelope with a matching checksum around just the first 8 payload bytes. The
    // envelope checks pass it, so the refusal has to come from a look at the payload itself.
    std::vector<uint8_t> notABank = formats::wrapState(saved.data() + formats::kStateHeaderSize, 8, 0);
    // The payload is intact and the checksum matches; the program number 16 alone is out of range.
    // `saved` was not bypassed, so it has the shorter version 1 header and `kStateHeaderSize` is
    // the right amount to skip.
    std::vector<uint8_t> noSuchProgram =
        formats::wrapState(saved.data() + formats::kStateHeaderSize, saved.size() - formats::kStateHeaderSize, 16);
    const std::vector<std::vector<uint8_t>> refused = {
        {}, {saved.begin(), saved.begin() + 10}, {saved.begin(), saved.end() - 1}, newer, flipped, notABank,
        noSuchProgram};
    // Taken once before the loop: a refusal that altered anything would also show in the later
    // rounds.
    const std::vector<uint8_t> before = bankChunk(adapter);
    for (const std::vector<uint8_t>& bytes : refused) {
        EXPECT_FALSE(adapter.loadState(bytes.data(), bytes.size())) << bytes.size();
        EXPECT_EQ(bankChunk(adapter), before);
    }
}

/// One program's chunk as a preset file holds it, from an effect of its own: `name` and
/// every value at `value`, and no bank-wide options (the options area left blank).
std::vector<uint8_t> presetProgram(const char* name, float value)
{
    corvel::SilentEffectHost host;
    CEdgeformEffect source(host, 2);
    for (int32_t i = 0; i < edgeform::kEdgeformParameterCount; ++i)
        source.setParameter(i, value);
    source.setProgramName(name);
    // `getChunk` sets this to memory the function does not free. The bytes are copied out below
    // because `source` is gone after the return.
    void* data = nullptr;
    const int32_t size = source.getChunk(&data, true);
    std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    // Blanks bytes 8 to 263 and leaves the first 8 as they are; the second condition keeps a
    // shorter chunk from being written past its end.
    for (size_t i = 8; i < 264 && i < chunk.size(); ++i)
        chunk[i] = 0;
    return chunk;
}

TEST_F(EffectAdapterTest, OneProgramReplacesThePlayingProgramAloneAndTheBypassTravelsOnlyWhenAsked)
{
    effect->setProgram(2);
    ASSERT_TRUE(adapter.setParameterFromHost(edgeform::kRatio, 0.1));
    // Puts the current setting, Ratio 0.1 included, in the other compare slot, which `swapCompare`
    // brings back near the end of the test.
    effect->copyToCompare();
    effect->setDitherEnabled(true);
    adapter.setBypass(true);
    void* data = nullptr;
    const int32_t bankSize = effect->getChunk(&data, false);
    // Copied at once, since `data` is set anew by the second `getChunk` call below.
    const std::vector<uint8_t> bankBefore(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + bankSize);

    const std::vector<uint8_t> program = presetProgram("Loaded One", 0.25f);
    const std::vector<uint8_t> envelope = formats::wrapProgramState(program.data(), program.size());
    ASSERT_TRUE(adapter.loadState(envelope.data(), envelope.size(), true));
    EXPECT_TRUE(drain(adapter).empty());
    EXPECT_STREQ(effect->programName(), "Loaded One");
    EXPECT_EQ(effect->getProgram(), 2);
    // The expected values are read back from a second effect given the same 0.25, so whatever the
    // effect does to a value on the way in applies to both sides and they can be compared exactly.
    corvel::SilentEffectHost expectedHost;
    CEdgeformEffect expected(expectedHost, 2);
    for (int32_t i = 0; i < adapter.parameterCount(); ++i) {
        expected.setParameter(i, 0.25f);
        EXPECT_EQ(adapter.parameterValue(i), expected.getParameter(i)) << i;
    }
    // The loaded chunk has a blank options area and a single program carries no bypass, so dither
    // and bypass must both stay on, even though the load asked for the bypass.
    EXPECT_TRUE(effect->getDitherMenuState());
    EXPECT_TRUE(adapter.bypassed());
    // Every other program is as it was: the bank differs in program 2's record alone.
    effect->getChunk(&data, false);
    const std::vector<uint8_t> bankAfter(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + bankSize);
    // A program's record is 24 bytes and then 4 for each parameter. The records follow the bank's
    // first 288 bytes, so program 2 lies from 288 + 2 * record up to, but not including, 288 + 3 *
    // record. With nine parameters a record is 60 bytes and that range is 408 to 467.
    const size_t record = 24 + 4 * static_cast<size_t>(edgeform::kEdgeformParameterCount);
    for (size_t i = 0; i < bankBefore.size(); ++i) {
        if (i < 288 + 2 * record || i >= 288 + 3 * record) {
            ASSERT_EQ(bankAfter[i], bankBefore[i]) << "byte " << i;
        }
    }
    // The other compare slot still holds the setting from before the load.
    effect->swapCompare();
    EXPECT_FLOAT_EQ(adapter.parameterValue(edgeform::kRatio), 0.1f);

    // A program from a newer version of the effect is refused, without a question.
    std::vector<uint8_t> newerProgram = program;
    // The change is made before wrapping, so the envelope's checksum covers it and holds. The
    // refusal therefore comes from the program chunk and not from the envelope.
    newerProgram[7] = 2;
    const std::vector<uint8_t> newer = formats::wrapProgramState(newerProgram.data(), newerProgram.size());
    const std::vector<uint8_t> before = bankChunk(adapter);
    EXPECT_FALSE(adapter.loadState(newer.data(), newer.size(), true));
    EXPECT_EQ(bankChunk(adapter), before);

    // A bank carries the bypass to a format that asks for it, and to no other.
    const std::vector<uint8_t> bypassedState = bankChunk(adapter);
    adapter.setBypass(false);
    const std::vector<uint8_t> activeState = bankChunk(adapter);
    ASSERT_NE(activeState, bypassedState);
    // Without the third argument the stored bypass is ignored and the adapter keeps the state it
    // had, here off.
    ASSERT_TRUE(adapter.loadState(bypassedState.data(), bypassedState.size()));
    EXPECT_FALSE(adapter.bypassed());
    ASSERT_TRUE(adapter.loadState(bypassedState.data(), bypassedState.size(), true));
    EXPECT_TRUE(adapter.bypassed());
    // Asking for the bypass works in both directions: a bank saved without it switches a bypassed
    // adapter back on.
    ASSERT_TRUE(adapter.loadState(activeState.data(), activeState.size(), true));
    EXPECT_FALSE(adapter.bypassed());
}

TEST_F(EffectAdapterTest, TextsAreTheEffectsOwnForAnyValue)
{
    testing_host::Vst2Face vst2(nullptr);
    for (int32_t i = 0; i < adapter.parameterCount(); ++i) {
        for (float v : {0.0f, 0.37f, 1.0f}) {
            char text[64];
            // The adapter is given the value to describe and its parameters are not set, whereas
            // the VST2 face can describe just its current value and has to be set first.
            ASSERT_TRUE(adapter.valueText(i, v, text, sizeof(text)));
            // The same text the VST2 face shows once the value is current.
            vst2->setParameter(i, v);
            char display[64] = {};
            char label[64] = {};
            vst2->getParameterDisplay(i, display);
            vst2->getParameterLabel(i, label);
            // The unit follows after one space, and a parameter with an empty label gets no
            // trailing space.
            const std::string expected = label[0] != 0 ? std::string(display) + " " + label : display;
            EXPECT_EQ(text, expected) << i << " " << v;
        }
    }
    // Room for three characters and the terminator: a text that is too long is cut to fit and
    // still counts as a success.
    char small[4];
    ASSERT_TRUE(adapter.valueText(edgeform::kGain, 0.0, small, sizeof(small)));
    EXPECT_EQ(std::strlen(small), 3u);
    char text[64];
    EXPECT_FALSE(adapter.valueText(edgeform::kGain, std::nan(""), text, sizeof(text)));
    EXPECT_FALSE(adapter.valueText(99, 0.5, text, sizeof(text)));
}

TEST_F(EffectAdapterTest, TypedTextFollowsTheReadOutRules)
{
    struct Case {
        int32_t index;
        const char* text;
        bool taken;
        double expected;
    };
    // The Gain results fit an even range of -24 to +24 dB, where 12 gives (12 + 24) / 48 = 0.75.
    // Those for Threshold fit -80 to 0 dB, where -20 gives 60 / 80 = 0.75. Spaces before a text
    // and a unit after it are accepted. "inf" and "nan" are refused, although the C library's
    // number parsing would take them.
    const Case cases[] = {
        {edgeform::kGain, "0", true, 0.5},
        {edgeform::kGain, " 12 dB", true, 0.75},
        {edgeform::kThreshold, "20", true, 0.75},  // a range ending at 0 reads a magnitude as a cut
        {edgeform::kThreshold, "-20", true, 0.75},
        {edgeform::kIn, "Out", true, 0.0},
        {edgeform::kIn, " in ", true, 1.0},
        {edgeform::kGain, "loud", false, 0.0},
        {edgeform::kGain, "", false, 0.0},
        {edgeform::kGain, "inf", false, 0.0},
        {edgeform::kGain, "nan", false, 0.0},
    };
    for (const Case& c : cases) {
        // -1.0 lies outside the normalised range, so it shows that a refused text leaves the
        // caller's variable untouched.
        double value = -1.0;
        EXPECT_EQ(adapter.textValue(c.index, c.text, &value), c.taken) << c.text;
        if (c.taken)
            EXPECT_NEAR(value, c.expected, 1e-6) << c.text;
        else
            EXPECT_EQ(value, -1.0) << c.text;
    }
    double value = 0.0;
    EXPECT_FALSE(adapter.textValue(edgeform::kGain, nullptr, &value));
    EXPECT_FALSE(adapter.textValue(42, "1", &value));
}

}  // namespace

namespace {

/// An effect whose engine cannot start: it throws where memory would run out.
class FailingEffect : public CEdgeformEffect {
public:
    explicit FailingEffect(corvel::EffectHost& host) : CEdgeformEffect(host, 2) {}

protected:
    // Runs on the way through `activate`, so the exception passes through the effect's own resume
    // code before it reaches the adapter.
    int32_t resumeEngine(int32_t /*channels*/, bool /*channelsChanged*/) override { throw std::bad_alloc(); }
};

// Leaves `lastEffect` alone and ignores the channel count, as the effect it makes has two channels
// in any case.
CCorvelEffect* makeFailingEffect(corvel::EffectHost& host, int32_t /*channels*/)
{
    return new FailingEffect(host);
}

TEST(EffectAdapterFailures, AnEffectThatThrowsAtActivationIsRefusedAndStillCloses)
{
    RecordingHost host;
    EffectAdapter adapter(makeFailingEffect, 2, host, "Test Host", "Tests");
    ASSERT_TRUE(adapter.valid());
    // The exception must end inside the adapter and come out as a plain false; one that escaped
    // would fail the test here.
    EXPECT_FALSE(adapter.activate(48000.0, 512));
    EXPECT_FALSE(adapter.isActive());
    std::vector<float> left(64, 0.5f);
    std::vector<float> right(64, 0.5f);
    // Input and output are the same buffers, so an untouched 0.5 shows that no processing took
    // place.
    float* channels[2] = {left.data(), right.data()};
    adapter.process(channels, channels, 0, 64);
    EXPECT_EQ(left[0], 0.5f) << "a refused activation processes nothing";
    // Saving and loading do not need a running engine and must go on working after the failed
    // start. The adapter's destructor then closes the effect at the end of the test.
    std::vector<uint8_t> state;
    EXPECT_TRUE(adapter.saveState(state));
    EXPECT_TRUE(adapter.loadState(state.data(), state.size()));
}

}  // namespace
