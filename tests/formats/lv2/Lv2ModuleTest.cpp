// Edgeform.lv2 as an LV2 host loads it (lilv, from a private LV2_PATH), side by side with
// Edgeform.so driven through its AEffect record: the ports in the effect's own units, the
// same samples, the state, the latency and the factory presets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Lv2TestHost.h"
#include "formats/FormatSignals.h"
#include "effect/CEdgeformEffect.h"
#include "effect/EdgeformParameters.h"
#include "formats/common/StateEnvelope.h"
#include "formats/lv2/Lv2PortValues.h"
#include "integration/LoadedModule.h"
#include "support/HostRequests.h"
#include "support/ScriptedHost.h"
#include "support/Vst2Face.h"

namespace {

using lv2_test::Instance;
using lv2_test::StoredProperty;
using lv2_test::UridMap;
using testing_host::dispatch;
using testing_host::LoadedModule;
using format_test::Bytes;
using format_test::withoutDither;
using Audio = std::vector<std::vector<float>>;

// The effect's parameter numbers double as the LV2 control port numbers, so one constant indexes
// both an instance's controls and the VST2 calls. They are unsigned for the port side and cast to
// int32_t where a VST2 call takes them.
constexpr uint32_t kGain = edgeform::kGain;
constexpr uint32_t kRatio = edgeform::kRatio;

// One world serves all tests and is built on the first call. The path is declared first because
// the world reads its folder. Static objects are destroyed in reverse order, so the world is freed
// before the folder with the bundle link is removed.
lv2_test::World& world()
{
    static lv2_test::PrivateLv2Path path(EDGEFORM_LV2_BUNDLE);
    static lv2_test::World instance(path.folder);
    return instance;
}

// Both modules are copies of the same binary and differ only in file name. They are loaded
// together on the first call, whichever is asked for. A channel count other than 1 gets the stereo
// one. The copies object is declared first so that it outlives the modules loaded from it.
const LoadedModule& vstModule(int32_t channels)
{
    static testing_host::ModuleCopies copies;
    static LoadedModule stereo(copies.copy(EDGEFORM_MODULE_PATH, "Edgeform.so"));
    static LoadedModule mono(copies.copy(EDGEFORM_MODULE_PATH, "Edgeform Mono.so"));
    return channels == 1 ? mono : stereo;
}

/// The format tests' signal on every channel.
Audio signal(int32_t channels, size_t frames)
{
    Audio audio;
    for (int32_t c = 0; c < channels; ++c)
        audio.push_back(format_test::signal(frames, c));
    return audio;
}

// Owns one running VST2 effect: the constructor starts it from the shared module for this channel
// count and the destructor finishes it. Its run takes the same arguments as Instance::run, so a
// test can drive both plug-ins in step.
struct VstInstance {
    testing_host::ScriptedHost host;
    AEffect* effect;
    explicit VstInstance(int32_t channels, float rate = 48000.0f, int32_t block = 512)
        : effect(testing_host::startEffect(vstModule(channels), rate, block))
    {
    }
    ~VstInstance() { testing_host::finishEffect(effect); }

