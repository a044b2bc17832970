// Edgeform.clap as a CLAP host loads it, side by side with the VST2 module (Edgeform.so,
// Edgeform.dll) driven through its AEffect record: the same texts, the same state bytes and
// the same samples. Both are loaded with the system's own loader, as its hosts load them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ClapTestHost.h"
#include "formats/FormatComparison.h"
#include "formats/common/StateEnvelope.h"
#include "platform/PluginModule.h"
#include "support/HostRequests.h"
#include "support/ScriptedHost.h"

namespace {

using clap_test::ClapModule;
using clap_test::ClapTestHost;
using clap_test::HostOffers;
using clap_test::InputEvents;
using clap_test::MemoryStream;
using clap_test::OutputEvents;
using testing_host::dispatch;
using testing_host::ScriptedHost;
using Bytes = std::vector<uint8_t>;
using format_test::Channels;
using format_test::envelope;
using format_test::signal;
using format_test::vstBank;
using format_test::VstInstance;
using format_test::vstLoadBank;
using format_test::vstModule;
using format_test::withoutDither;

// The factory test expects these two ids at descriptor indices 0 and 1, stereo first. pluginId()
// chooses between them by channel count.
constexpr const char* kStereoId = "com.keltplugins.corvel.edgeform";
constexpr const char* kMonoId = "com.keltplugins.corvel.edgeform.mono";
// Loops over the parameters use VST2 indices 0 to 8. The CLAP ids are the index plus one, so they
// run from 1 to 9, and 10 is the first id past the end.
constexpr int32_t kParameterCount = 9;
// The CLAP id and the VST2 index of one parameter: id 2 is index 1. The two must move together,
// since tests set the gain through the id on one side and through the index on the other.
constexpr clap_id kGainId = 2;
constexpr int32_t kGainIndex = 1;

// The module is loaded on the first call and kept in a function-local static until the process
// ends, so the tests share one loaded module while each makes its own instances from it.
const ClapModule& clapModule()
{
    static ClapModule module(EDGEFORM_CLAP_PATH);
    return module;
}

// Returns whatever reached the stream even when the save reports failure. The EXPECT records the
// failure, but the caller goes on with possibly short bytes.
Bytes clapSave(ClapTestHost& host)
{
    MemoryStream stream;
    const clap_ostream_t out = stream.output();
    EXPECT_TRUE(host.stateExt()->save(host.plugin, &out));
    return stream.bytes;
}

// Hands back the module's answer instead of asserting it, because the refusal tests need false
// here. `step` limits how much the stream gives per read, so a small value makes the module gather
// the state from many short reads.
bool clapLoad(ClapTestHost& host, const Bytes& bytes, size_t step = SIZE_MAX)
{
    MemoryStream stream;
    stream.bytes = bytes;
    stream.step = step;
    const clap_istream_t in = stream.input();
    return host.stateExt()->load(host.plugin, &in);
}

// The test parameter is the channel count, 2 or 1. It picks the CLAP plug-in id here and sizes the
// VST2 instance and the buffers in the tests, so both modules run with the same layout.
class ClapModuleTest : public ::testing::TestWithParam<int32_t> {
protected:
    int32_t channels() const { return GetParam(); }
    const char* pluginId() const { return channels() == 1 ? kMonoId : kStereoId; }
};

// The vendor and version are taken from the VST2 module at run time, so a change made in one
// module alone shows up as a mismatch. The names and ids are written out here.
TEST(ClapFactory, OffersTheStereoAndTheMonoEffectWithTheEffectsOwnStrings)
{
    const clap_plugin_factory_t* factory = clapModule().factory;
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->get_plugin_count(factory), 2u);
    EXPECT_EQ(clapModule().entry->get_factory("clap.other-factory"), nullptr);

    VstInstance vst(2);
    // Zero-filled, so the text compared below is terminated even if the call writes nothing.
    char vendor[256] = {};
    dispatch(vst.effect, effGetVendorString, 0, 0, vendor);
    // The VST2 version is one decimal number: thousands are the major part, the hundreds digit the
    // minor, and the last two digits the rest. 1203 gives 1203 / 1000 = 1, 1203 / 100 % 10 = 2 and
    // 1203 % 100 = 3, so "1.2.3".
    const intptr_t version = dispatch(vst.effect, effGetVendorVersion);
    const std::string versionText = std::to_string(version / 1000) + "." + std::to_string(version / 100 % 10) + "." +
                                    std::to_string(version % 100);

    // Rows stand in descriptor order, since the loop uses the same index for the row and for the
    // factory call.
    const struct {
        const char* id;
        const char* name;
        const char* channelFeature;
    } expected[] = {{kStereoId, "Corvel Edgeform Native", "stereo"}, {kMonoId, "Corvel Edgeform Native Mono", "mono"}};
    for (uint32_t i = 0; i < 2; ++i) {
        const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, i);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(clap_version_is_compatible(d->clap_version));
        EXPECT_STREQ(d->id, expected[i].id);
        EXPECT_STREQ(d->name, expected[i].name);
        EXPECT_STREQ(d->vendor, vendor);
        EXPECT_EQ(d->version, versionText);
        // The wording of the description is left open; it just has to be longer than 20
        // characters.
        EXPECT_GT(std::strlen(d->description), 20u);
        std::vector<std::string> features;
        // The feature list ends with a null pointer, not a count. The comparison below is of
        // ordered vectors, so the order of the features matters as well as their presence.
        for (const char* const* f = d->features; *f != nullptr; ++f)
            features.emplace_back(*f);
        EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "transient-shaper", expected[i].channelFeature}));
    }
    // Two descriptors have indices 0 and 1, so index 2 is the first one out of range.
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 2), nullptr);

    // Apart from the version this host is all null, callbacks included. The factory has to turn
    // down the unknown id without calling back, because a call through one of these pointers would
    // crash.
    clap_host_t host{};
    host.clap_version = CLAP_VERSION;
    EXPECT_EQ(factory->create_plugin(factory, &host, "com.keltplugins.other"), nullptr);
    // The id is a valid one here, so the null result can only come from the missing host.
    EXPECT_EQ(factory->create_plugin(factory, nullptr, kStereoId), nullptr);
}

TEST_P(ClapModuleTest, PortsMatchTheChannelsAndUnknownExtensionsAreNull)
{
    ClapTestHost host(clapModule(), pluginId());
    const auto* ports = host.get<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE(ports, nullptr);
    // Both directions must give the same answers, because the effect has one main input and one
    // main output of equal width.
    for (bool input : {true, false}) {
        ASSERT_EQ(ports->count(host.plugin, input), 1u);
        clap_audio_port_info_t info{};
        ASSERT_TRUE(ports->get(host.plugin, 0, input, &info));
        EXPECT_EQ(info.channel_count, static_cast<uint32_t>(channels()));
        // Masked, so the port may carry other flags without failing the test.
        EXPECT_EQ(info.flags & CLAP_AUDIO_PORT_IS_MAIN, CLAP_AUDIO_PORT_IS_MAIN);
        // Names port 0 of the opposite direction as the partner for in-place processing. The other
        // tests rely on this: they pass the same pointers as input and output.
        EXPECT_EQ(info.in_place_pair, 0u);
        EXPECT_STREQ(info.port_type, channels() == 2 ? CLAP_PORT_STEREO : CLAP_PORT_MONO);
        EXPECT_FALSE(ports->get(host.plugin, 1, input, &info));
    }
    // The last id begins with the real "clap.params", so a lookup that compared just a prefix
    // would wrongly answer it.
    for (const char* id : {"clap.note-ports", "clap.render", "clap.voice-info", "", "clap.params.draft"})
        EXPECT_EQ(host.plugin->get_extension(host.plugin, id), nullptr) << id;
    EXPECT_EQ(host.plugin->get_extension(host.plugin, nullptr), nullptr);
}