    Bytes bank() { return format_test::vstBank(effect); }
    bool loadBank(Bytes chunk) { return format_test::vstLoadBank(effect, std::move(chunk)); }
    // Feeds one block to the effect and appends its output to `out`, so calls with a rising offset
    // build one continuous stream. Each channel of `in` must hold at least offset + frames
    // samples, since the copy below does not check the length.
    void run(const Audio& in, size_t offset, int32_t frames, Audio& out)
    {
        const int32_t channels = static_cast<int32_t>(in.size());
        out.resize(in.size());
        std::vector<std::vector<float>> block(in.size(), std::vector<float>(static_cast<size_t>(frames)));
        std::vector<float*> inputs;
        std::vector<float*> outputs;
        std::vector<std::vector<float>> copies(in.size());
        for (int32_t c = 0; c < channels; ++c) {
            // The input is copied because processReplacing takes non-const pointers and `in` is
            // const. Each copy is filled before its data() is taken: filling it later could move
            // the buffer and leave the stored pointer dangling.
            copies[c].assign(in[c].begin() + static_cast<long>(offset),
                             in[c].begin() + static_cast<long>(offset) + frames);
            inputs.push_back(copies[c].data());
            outputs.push_back(block[c].data());
        }
        effect->processReplacing(effect, inputs.data(), outputs.data(), frames);
        for (int32_t c = 0; c < channels; ++c)
            out[c].insert(out[c].end(), block[c].begin(), block[c].end());
    }
};

/// The effect's parameters as an LV2 instance holds them: its saved bank, read by an effect
/// of this process.
std::vector<float> parametersOf(const Instance& instance)
{
    // The values are normalised, 0 to 1, not in port units. The instance's state is saved and
    // unwrapped, its payload loaded as a bank into a fresh effect, and the parameters read from
    // there. Only what the plug-in has put into its state shows up, so a port written since the
    // last run is not reflected.
    StoredProperty saved;
    // EXPECT rather than ASSERT: the fatal macros return without a value and so do not compile in
    // a function that returns a vector. After a failure here the function carries on.
    EXPECT_EQ(lv2_test::saveProperty(instance, saved), LV2_STATE_SUCCESS);
    formats::StateContents contents;
    EXPECT_EQ(formats::unwrapState(saved.value.data(), saved.value.size(), &contents), formats::StateCheck::kOk);
    testing_host::ScriptedHost host;
    testing_host::Vst2Face effect(&testing_host::ScriptedHost::callback);
    AEffect* record = effect.record();
    dispatch(record, effOpen);
    Bytes chunk(contents.payload, contents.payload + contents.payloadSize);
    EXPECT_EQ(dispatch(record, effSetChunk, 0, static_cast<intptr_t>(chunk.size()), chunk.data()), 1);
    // The program is selected after the bank is loaded, so the values read below belong to the
    // program the envelope names within that bank.
    dispatch(record, effSetProgram, 0, static_cast<intptr_t>(contents.program));
    std::vector<float> values;
    for (uint32_t i = 0; i < lv2_test::kControlPorts; ++i)
        values.push_back(effect->getParameter(static_cast<int32_t>(i)));
    return values;
}

// The test parameter is the channel count, 2 or 1, and it picks both the LV2 plug-in and the VST2
// module to compare it with.
class Lv2ModuleTest : public ::testing::TestWithParam<int32_t> {
protected:
    int32_t channels() const { return GetParam(); }
    const LilvPlugin* plugin() const
    {
        return world().plugin(channels() == 1 ? lv2_test::kMonoUri : lv2_test::kStereoUri);
    }
    // Each test has its own map, and ids are comparable only within one map. As a fixture member
    // it outlives the instances, which are locals of the test bodies and were handed pointers into
    // its features.
    UridMap urids;
};

// -- Description --------------------------------------------------------------------------

struct PortExpectation {
    const char* symbol;
    const char* unit; ///< null: a custom unit or none
    bool logarithmic;
    bool toggled;
};

// Indexed by port number, with one row for each of the nine control ports, so the rows must stay
// in port order.
const PortExpectation kPorts[] = {
    {"in", nullptr, false, true},
    {"gain", "http://lv2plug.in/ns/extensions/units#db", false, false},
    {"threshold", "http://lv2plug.in/ns/extensions/units#db", false, false},
    {"deadband", "http://lv2plug.in/ns/extensions/units#db", false, false},
    {"ratio", nullptr, false, false},
    {"overshoot", "http://lv2plug.in/ns/extensions/units#ms", true, false},
    {"rise_time", "http://lv2plug.in/ns/extensions/units#ms", true, false},
    {"recovery", "http://lv2plug.in/ns/extensions/units#ms", true, false},
    {"overdrive", "http://lv2plug.in/ns/extensions/units#pc", false, false},
};

TEST_P(Lv2ModuleTest, PortsAreTheParametersInTheirUnitsWithTheVst2ModulesEndsAndDefaults)
{
    const LilvPlugin* p = plugin();
    ASSERT_NE(p, nullptr);
    // The control ports and the latency port take 0 to 9, followed by one input and one output per
    // channel: 14 ports in stereo, 12 in mono.
    EXPECT_EQ(lilv_plugin_get_num_ports(p), lv2_test::kFirstAudioPort + 2u * static_cast<uint32_t>(channels()));
    EXPECT_EQ(lilv_plugin_get_latency_port_index(p), lv2_test::kLatencyPort);
    EXPECT_TRUE(lilv_plugin_has_latency(p));
    lv2_test::World& w = world();
    const LilvNode* unitProperty = w.uri("http://lv2plug.in/ns/extensions/units#unit");
    const LilvNode* logarithmic = w.uri("http://lv2plug.in/ns/ext/port-props#logarithmic");
    const LilvNode* toggled = w.uri("http://lv2plug.in/ns/lv2core#toggled");

    // The VST2 module's read-outs at 0, 1 and the default are the port's ends and default.
    VstInstance vst(channels());
    for (uint32_t i = 0; i < lv2_test::kControlPorts; ++i) {
        SCOPED_TRACE(kPorts[i].symbol);
        const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(p, port)), kPorts[i].symbol);
        LilvNode* def = nullptr;
        LilvNode* min = nullptr;
        LilvNode* max = nullptr;
        lilv_port_get_range(p, port, &def, &min, &max);
        ASSERT_TRUE(def != nullptr && min != nullptr && max != nullptr);
        // The order is minimum, maximum, default and must match `normalised` below. The numbers
        // are taken out here because the nodes are freed before the comparison.
        const float ends[3] = {lilv_node_as_float(min), lilv_node_as_float(max), lilv_node_as_float(def)};
        // The third entry is the parameter as the effect starts with it. It has to be read before
        // the loop below overwrites that parameter.
        const float normalised[3] = {0.0f, 1.0f, vst.effect->getParameter(vst.effect, static_cast<int32_t>(i))};
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
        for (int e = 0; e < 3; ++e) {
            vst.effect->setParameter(vst.effect, static_cast<int32_t>(i), normalised[e]);
            const std::string text = testing_host::requestText(vst.effect, effGetParamDisplay, static_cast<int32_t>(i));
            // A switch has no number to parse, so its text is compared: "In" stands for 1 and
            // other text for 0. For the rest, strtod reads the leading number and ignores what
            // follows. One decimal can be off by 0.05 through rounding, and the extra 0.001 leaves
            // room for float error.
            if (kPorts[i].toggled) {
                EXPECT_EQ(ends[e], text == "In" ? 1.0f : 0.0f) << text;
            } else {
                // The read-outs show at least one decimal.
                EXPECT_NEAR(ends[e], std::strtod(text.c_str(), nullptr), 0.051) << text;
            }
        }
        // Puts the default back, so the parameters after this one are read from an effect in its
        // starting state.
        vst.effect->setParameter(vst.effect, static_cast<int32_t>(i), normalised[2]);
        EXPECT_EQ(lilv_port_has_property(p, port, logarithmic), kPorts[i].logarithmic);
        EXPECT_EQ(lilv_port_has_property(p, port, toggled), kPorts[i].toggled);
        LilvNodes* units = lilv_port_get_value(p, port, unitProperty);
        // Without a standard unit there are two cases: a switch must have no unit at all, while
        // another port, here the ratio, must still have exactly one, whose content is not
        // compared.
        if (kPorts[i].unit != nullptr) {
            ASSERT_EQ(lilv_nodes_size(units), 1u);
            EXPECT_STREQ(lilv_node_as_uri(lilv_nodes_get_first(units)), kPorts[i].unit);
        } else {
            EXPECT_EQ(lilv_nodes_size(units), kPorts[i].toggled ? 0u : 1u);
        }
        lilv_nodes_free(units);
    }
}

TEST(Lv2Bundle, OffersBothPluginsWithTheEffectsStringsAndTheWindow)
{
    const struct {
        const char* uri;
        const char* name;
    } plugins[] = {{lv2_test::kStereoUri, "Corvel Edgeform Native"},
                   {lv2_test::kMonoUri, "Corvel Edgeform Native Mono"}};
    lv2_test::World& w = world();
    // Exactly two, not at least two: the world's LV2_PATH is a private folder linking to this
    // bundle alone, so plug-ins installed on the machine do not count.
    EXPECT_EQ(lilv_plugins_size(lilv_world_get_all_plugins(w.world)), 2u);
    for (const auto& expected : plugins) {
        const LilvPlugin* p = w.plugin(expected.uri);
        ASSERT_NE(p, nullptr) << expected.uri;
        // The name and author nodes belong to the caller and are freed here. The library and
        // binary URIs read further down belong to lilv's plug-in and UI objects and must not be
        // freed.
        LilvNode* name = lilv_plugin_get_name(p);
        EXPECT_STREQ(lilv_node_as_string(name), expected.name);
        lilv_node_free(name);
        LilvNode* author = lilv_plugin_get_author_name(p);
        ASSERT_NE(author, nullptr);
        EXPECT_STREQ(lilv_node_as_string(author), "Kelt Corvel");
        lilv_node_free(author);
        EXPECT_TRUE(lilv_plugin_has_extension_data(p, w.uri(LV2_STATE__interface)));
        LilvUIs* uis = lilv_plugin_get_uis(p);
        ASSERT_EQ(lilv_uis_size(uis), 1u);
        const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
        EXPECT_TRUE(lilv_ui_is_a(ui, w.uri("http://lv2plug.in/ns/extensions/ui#X11UI")));
        // The window is a binary of its own: the DSP binary loads without X libraries.
        EXPECT_NE(std::string(lilv_node_as_uri(lilv_ui_get_binary_uri(ui))),
                  std::string(lilv_node_as_uri(lilv_plugin_get_library_uri(p))));
        lilv_uis_free(uis);
    }
}