// The VST2 instance is the reference for names, defaults and texts. It is changed as the loop
// runs, while the CLAP instance is expected to stay at its defaults throughout.
TEST_P(ClapModuleTest, ParametersAreTheVst2ModulesWithTheirTextsBothWays)
{
    ClapTestHost host(clapModule(), pluginId());
    VstInstance vst(channels());
    const clap_plugin_params_t* params = host.paramsExt();
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->count(host.plugin), static_cast<uint32_t>(kParameterCount));
    for (int32_t i = 0; i < kParameterCount; ++i) {
        clap_param_info_t info{};
        ASSERT_TRUE(params->get_info(host.plugin, static_cast<uint32_t>(i), &info));
        // Ids start at 1, which leaves 0 free to be one of the unknown ids tried at the end.
        EXPECT_EQ(info.id, static_cast<clap_id>(i + 1));
        EXPECT_EQ(info.name, testing_host::requestText(vst.effect, effGetParamName, i));
        EXPECT_EQ(info.min_value, 0.0);
        EXPECT_EQ(info.max_value, 1.0);
        // Has to be read before the inner loop, which sets this same parameter on the VST2
        // instance and so overwrites its default.
        EXPECT_FLOAT_EQ(static_cast<float>(info.default_value), vst.effect->getParameter(vst.effect, i));
        EXPECT_NE(info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        // Index 0 is the one stepped parameter; the other eight must be continuous.
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, i == 0) << info.name;

        for (double v : {0.0, 0.2, 0.5, 0.8, 1.0}) {
            char text[128];
            ASSERT_TRUE(params->value_to_text(host.plugin, info.id, v, text, sizeof(text)));
            // VST2 can only show the text of a parameter's current value, so the value is set
            // first. The CLAP call takes the value as an argument and must leave the parameter
            // alone, which the get_value check after the loop confirms.
            vst.effect->setParameter(vst.effect, i, static_cast<float>(v));
            const std::string display = testing_host::requestText(vst.effect, effGetParamDisplay, i);
            const std::string label = testing_host::requestText(vst.effect, effGetParamLabel, i);
            // CLAP has a single text where VST2 has two. A display of "6.0" with the label "dB"
            // must become "6.0 dB", and with an empty label there must be no trailing space.
            EXPECT_EQ(text, label.empty() ? display : display + " " + label) << info.name << " " << v;

            // The text read back gives a value that shows the same text.
            double back = -1.0;
            ASSERT_TRUE(params->text_to_value(host.plugin, info.id, text, &back)) << text;
            char again[128];
            ASSERT_TRUE(params->value_to_text(host.plugin, info.id, back, again, sizeof(again)));
            // Texts are compared, not numbers: a displayed text is rounded, so `back` may differ a
            // little from `v` and still be right.
            EXPECT_STREQ(again, text);
        }
        double value = -1.0;
        EXPECT_TRUE(params->get_value(host.plugin, info.id, &value));
        // Exact equality with the default shows that none of the text conversions above moved the
        // parameter.
        EXPECT_EQ(value, info.default_value);
        EXPECT_FALSE(params->text_to_value(host.plugin, info.id, "loud", &value));
    }
    clap_param_info_t info{};
    // One past the last valid index, 8.
    EXPECT_FALSE(params->get_info(host.plugin, kParameterCount, &info));
    double value = 0.0;
    char text[32];
    // With ids 1 to 9 in use, 0 lies just below the range and 10 just above it.
    for (clap_id unknown : {0u, 10u, CLAP_INVALID_ID}) {
        EXPECT_FALSE(params->get_value(host.plugin, unknown, &value));
        EXPECT_FALSE(params->value_to_text(host.plugin, unknown, 0.5, text, sizeof(text)));
        EXPECT_FALSE(params->text_to_value(host.plugin, unknown, "1", &value));
    }
}