// -- Processing ---------------------------------------------------------------------------

TEST_P(Lv2ModuleTest, TheSameSettingsGiveTheSameSamplesAsTheVst2ModuleAndAPortStepLandsAtTheNextRun)
{
    VstInstance vst(channels());
    // A setting away from the defaults, dither off, in both.
    vst.effect->setParameter(vst.effect, static_cast<int32_t>(kRatio), 0.8f);
    vst.effect->setParameter(vst.effect, edgeform::kThreshold, 0.55f);
    // The bank is read back after the two settings, then loaded into this same VST2 effect and
    // wrapped as the LV2 state below. Both sides thus start from identical bytes, not from two
    // separate routes to the same setting.
    const Bytes bank = withoutDither(vst.bank());
    ASSERT_TRUE(vst.loadBank(bank));
    Instance lv2(plugin(), 48000.0, urids, channels());
    StoredProperty state;
    state.key = urids.id(lv2_test::kStateKeyUri);
    state.type = urids.id(LV2_ATOM__Chunk);
    state.value = formats::wrapState(bank.data(), bank.size(), 0);
    ASSERT_EQ(lv2_test::restoreProperty(lv2, state), LV2_STATE_SUCCESS);
    // What a host then writes: the port values saved with the state, as the plug-in gives them.
    for (uint32_t i = 0; i < lv2_test::kControlPorts; ++i)
        lv2.controls[i] = formats::lv2::portValue(edgeform::kEdgeformParameters[i],
                                                  vst.effect->getParameter(vst.effect, static_cast<int32_t>(i)));

    // The blocks below add up to 6488 frames, well inside these 24576. Their sizes are uneven on
    // purpose of coverage, from 3 to 4096 frames, and must stay within the 8192 frames an
    // Instance's buffers hold.
    const Audio in = signal(channels(), 48 * 512);
    Audio fromLv2;
    Audio fromVst;
    const int32_t blocks[] = {512, 64, 1000, 3, 512, 4096, 301};
    size_t offset = 0;
    int step = 0;
    for (int32_t frames : blocks) {
        // The count is compared before it is raised, so this fires ahead of the fourth block, the
        // one of 3 frames, at frame 1576. Both plug-ins have then already run three blocks at the
        // old gain.
        if (step++ == 3) {
            // A step of Gain to -12 dB between two runs: it lands at the start of the next.
            lv2.controls[kGain] = -12.0f;
            // The same step in normalised form: Gain spans -24 to 24 dB, so 0.25 gives -24 + 0.25
            // * 48 = -12 dB.
            vst.effect->setParameter(vst.effect, static_cast<int32_t>(kGain), 0.25f);
        }
        lv2.run(in, offset, static_cast<uint32_t>(frames), fromLv2);
        vst.run(in, offset, frames, fromVst);
        offset += static_cast<size_t>(frames);
    }
    // The samples must be equal bit for bit in value, with no tolerance. The sizes are asserted
    // first so that the index is valid in both streams, and the first difference ends the test
    // instead of reporting thousands.
    for (int32_t c = 0; c < channels(); ++c) {
        ASSERT_EQ(fromLv2[c].size(), fromVst[c].size());
        for (size_t i = 0; i < fromLv2[c].size(); ++i)
            ASSERT_EQ(fromLv2[c][i], fromVst[c][i]) << "channel " << c << " frame " << i;
    }
}

TEST_P(Lv2ModuleTest, PortValuesOutOfRangeNotANumberOrInfiniteAreClampedAndNeverReachTheEffect)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // After `first` and then `then`, the parameter is where a port at `sameAs` puts it (NaN:
    // where `first` put it).
    const struct {
        // For example, the kRatio row sends 0 then -7 to one instance and 0 then -1 to another,
        // and both must end at the same parameter: -7 is clamped to the port's minimum of -1.
        uint32_t port;
        float first;
        float then;
        float sameAs;
    } cases[] = {
        {kGain, -12.0f, nan, nan},
        {kGain, 0.0f, inf, 24.0f},
        {kGain, 0.0f, -inf, -24.0f},
        {kGain, 0.0f, 1000.0f, 24.0f},
        {kRatio, 0.0f, -7.0f, -1.0f},
        {edgeform::kIn, 1.0f, 0.3f, 0.0f},
        {edgeform::kIn, 0.0f, 7.0f, 1.0f},
        {edgeform::kIn, 0.0f, nan, 0.0f},
        {edgeform::kRecovery, 100.0f, inf, 200.0f},
        {edgeform::kRecovery, 100.0f, -inf, 30.0f},
        {edgeform::kRecovery, 100.0f, nan, nan},
        {edgeform::kRiseTime, 3.0f, 0.0f, 0.1f},
    };
    const Audio in = signal(channels(), 64);
    // Plays the values into a fresh instance, one run per value because the plug-in takes its
    // ports up at a run, and returns the resulting normalised parameter. The output is checked
    // too, so a NaN or infinity that got as far as the audio fails the test.
    auto after = [&](uint32_t port, std::vector<float> values) {
        Instance lv2(plugin(), 44100.0, urids, channels());
        Audio out;
        for (float value : values) {
            lv2.controls[port] = value;
            lv2.run(in, 0, 64, out);
        }
        for (const auto& channel : out)
            for (float sample : channel)
                EXPECT_TRUE(std::isfinite(sample));
        return parametersOf(lv2)[port];
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "port " << c.port << ": " << c.first << " then " << c.then);
        // NaN is tested with isnan because it compares unequal even to itself. In that case the
        // reference instance gets `first` alone, so the NaN must have left the parameter
        // untouched.
        const float expected = std::isnan(c.sameAs) ? after(c.port, {c.first}) : after(c.port, {c.first, c.sameAs});
        const float value = after(c.port, {c.first, c.then});
        EXPECT_EQ(value, expected);
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f);
    }
}

// The ports are disconnected in three stages on one instance, each followed by a run. The audio
// ports come after the control ports because sound must still pass in the first stage to show that
// processing went on.
TEST_P(Lv2ModuleTest, UnconnectedPortsCrashNothingAndAnUnconnectedAudioPortGivesSilence)
{
    Instance lv2(plugin(), 48000.0, urids, channels());
    const Audio in = signal(channels(), 256);
    Audio out;
    // A control port and the latency port left unconnected: the run goes on.
    lilv_instance_connect_port(lv2.instance, kGain, nullptr);
    lilv_instance_connect_port(lv2.instance, lv2_test::kLatencyPort, nullptr);
    lv2.run(in, 0, 256, out);
    EXPECT_GT(*std::max_element(out[0].begin(), out[0].end()), 0.0f);
    // An audio input left unconnected: the outputs are silent.
    lilv_instance_connect_port(lv2.instance, lv2_test::kFirstAudioPort, nullptr);
    // The first output is filled with ones so that silence has to be written by the plug-in; a run
    // that merely returned early would leave them there and fail.
    std::fill(lv2.outputs[0].begin(), lv2.outputs[0].end(), 1.0f);
    // Instance::run appends, so the audible first run has to be dropped before the silent one is
    // checked.
    out.clear();
    lv2.run(in, 0, 256, out);
    for (const auto& channel : out)
        EXPECT_EQ(*std::max_element(channel.begin(), channel.end()), 0.0f);
    // Every port unconnected.
    for (uint32_t port = 0; port < lv2_test::kFirstAudioPort + 2u * static_cast<uint32_t>(channels()); ++port)
        lilv_instance_connect_port(lv2.instance, port, nullptr);
    // Called through lilv directly, since there is no output to collect. Returning at all is the
    // whole check.
    lilv_instance_run(lv2.instance, 256);
}