// Three instances start from the same bank and differ only in when the gain changes: by an event
// inside the block, by a block cut in two, and at the first frame. The first two must match and
// the third must not.
TEST_P(ClapModuleTest, AnAutomationStepLandsOnItsFrame)
{
    constexpr uint32_t kFrames = 512;
    // An odd frame, so it is on no boundary of 2, 4, 8 or more frames. A module that rounded
    // events to such a grid would give different samples from the hand-cut block.
    constexpr uint32_t kStep = 203;
    ClapTestHost host(clapModule(), pluginId());
    VstInstance vst(channels(), 48000.0f, kFrames);
    VstInstance early(channels(), 48000.0f, kFrames);
    const Bytes bank = withoutDither(vstBank(vst.effect));
    ASSERT_TRUE(vstLoadBank(vst.effect, bank));
    ASSERT_TRUE(vstLoadBank(early.effect, bank));
    // The CLAP side gets the same bank wrapped in the state envelope, before activation, so all
    // three instances begin with equal settings.
    ASSERT_TRUE(clapLoad(host, envelope(bank)));
    ASSERT_TRUE(host.start(48000.0, kFrames));

    // Processing is in place and overwrites its input, so every run needs its own buffer filled
    // with the same signal.
    Channels clap(channels(), kFrames);
    Channels split(channels(), kFrames);
    Channels atStart(channels(), kFrames);
    InputEvents events;
    events.value(kGainId, 1.0, kStep);
    ASSERT_EQ(host.process(clap.pointers, clap.pointers, kFrames, &events), CLAP_PROCESS_CONTINUE);

    // The VST2 module with the block cut by hand at the same frame.
    vst.effect->processReplacing(vst.effect, split.pointers.data(), split.pointers.data(), kStep);
    vst.effect->setParameter(vst.effect, kGainIndex, 1.0f);
    // Pointers to the second part of each channel, 203 frames in. The call below then covers the
    // remaining 512 - 203 = 309 frames and writes into the same buffer as the first part.
    std::vector<float*> rest;
    for (float* p : split.pointers)
        rest.push_back(p + kStep);
    vst.effect->processReplacing(vst.effect, rest.data(), rest.data(), kFrames - kStep);
    // The same change made too early, at frame 0. It is here for the inequality below.
    early.effect->setParameter(early.effect, kGainIndex, 1.0f);
    early.effect->processReplacing(early.effect, atStart.pointers.data(), atStart.pointers.data(), kFrames);

    for (int32_t c = 0; c < channels(); ++c) {
        EXPECT_EQ(clap.samples[c], split.samples[c]) << "channel " << c;
        // Guards the check above: if the gain had no audible effect, the outputs would match
        // wherever the event landed.
        EXPECT_NE(clap.samples[c], atStart.samples[c]) << "channel " << c;
        // Before the step, the output is the one without the change.
        EXPECT_TRUE(std::equal(clap.samples[c].begin(), clap.samples[c].begin() + kStep, split.samples[c].begin()));
    }
    double gain = 0.0;
    // The value an event brings must also be what the host reads back once the block is done.
    host.paramsExt()->get_value(host.plugin, kGainId, &gain);
    EXPECT_EQ(gain, 1.0);
}

TEST_P(ClapModuleTest, TheSameSettingsGiveTheSameSamplesAsTheVst2Module)
{
    ClapTestHost host(clapModule(), pluginId());
    VstInstance vst(channels(), 44100.0f, 1024);
    // In VST2 index order. These are floats, and widening them to double for the CLAP events loses
    // nothing, so both modules receive exactly the same values.
    const float settings[kParameterCount] = {1.0f, 0.62f, 0.4f, 0.3f, 0.9f, 0.35f, 0.2f, 0.7f, 0.45f};
    InputEvents events;
    for (int32_t i = 0; i < kParameterCount; ++i) {
        vst.effect->setParameter(vst.effect, i, settings[i]);
        events.value(static_cast<clap_id>(i + 1), settings[i]);
    }
    // The parameters are set before the bank is taken, so the bank carries them. The VST2 instance
    // loads its own bank back after the withoutDither step, and CLAP then gets the bank of that
    // instance, which leaves both in one state.
    ASSERT_TRUE(vstLoadBank(vst.effect, withoutDither(vstBank(vst.effect))));
    ASSERT_TRUE(clapLoad(host, envelope(withoutDither(vstBank(vst.effect)))));
    ASSERT_TRUE(host.start(44100.0, 1024));
    // Blocks of changing size, the largest longer than the maximum the host announced.
    size_t offset = 0;
    // The offset grows through 0, 1, 65, 1065, 1072 and 1584, and both buffers of a round use the
    // same one. State carried from block to block has to stay equal too, not just the result of
    // one call.
    for (uint32_t frames : {1u, 64u, 1000u, 7u, 512u, 3000u}) {
        Channels clap(channels(), frames, offset);
        Channels reference(channels(), frames, offset);
        // The offset is 0 for the first block alone, so the events are sent once. They repeat
        // values the loaded state already holds.
        EXPECT_EQ(host.process(clap.pointers, clap.pointers, frames, offset == 0 ? &events : nullptr),
                  CLAP_PROCESS_CONTINUE);
        vst.effect->processReplacing(vst.effect, reference.pointers.data(), reference.pointers.data(),
                                     static_cast<int32_t>(frames));
        // Stops at the first difference, since later blocks would only repeat it through the
        // carried state.
        for (int32_t c = 0; c < channels(); ++c)
            ASSERT_EQ(clap.samples[c], reference.samples[c]) << frames << " frames, channel " << c;
        offset += frames;
    }
}