TEST_P(Lv2ModuleTest, LatencyIsTheVst2ModulesAtEachRateAndTheLargestIsThePortsMaximum)
{
    // A host that clamps an output port to its range must see every latency whole.
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin(), lv2_test::kLatencyPort);
    LilvNode* min = nullptr;
    LilvNode* max = nullptr;
    // Null stands for the default, which is not needed here.
    lilv_port_get_range(plugin(), port, nullptr, &min, &max);
    ASSERT_TRUE(min != nullptr && max != nullptr);
    const float minimum = lilv_node_as_float(min);
    const float maximum = lilv_node_as_float(max);
    lilv_node_free(min);
    lilv_node_free(max);
    float largest = 0.0f;
    for (const double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0, 768000.0}) {
        SCOPED_TRACE(rate);
        VstInstance vst(channels(), static_cast<float>(rate));
        Instance lv2(plugin(), rate, urids, channels());
        Audio out;
        // The plug-in writes its latency port during a run, so a short one must come before the
        // checks. The host's value starts at -1, which means a port that was left unwritten fails
        // the test for more than 0.
        lv2.run(signal(channels(), 16), 0, 16, out);
        EXPECT_EQ(lv2.latency, static_cast<float>(vst.effect->initialDelay));
        EXPECT_GT(lv2.latency, 0.0f);
        EXPECT_GE(lv2.latency, minimum);
        EXPECT_LE(lv2.latency, maximum);
        largest = std::max(largest, lv2.latency);
    }
    // Equality, not just an upper bound: the declared maximum has to be reached by one of the
    // rates above, so a change in latency at that rate calls for a change in the bundle's
    // description too.
    EXPECT_EQ(maximum, largest);
}

TEST_P(Lv2ModuleTest, InstantiatingAtNoRateOrNotANumberIsRefused)
{
    // The last rate is a finite double but far beyond the largest float, about 3.4e38, so a check
    // for finiteness on the double alone would let it through. lilv is called directly because
    // Instance's constructor throws on a refusal.
    for (const double rate : {0.0, -48000.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(lilv_plugin_instantiate(plugin(), rate, urids.features.data()), nullptr);
    }
    // Without urid:map there is no state type to store under.
    const LV2_Feature* none[] = {nullptr};
    EXPECT_EQ(lilv_plugin_instantiate(plugin(), 48000.0, none), nullptr);
}

// -- State --------------------------------------------------------------------------------

/// A port value for lilv's state: the host's buffer of a control port.
const void* portValue(const char* symbol, void* user, uint32_t* size, uint32_t* type)
{
    // The user pointer must be the pair of instance and map that the callers below build, as the
    // cast is unchecked. The pointer returned leads straight into the instance's controls. An
    // unknown symbol gives null. This is not formats::lv2::portValue, which converts a parameter
    // to port units.
    auto* self = static_cast<std::pair<Instance*, UridMap*>*>(user);
    for (uint32_t i = 0; i < lv2_test::kControlPorts; ++i) {
        if (std::strcmp(symbol, edgeform::kEdgeformParameters[i].symbol) == 0) {
            *size = sizeof(float);
            *type = self->second->id(LV2_ATOM__Float);
            return &self->first->controls[i];
        }
    }
    return nullptr;
}

// The counterpart for restoring: lilv calls it once per port value in the state. An unknown symbol
// or a size other than a float's is ignored, and the type is not looked at. The value arrives as
// untyped bytes, hence memcpy.
void setPortValue(const char* symbol, void* user, const void* value, uint32_t size, uint32_t /*type*/)
{
    auto* self = static_cast<std::pair<Instance*, UridMap*>*>(user);
    for (uint32_t i = 0; i < lv2_test::kControlPorts; ++i) {
        if (std::strcmp(symbol, edgeform::kEdgeformParameters[i].symbol) == 0 && size == sizeof(float))
            std::memcpy(&self->first->controls[i], value, sizeof(float));
    }
}

TEST_P(Lv2ModuleTest, AStateSavedThroughLilvAsTextRestoresTheSameSettingInAnotherInstance)
{
    Instance source(plugin(), 48000.0, urids, channels());
    const Audio in = signal(channels(), 2048);
    Audio out;
    source.controls[kGain] = -6.0f;
    source.controls[kRatio] = 0.7f;
    source.controls[edgeform::kRiseTime] = 4.0f;
    // Without this run the new port values would sit only in the host's buffers, and the saved
    // effect state would still be that of the defaults.
    source.run(in, 0, 512, out);
    std::pair<Instance*, UridMap*> sourceUser(&source, &urids);
    LilvState* saved = lilv_state_new_from_instance(plugin(), source.instance, &urids.map, nullptr, nullptr, nullptr,
                                                    nullptr, portValue, &sourceUser, 0, nullptr);
    ASSERT_NE(saved, nullptr);
    // The text holds URIs in place of numeric ids, which is why both map and unmap are passed. It
    // stands on its own, so the state it was made from can be freed before it is parsed again.
    char* text = lilv_state_to_string(world().world, &urids.map, &urids.unmap, saved, "urn:edgeform:test", nullptr);
    ASSERT_NE(text, nullptr);
    lilv_state_free(saved);
    LilvState* loaded = lilv_state_new_from_string(world().world, &urids.map, text);
    lilv_free(text);
    ASSERT_NE(loaded, nullptr);

    Instance target(plugin(), 48000.0, urids, channels());
    std::pair<Instance*, UridMap*> targetUser(&target, &urids);
    // This restores two things: the port values, through setPortValue, and the plug-in's own
    // state, through its state interface. The checks below cover them separately, first the
    // controls and then the parameters.
    lilv_state_restore(loaded, target.instance, setPortValue, &targetUser, 0, nullptr);
    lilv_state_free(loaded);
    EXPECT_EQ(target.controls, source.controls);
    // The next run takes the restored values as they are: the parameters are the source's.
    target.run(in, 0, 512, out);
    EXPECT_EQ(parametersOf(target), parametersOf(source));
}

TEST_P(Lv2ModuleTest, RefusedStatesLeaveTheInstanceAsItWas)
{
    Instance lv2(plugin(), 48000.0, urids, channels());
    const Audio in = signal(channels(), 64);
    Audio out;
    lv2.controls[kGain] = 5.0f;
    lv2.run(in, 0, 64, out);
    StoredProperty good;
    ASSERT_EQ(lv2_test::saveProperty(lv2, good), LV2_STATE_SUCCESS);
    EXPECT_EQ(good.type, urids.id(LV2_ATOM__Chunk));

    // Applies one edit to a copy of the good property, so each case differs from an acceptable
    // state in a single respect and `good` stays intact for the comparisons.
    auto changed = [&](auto edit) {
        StoredProperty bad = good;
        edit(bad);
        return bad;
    };
    // Six of the cases alter the bytes. "wrong type" keeps the bytes and changes their type, and
    // "other key" makes the retrieve callback in restoreProperty return null, as a host does that
    // has nothing stored.
    const struct {
        const char* what;
        StoredProperty property;
    } cases[] = {
        {"wrong type", changed([&](StoredProperty& p) { p.type = urids.id(LV2_ATOM__String); })},
        {"cut short", changed([](StoredProperty& p) { p.value.resize(p.value.size() - 9); })},
        {"a byte more", changed([](StoredProperty& p) { p.value.push_back(0); })},
        {"newer version", changed([](StoredProperty& p) { p.value[4] = formats::kStateFormatVersion + 1; })},
        {"a changed byte", changed([](StoredProperty& p) { p.value[p.value.size() / 2] ^= 0x5A; })},
        {"garbage", changed([](StoredProperty& p) { std::fill(p.value.begin(), p.value.end(), uint8_t{0xA5}); })},
        {"empty", changed([](StoredProperty& p) { p.value.clear(); })},
        {"other key", changed([&](StoredProperty& p) { p.key = urids.id("urn:edgeform:other"); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(lv2_test::restoreProperty(lv2, c.property), LV2_STATE_SUCCESS);
        StoredProperty after;
        // Saving again and comparing the whole value shows that nothing was half applied before
        // the refusal. The same instance goes through all the cases, so a leftover from one would
        // also surface in the next.
        ASSERT_EQ(lv2_test::saveProperty(lv2, after), LV2_STATE_SUCCESS);
        EXPECT_EQ(after.value, good.value);
    }
    // A refused state does not move the last port values seen either: the port still rules.
    lv2.run(in, 0, 64, out);
    // The ports still hold the Gain of 5 dB from the start, so after this further run the saved
    // bytes must again equal the first save.
    StoredProperty after;
    ASSERT_EQ(lv2_test::saveProperty(lv2, after), LV2_STATE_SUCCESS);
    EXPECT_EQ(after.value, good.value);
}

TEST_P(Lv2ModuleTest, TheFactoryPresetsAreFoundAndGiveTheParametersOfTheirPresetFiles)
{
    const LilvNode* presetClass = world().uri("http://lv2plug.in/ns/ext/presets#Preset");
    const LilvNode* label = world().uri("http://www.w3.org/2000/01/rdf-schema#label");
    LilvNodes* presets = lilv_plugin_get_related(plugin(), presetClass);
    size_t checked = 0;
    size_t files = 0;
    // Counts the .kpt files exactly one folder deep. The total is compared with the presets
    // checked at the end, so a file without a preset in the bundle, or the reverse, fails the
    // test.
    for (const auto& folder : std::filesystem::directory_iterator(EDGEFORM_FACTORY_PRESET_DIR)) {
        if (!folder.is_directory())
            continue;
        for (const auto& file : std::filesystem::directory_iterator(folder.path()))
            files += file.path().extension() == ".kpt" ? 1u : 0u;
    }
    LILV_FOREACH(nodes, it, presets)
    {
        const LilvNode* preset = lilv_nodes_get(presets, it);
        // A preset's label and state can be in a data file of their own, which lilv reads only on
        // request. This must come before the label lookup and before the state is built from the
        // world.
        lilv_world_load_resource(world().world, preset);
        LilvNodes* labels = lilv_world_find_nodes(world().world, preset, label, nullptr);
        ASSERT_EQ(lilv_nodes_size(labels), 1u);
        const std::string name = lilv_node_as_string(lilv_nodes_get_first(labels));
        lilv_nodes_free(labels);
        SCOPED_TRACE(name);
        // "Folder » Name" is the file <Folder>/<Name>.kpt.
        const std::string separator = " \u00BB ";
        // In UTF-8 the separator is four bytes long, as the middle character takes two. "Drums »
        // Snap" is split at 5, and the name starts at 5 + 4 = 9, giving Drums/Snap.kpt.
        const size_t at = name.find(separator);
        ASSERT_NE(at, std::string::npos);
        const std::filesystem::path file = std::filesystem::path(EDGEFORM_FACTORY_PRESET_DIR) / name.substr(0, at) /
                                           (name.substr(at + separator.size()) + ".kpt");

        // The reference is an effect in this process that reads the preset file itself,
        // independent of the bundle and its conversion to port values.
        testing_host::ScriptedHost host;
        testing_host::Vst2Face fromFile(&testing_host::ScriptedHost::callback);
        dispatch(fromFile.record(), effOpen);
        char error[CCorvelEffect::kErrorTextSize] = {};
        ASSERT_TRUE(fromFile.effect().loadPresetFile(file.c_str(), error)) << error;

        Instance lv2(plugin(), 48000.0, urids, channels());
        LilvState* state = lilv_state_new_from_world(world().world, &urids.map, preset);
        ASSERT_NE(state, nullptr);
        std::pair<Instance*, UridMap*> user(&lv2, &urids);
        lilv_state_restore(state, lv2.instance, setPortValue, &user, 0, nullptr);
        lilv_state_free(state);
        Audio out;
        // The restored port values reach the effect at a run, and parametersOf reads the saved
        // state, so the order is restore, run, read. The comparison after it is exact: a value
        // must survive the trip through port units unchanged.
        lv2.run(signal(channels(), 64), 0, 64, out);
        const std::vector<float> values = parametersOf(lv2);
        for (uint32_t i = 0; i < lv2_test::kControlPorts; ++i)
            EXPECT_EQ(values[i], fromFile->getParameter(static_cast<int32_t>(i)))
                << edgeform::kEdgeformParameters[i].name;
        ++checked;
    }
    lilv_nodes_free(presets);
    EXPECT_EQ(checked, files);
}

// Runs each TEST_P once in stereo and once in mono and names the runs so, in place of the default
// index.
INSTANTIATE_TEST_SUITE_P(Channels, Lv2ModuleTest, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return info.param == 1 ? std::string("Mono") : std::string("Stereo");
                         });

} // namespace