TEST_P(ClapModuleTest, TheStateIsTheBankChunkAndRestoresTheSameSound)
{
    ClapTestHost host(clapModule(), pluginId());
    VstInstance vst(channels());
    InputEvents events;
    // Ids 3 and 5 are the indices 2 and 4 set on the VST2 instance below.
    events.value(3, 0.55);
    events.value(5, 0.15);
    // The instance is not active yet, so the events go in through flush instead of a process call,
    // and with no output list.
    host.paramsExt()->flush(host.plugin, &events.list, nullptr);
    vst.effect->setParameter(vst.effect, 2, 0.55f);
    vst.effect->setParameter(vst.effect, 4, 0.15f);

    const Bytes saved = clapSave(host);
    // Fatal on purpose: the iterator arithmetic below would run outside the vector if the state
    // were no longer than its header.
    ASSERT_GT(saved.size(), formats::kStateHeaderSize);
    // Past the header the CLAP state must be byte for byte the VST2 bank chunk, which is what lets
    // one format's settings be carried to the other.
    EXPECT_EQ(Bytes(saved.begin() + formats::kStateHeaderSize, saved.end()), vstBank(vst.effect));

    // A host stream that moves a few bytes per call still carries it all, both ways.
    MemoryStream trickle;
    // At most 7 bytes go out per call, so the save has to loop over short writes. More than 100
    // calls proves that it did: 100 calls carry no more than 700 bytes.
    trickle.step = 7;
    const clap_ostream_t out = trickle.output();
    ASSERT_TRUE(host.stateExt()->save(host.plugin, &out));
    EXPECT_EQ(trickle.bytes, saved);
    EXPECT_GT(trickle.calls, 100);

    const Bytes quiet = withoutDither(Bytes(saved.begin() + formats::kStateHeaderSize, saved.end()));
    ClapTestHost restored(clapModule(), pluginId());
    // Loading has the matching duty, here with reads of at most 5 bytes.
    ASSERT_TRUE(clapLoad(restored, envelope(quiet), 5));
    // One successful load must ask the host exactly once to read the parameter values again;
    // without that the host would go on showing the old ones.
    EXPECT_EQ(restored.rescans, 1);
    EXPECT_EQ(restored.lastRescanFlags & CLAP_PARAM_RESCAN_VALUES, CLAP_PARAM_RESCAN_VALUES);
    VstInstance reference(channels());
    ASSERT_TRUE(vstLoadBank(reference.effect, quiet));
    ASSERT_TRUE(restored.start(48000.0, 512));
    Channels a(channels(), 512);
    Channels b(channels(), 512);
    restored.process(a.pointers, a.pointers, 512);
    reference.effect->processReplacing(reference.effect, b.pointers.data(), b.pointers.data(), 512);
    for (int32_t c = 0; c < channels(); ++c)
        EXPECT_EQ(a.samples[c], b.samples[c]);
    double value = 0.0;
    restored.paramsExt()->get_value(restored.plugin, 3, &value);
    // Compared as floats, because 0.55 has no exact binary form and its float and double roundings
    // differ.
    EXPECT_FLOAT_EQ(static_cast<float>(value), 0.55f);
}

TEST_P(ClapModuleTest, RefusedStatesLeaveTheStateAsItWas)
{
    ClapTestHost host(clapModule(), pluginId());
    InputEvents events;
    events.value(kGainId, 0.9);
    host.paramsExt()->flush(host.plugin, &events.list, nullptr);
    // Serves twice: as the source of the damaged copies, and as the state that must still be there
    // after each refusal.
    const Bytes before = clapSave(host);

    // A good state with one header byte changed. Its length and bank are intact, so the header
    // check has to catch it.
    Bytes newer = before;
    newer[4] = 2;
    // As long as a good state, so length alone cannot give it away. The bytes run 5, 36, 67 and so
    // on, wrapping at 256.
    Bytes garbage(before.size());
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 31 + 5);
    Bytes foreignBank = before;
    // Flips one bit in the fourth byte of the bank. The altered bank is put in a fresh envelope in
    // the list below, so the refusal has to come from the bank's own check and not from the
    // envelope.
    foreignBank[formats::kStateHeaderSize + 3] ^= 0x10;  // the bank's own identifier
    // Covers nothing at all, a cut near the start, a cut three bytes before the end, altered
    // contents, and 3 MiB of zeros that is far larger than a real state.
    const Bytes refused[] = {{},
                             Bytes(before.begin(), before.begin() + 12),
                             Bytes(before.begin(), before.end() - 3),
                             garbage,
                             newer,
                             envelope(Bytes(foreignBank.begin() + formats::kStateHeaderSize, foreignBank.end())),
                             Bytes(3u << 20, 0)};
    for (const Bytes& bytes : refused) {
        EXPECT_FALSE(clapLoad(host, bytes, 1000)) << bytes.size();
        // Saved again after each refusal, so a load that applied part of its data before failing
        // is caught with the input that caused it.
        EXPECT_EQ(clapSave(host), before);
    }
    // A stream that fails part of the way.
    MemoryStream failing;
    failing.bytes = before;
    failing.step = 10;
    failing.failAfter = 20;
    const clap_istream_t in = failing.input();
    EXPECT_FALSE(host.stateExt()->load(host.plugin, &in));
    MemoryStream full;
    // This stream takes nothing, and the save must report that instead of claiming success.
    full.failAfter = 0;
    const clap_ostream_t out = full.output();
    EXPECT_FALSE(host.stateExt()->save(host.plugin, &out));
    // A refused load changes no values, so it must not ask the host to read them again.
    EXPECT_EQ(host.rescans, 0);
}

TEST_P(ClapModuleTest, LatencyIsTheVst2ModulesAtEachRate)
{
    ClapTestHost host(clapModule(), pluginId());
    const auto* latency = host.get<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
    ASSERT_NE(latency, nullptr);
    // Counts how often the latency differs from one activation to the next, to be compared with
    // the number of notices the host received.
    int changes = 0;
    uint32_t previous = 0;
    // Ends at the first rate again, so going back counts as a change too. Latencies of 64, 128,
    // 256 and 64 frames would give three changes.
    for (float rate : {44100.0f, 96000.0f, 192000.0f, 44100.0f}) {
        ASSERT_TRUE(host.start(rate, 256));
        // A new VST2 instance is made for each rate, and its initialDelay field is the reference.
        VstInstance vst(channels(), rate, 256);
        EXPECT_EQ(latency->get(host.plugin), static_cast<uint32_t>(vst.effect->initialDelay)) << rate;
        EXPECT_GT(latency->get(host.plugin), 0u);
        // Zero stands for "no activation yet", which works because the latency is expected to be
        // above zero. The first activation is therefore not counted as a change.
        if (previous != 0 && previous != latency->get(host.plugin))
            ++changes;
        previous = latency->get(host.plugin);
        // The rate can only change while the plug-in is inactive, so each round stops before the
        // next one starts.
        host.stop();
    }
    EXPECT_EQ(host.latencyChanges, changes);
}

TEST_P(ClapModuleTest, AfterResetTheOutputIsAFreshInstancesAtTheSameSettings)
{
    // Loud input, with the gain moved near its end so that its smoother is still gliding,
    // then a reset, as a host makes at a loop restart.
    ClapTestHost used(clapModule(), pluginId());
    ClapTestHost fresh(clapModule(), pluginId());
    const float settings[kParameterCount] = {1.0f, 0.62f, 0.4f, 0.3f, 0.9f, 0.35f, 0.2f, 0.7f, 0.45f};
    InputEvents events;
    for (int32_t i = 0; i < kParameterCount; ++i)
        events.value(static_cast<clap_id>(i + 1), settings[i]);
    // Needed just for its bank: both CLAP instances start from the same one.
    VstInstance vst(channels());
    const Bytes quiet = withoutDither(vstBank(vst.effect));
    ASSERT_TRUE(clapLoad(used, envelope(quiet)));
    ASSERT_TRUE(clapLoad(fresh, envelope(quiet)));
    ASSERT_TRUE(used.start(48000.0, 1024));
    ASSERT_TRUE(fresh.start(48000.0, 1024));

    // Raised by 1.6 and processed in place twice, so the second call takes the first call's output
    // as its input. The samples are not checked; they only have to leave the instance full of
    // history.
    Channels loud(channels(), 4096);
    for (auto& samples : loud.samples) {
        for (float& s : samples)
            s *= 1.6f;
    }
    InputEvents late;
    // The gain goes from 0.62 to 0.95 at frame 4000 of 4095. That leaves 95 frames, about 2 ms at
    // 48 kHz, before the reset.
    late.value(kGainId, 0.95, 4000);
    ASSERT_EQ(used.process(loud.pointers, loud.pointers, 4096, &events), CLAP_PROCESS_CONTINUE);
    // An odd count of frames in all: the anti-denormal offset, whose sign flips every
    // frame, starts again as well.
    ASSERT_EQ(used.process(loud.pointers, loud.pointers, 4095, &late), CLAP_PROCESS_CONTINUE);
    used.plugin->reset(used.plugin);

    // The fresh instance at the settings the used one holds now.
    InputEvents same;
    // Takes the gain where the used instance ended, 0.95, not the 0.62 it began with. A reset
    // clears audio history but keeps parameter values.
    for (int32_t i = 0; i < kParameterCount; ++i)
        same.value(static_cast<clap_id>(i + 1), i + 1 == kGainId ? 0.95 : settings[i]);
    // Silence first (the look-ahead's old audio would show there), then the test signal.
    size_t offset = 0;
    for (uint32_t frames : {256u, 1000u, 3000u}) {
        Channels a(channels(), frames, offset);
        Channels b(channels(), frames, offset);
        if (offset == 0) {
            for (int32_t c = 0; c < channels(); ++c) {
                std::fill(a.samples[c].begin(), a.samples[c].end(), 0.0f);
                std::fill(b.samples[c].begin(), b.samples[c].end(), 0.0f);
            }
        }
        ASSERT_EQ(used.process(a.pointers, a.pointers, frames), CLAP_PROCESS_CONTINUE);
        // The fresh instance gets its settings with the first block. The used one gets no events,
        // because it has to hold them already.
        ASSERT_EQ(fresh.process(b.pointers, b.pointers, frames, offset == 0 ? &same : nullptr), CLAP_PROCESS_CONTINUE);
        for (int32_t c = 0; c < channels(); ++c)
            ASSERT_EQ(a.samples[c], b.samples[c]) << frames << " frames, channel " << c;
        offset += frames;
    }
    // Programs and parameters are untouched.
    double gain = 0.0;
    used.paramsExt()->get_value(used.plugin, kGainId, &gain);
    EXPECT_FLOAT_EQ(static_cast<float>(gain), 0.95f);
    EXPECT_EQ(clapSave(used), clapSave(fresh));
}

TEST_P(ClapModuleTest, BadCallsAreRefusedAndCrashNothing)
{
    ClapTestHost host(clapModule(), pluginId());
    std::vector<float> buffer(512, 0.25f);
    // Every channel points at the same buffer. That is enough here, as the test looks at return
    // codes and parameter values, not at the sound.
    std::vector<float*> pointers(static_cast<size_t>(channels()), buffer.data());

    // Before activation nothing is processed.
    EXPECT_EQ(host.process(pointers, pointers, 512), CLAP_PROCESS_ERROR);
    // A refused call must also leave the buffer as it was.
    EXPECT_EQ(buffer[0], 0.25f);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double rate : {0.0, -1.0, nan})
        EXPECT_FALSE(host.plugin->activate(host.plugin, rate, 1, 512)) << rate;
    EXPECT_FALSE(host.plugin->activate(host.plugin, 48000.0, 1, 0));
    ASSERT_TRUE(host.start(48000.0, 512));

    // Events for parameters that do not exist, and NaN values, are ignored.
    double before = 0.0;
    // Kept so the gain can be put back further down and compared exactly.
    host.paramsExt()->get_value(host.plugin, kGainId, &before);
    InputEvents events;
    events.value(0, 0.5);
    events.value(77, 0.5);
    events.value(kGainId, nan, 3);
    events.value(kGainId, 7.0, 900);  // past the block: applies at its end, clamped
    // A block of zero frames, so even the event at 3 lies past its end, and events must still
    // apply. The NaN is skipped and 7.0 is clamped, which leaves the gain at 1.0.
    EXPECT_EQ(host.process(pointers, pointers, 0, &events), CLAP_PROCESS_CONTINUE);
    double after = 0.0;
    host.paramsExt()->get_value(host.plugin, kGainId, &after);
    EXPECT_EQ(after, 1.0);

    // A block without audio buffers is an error, but its events still apply.
    std::vector<float*> none;
    // Puts the gain back to its first value through an ordinary event; it is not the plug-in's
    // reset call.
    InputEvents reset;
    reset.value(kGainId, before);
    EXPECT_EQ(host.process(none, none, 64, &reset), CLAP_PROCESS_ERROR);
    host.paramsExt()->get_value(host.plugin, kGainId, &after);
    EXPECT_EQ(after, before);

    // A process call from a thread the host does not call its audio thread is refused.
    std::thread other([&] { EXPECT_EQ(host.process(pointers, pointers, 64), CLAP_PROCESS_ERROR); });
    other.join();
    // A default-made id belongs to no running thread, so now even the thread that was allowed
    // before is refused.
    host.audioThread = std::thread::id();
    EXPECT_EQ(host.process(pointers, pointers, 64), CLAP_PROCESS_ERROR);
    // After all these refusals the instance still answers an ordinary query.
    EXPECT_EQ(host.get<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS)->count(host.plugin, true), 1u);
}

TEST_P(ClapModuleTest, AScannerWithoutHostExtensionsStillSeesEverything)
{
    // The host offers none of its four optional extensions, and queries and audio must work
    // without them.
    ClapTestHost host(clapModule(), pluginId(), HostOffers{false, false, false, false});
    EXPECT_EQ(host.paramsExt()->count(host.plugin), static_cast<uint32_t>(kParameterCount));
    const clap_plugin_gui_t* gui = host.guiExt();
    ASSERT_NE(gui, nullptr);
    // The editor embeds in this system's windows only, never floating.
    for (const char* api :
         {CLAP_WINDOW_API_X11, CLAP_WINDOW_API_WIN32, CLAP_WINDOW_API_COCOA, CLAP_WINDOW_API_WAYLAND}) {
        // True for the one window system the module was built for; the others must be refused.
        const bool system = std::strcmp(api, EDGEFORM_CLAP_WINDOW_API) == 0;
        EXPECT_EQ(gui->is_api_supported(host.plugin, api, false), system) << api;
        EXPECT_FALSE(gui->is_api_supported(host.plugin, api, true)) << api;
    }
    const char* preferred = nullptr;
    // Starts at the wrong answer, so the check passes only if the plug-in really writes false.
    bool floating = true;
    ASSERT_TRUE(gui->get_preferred_api(host.plugin, &preferred, &floating));
    EXPECT_STREQ(preferred, EDGEFORM_CLAP_WINDOW_API);
    EXPECT_FALSE(floating);
    // Without a timer the editor could never draw, so it is not made.
    EXPECT_FALSE(gui->create(host.plugin, EDGEFORM_CLAP_WINDOW_API, false));
    ASSERT_TRUE(host.start(48000.0, 128));
    // The refused editor must not keep the instance from processing audio.
    Channels audio(channels(), 128);
    EXPECT_EQ(host.process(audio.pointers, audio.pointers, 128), CLAP_PROCESS_CONTINUE);
}

INSTANTIATE_TEST_SUITE_P(Channels, ClapModuleTest, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             // Shown at the end of each test name in place of a bare index.
                             return info.param == 2 ? std::string("Stereo") : std::string("Mono");
                         });

}  // namespace
