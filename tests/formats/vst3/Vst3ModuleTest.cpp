// Edgeform.vst3 as a VST3 host loads it, side by side with the VST2 module (Edgeform.so,
// Edgeform.dll) driven through its AEffect record and Edgeform.clap through clap_entry: the
// same parameters and texts, the same samples, and the same state bytes. All are loaded
// with the system's own loader, as its hosts load them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Vst3TestHost.h"
#include "effect/CEdgeformEffect.h"
#include "formats/FormatComparison.h"
#include "formats/clap/ClapTestHost.h"
#include "formats/common/StateEnvelope.h"
#include "platform/PluginModule.h"
#include "support/HostRequests.h"
#include "support/ScriptedHost.h"
#include "support/Vst2Face.h"

namespace {

using testing_host::dispatch;
using testing_host::ScriptedHost;
using vst3_test::ComponentHandler;
using vst3_test::Edit;
using vst3_test::MemoryStream;
using vst3_test::ParameterChanges;
using vst3_test::Vst3Instance;
using vst3_test::Vst3Module;
using Bytes = std::vector<uint8_t>;
using format_test::Channels;
using format_test::envelope;
using format_test::signal;
using format_test::vstBank;
using format_test::VstInstance;
using format_test::vstLoadBank;
using format_test::vstModule;
using format_test::withoutDither;

// The class ids as the README gives them; they never change.
constexpr v3_tuid kStereoClass = V3_ID(0x4BAC1418, 0xF78340EC, 0x99E4B5B7, 0xD3EC5E07);
// The preset file test spells both ids again as one run of hex digits, 0x6A068443, 0xADCB405E and
// so on becoming "6A068443ADCB405E...", so the two places have to stay equal.
constexpr v3_tuid kMonoClass = V3_ID(0x6A068443, 0xADCB405E, 0x9729C7C9, 0x7E72B58C);
// Counts the parameters shared with the VST2 module. The VST3 controller reports one more, the
// bypass, at index 9.
constexpr int32_t kParameterCount = 9;
constexpr v3_param_id kGainId = 2;
// The same parameter as kGainId: a VST3 id is the VST2 index plus one, so index 1 has id 2 and id
// 0 belongs to no parameter.
constexpr int32_t kGainIndex = 1;
constexpr v3_param_id kBypassId = 1000;

Vst3Module& vst3Module()
{
    // A local static, so the module is loaded at first use and stays loaded for the tests that
    // follow; they all create their instances from this one factory.
    static Vst3Module module(EDGEFORM_VST3_MODULE_PATH);
    return module;
}

// The test parameter is the channel count. It selects the class, the speaker layout and the VST2
// instance to compare with, so each test body runs once for stereo and once for mono.
class Vst3ModuleTest : public ::testing::TestWithParam<int32_t> {
protected:
    int32_t channels() const { return GetParam(); }
    const uint8_t* classId() const { return channels() == 1 ? kMonoClass : kStereoClass; }
    v3_speaker_arrangement layout() const { return channels() == 2 ? (V3_SPEAKER_L | V3_SPEAKER_R) : V3_SPEAKER_M; }
};

TEST(Vst3Factory, OffersTheStereoAndTheMonoClassWithTheEffectsOwnStrings)
{
    Vst3Module& module = vst3Module();
    // The system's own entry pair: ModuleEntry and ModuleExit, or InitDll and ExitDll.
    EXPECT_STREQ(module.entryName, EDGEFORM_VST3_ENTRY);
    v3_plugin_factory_cpp& factory = module.table();
    v3_factory_info info{};
    ASSERT_EQ(factory.v1.get_factory_info(module.factory, &info), V3_OK);
    ASSERT_EQ(factory.v1.num_classes(module.factory), 2);

    VstInstance vst(2);
    const std::string vendor = testing_host::requestText(vst.effect, effGetVendorString);
    const intptr_t version = dispatch(vst.effect, effGetVendorVersion);
    // Splits the decimal version into thousands, hundreds and the last two digits: 1234 would give
    // "1.2.34".
    const std::string versionText =
        std::to_string(version / 1000) + "." + std::to_string(version / 100 % 10) + "." + std::to_string(version % 100);
    EXPECT_EQ(info.vendor, vendor);

    void* found = nullptr;
    // A successful query adds a reference, which the unref after the loop gives back.
    ASSERT_EQ((*module.factory)->query_interface(module.factory, v3_plugin_factory_3_iid, &found), V3_OK);
    auto* factory3 = static_cast<v3_plugin_factory_cpp**>(found);
    const struct {
        const uint8_t* id;
        const char* name;
    } expected[] = {{kStereoClass, "Corvel Edgeform Native"}, {kMonoClass, "Corvel Edgeform Native Mono"}};
    // Each class is read through the 8-bit record and again through the UTF-16 one, and both have
    // to give the same id, name and vendor.
    for (int32_t i = 0; i < 2; ++i) {
        v3_class_info_2 two{};
        ASSERT_EQ(factory.v2.get_class_info_2(module.factory, i, &two), V3_OK);
        EXPECT_TRUE(v3_tuid_match(two.class_id, expected[i].id)) << i;
        EXPECT_STREQ(two.category, "Audio Module Class");
        EXPECT_STREQ(two.name, expected[i].name);
        EXPECT_STREQ(two.sub_categories, "Fx|Dynamics");
        EXPECT_EQ(two.vendor, vendor);
        EXPECT_EQ(two.version, versionText);
        v3_class_info_3 wide{};
        ASSERT_EQ((*factory3)->v3.get_class_info_utf16(factory3, i, &wide), V3_OK);
        EXPECT_TRUE(v3_tuid_match(wide.class_id, expected[i].id));
        EXPECT_EQ(vst3_test::narrow(wide.name, 64), expected[i].name);
        EXPECT_EQ(vst3_test::narrow(wide.vendor, 64), vendor);
    }
    v3_class_info plain{};
    // There are two classes, so index 2 is the first one past the end.
    EXPECT_NE(factory.v1.get_class_info(module.factory, 2, &plain), V3_OK);
    (*factory3)->unref(factory3);

    // An unknown class, and an unknown interface of a known one, make nothing.
    const v3_tuid other = V3_ID(1, 2, 3, 4);
    // The pointer starts out non-null on purpose: it can only be null afterwards if the refused
    // call cleared it. The same preparation is used for the other refusals below.
    void* made = &plain;
    EXPECT_EQ(factory.v1.create_instance(module.factory, other, v3_component_iid, &made), V3_NO_INTERFACE);
    EXPECT_EQ(made, nullptr);
    made = &plain;
    EXPECT_EQ(factory.v1.create_instance(module.factory, kStereoClass, other, &made), V3_NO_INTERFACE);
    EXPECT_EQ(made, nullptr);
    void* none = &plain;
    EXPECT_EQ((*module.factory)->query_interface(module.factory, v3_component_iid, &none), V3_NO_INTERFACE);
    EXPECT_EQ(none, nullptr);

    // Each factory a host asks for is its own, and goes with its last reference.
    auto getFactory = reinterpret_cast<void* (*)()>(module.symbol("GetPluginFactory"));
    ASSERT_NE(getFactory, nullptr);
    auto** another = static_cast<v3_plugin_factory_cpp**>(getFactory());
    ASSERT_NE(another, nullptr);
    // The factory arrives holding one reference, the caller's. Adding one gives 2, and the two
    // releases return 1 and then 0, after which the pointer must not be used.
    EXPECT_EQ((*another)->ref(another), 2u);
    EXPECT_EQ((*another)->unref(another), 1u);
    EXPECT_EQ((*another)->unref(another), 0u);
}

TEST_P(Vst3ModuleTest, InterfacesAnswerUnknownIdsWithNoInterfaceAndEveryCountBalances)
{
    void* made = nullptr;
    const Vst3Module& module = vst3Module();
    // Asks for the audio processor interface directly instead of the component, so creation has to
    // work for an interface other than the main one. The instance starts with one reference.
    ASSERT_EQ(module.table().v1.create_instance(module.factory, classId(), v3_audio_processor_iid, &made), V3_OK);
    auto* processor = static_cast<v3_audio_processor_cpp**>(made);
    const v3_tuid unknown = V3_ID(0x12345678, 0x9ABCDEF0, 0x0FEDCBA9, 0x87654321);
    // From every interface: its siblings, and no unknown one.
    const uint8_t* ids[] = {v3_funknown_iid, v3_plugin_base_iid, v3_component_iid, v3_audio_processor_iid,
                            v3_edit_controller_iid};
    for (const uint8_t* from : ids) {
        void* face = nullptr;
        ASSERT_EQ((*processor)->query_interface(processor, from, &face), V3_OK);
        auto** unknownFace = static_cast<v3_funknown**>(face);
        void* none = &made;
        // A refused query must not add a reference; if it did, the counts at the end of this pass
        // would be one too high.
        EXPECT_EQ((*unknownFace)->query_interface(unknownFace, unknown, &none), V3_NO_INTERFACE);
        EXPECT_EQ(none, nullptr);
        void* back = nullptr;
        ASSERT_EQ((*unknownFace)->query_interface(unknownFace, v3_audio_processor_iid, &back), V3_OK);
        // Whichever interface the query starts from, the way back leads to the same processor
        // pointer, so the interfaces belong to one object.
        EXPECT_EQ(back, processor);
        // The query for the face raised the count to 2 and the one for the way back to 3. The two
        // releases therefore return 2 and 1, and the next pass starts again from a single
        // reference.
        EXPECT_EQ((*unknownFace)->unref(unknownFace), 2u);
        EXPECT_EQ((*unknownFace)->unref(unknownFace), 1u);
    }
    EXPECT_EQ((*processor)->ref(processor), 2u);
    EXPECT_EQ((*processor)->unref(processor), 1u);
    // Zero here shows that the interfaces share one count and that the five passes left nothing
    // extra on it.
    EXPECT_EQ((*processor)->unref(processor), 0u);
}

TEST_P(Vst3ModuleTest, ParametersAreTheVst2ModulesWithTheirTextsBothWaysAndABypass)
{
    Vst3Instance plugin(vst3Module(), classId());
    VstInstance vst(channels());
    ASSERT_EQ(plugin.ctrl().get_parameter_count(plugin.controller), kParameterCount + 1);
    for (int32_t i = 0; i < kParameterCount; ++i) {
        v3_param_info info{};
        ASSERT_EQ(plugin.ctrl().get_parameter_info(plugin.controller, i, &info), V3_OK);
        const std::string name = testing_host::requestText(vst.effect, effGetParamName, i);
        // Ids start at 1 while the VST2 indices start at 0; the other tests convert between the
        // two with this same offset.
        EXPECT_EQ(info.param_id, static_cast<v3_param_id>(i + 1));
        EXPECT_EQ(vst3_test::narrow(info.title), name);
        EXPECT_FALSE(vst3_test::narrow(info.short_title).empty());
        const std::string label = testing_host::requestText(vst.effect, effGetParamLabel, i);
        EXPECT_EQ(vst3_test::narrow(info.units), label) << name;
        // Parameter 0 is an on/off switch, which VST3 describes as one step. The others are
        // continuous, described as zero steps.
        EXPECT_EQ(info.step_count, i == 0 ? 1 : 0) << name;
        // The default is compared with what the fresh VST2 instance holds, so this has to run
        // before the loop below starts changing that parameter.
        EXPECT_FLOAT_EQ(static_cast<float>(info.default_normalised_value), vst.effect->getParameter(vst.effect, i));
        EXPECT_EQ(info.flags, V3_PARAM_CAN_AUTOMATE) << name;
        EXPECT_EQ(plugin.ctrl().get_parameter_normalised(plugin.controller, info.param_id),
                  info.default_normalised_value);

        for (double v : {0.0, 0.2, 0.5, 0.8, 1.0}) {
            const std::string text = plugin.text(info.param_id, v);
            vst.effect->setParameter(vst.effect, i, static_cast<float>(v));
            const std::string display = testing_host::requestText(vst.effect, effGetParamDisplay, i);
            // VST2 hands out the number and its unit separately, while the VST3 text joins them
            // with a space. A parameter without a unit shows the number alone, with no trailing
            // space.
            EXPECT_EQ(text, label.empty() ? display : display + " " + label) << name << " " << v;
            // The text read back gives a value that shows the same text.
            v3_str_128 typed = {};
            vst3_test::widen(text, typed);
            // Starts outside the normalised range 0 to 1, so a call that reports success without
            // writing a value does not go unnoticed.
            double back = -1.0;
            ASSERT_EQ(plugin.ctrl().get_parameter_value_for_string(plugin.controller, info.param_id, typed, &back),
                      V3_OK)
                << text;
            // The texts are compared and not the values: a display shows a limited number of
            // digits, so a value read back from it may differ slightly from the one that produced
            // it.
            EXPECT_EQ(plugin.text(info.param_id, back), text);
        }
        v3_str_128 loud = {};
        vst3_test::widen("loud", loud);
        double value = -1.0;
        // Refused for each parameter, the switch at index 0 included, so a text that means nothing
        // never turns into a value.
        EXPECT_NE(plugin.ctrl().get_parameter_value_for_string(plugin.controller, info.param_id, loud, &value), V3_OK);
    }

    // The host's bypass, last: a switch, automatable, the effect's own bypass.
    v3_param_info bypass{};
    ASSERT_EQ(plugin.ctrl().get_parameter_info(plugin.controller, kParameterCount, &bypass), V3_OK);
    EXPECT_EQ(bypass.param_id, kBypassId);
    EXPECT_EQ(bypass.flags, V3_PARAM_CAN_AUTOMATE | V3_PARAM_IS_BYPASS);
    EXPECT_EQ(bypass.step_count, 1);
    EXPECT_EQ(plugin.ctrl().get_parameter_normalised(plugin.controller, kBypassId), 0.0);
    EXPECT_EQ(plugin.ctrl().set_parameter_normalised(plugin.controller, kBypassId, 1.0), V3_OK);
    EXPECT_EQ(plugin.ctrl().get_parameter_normalised(plugin.controller, kBypassId), 1.0);

    // Nothing more: no hidden parameter, and unknown ids are refused.
    v3_param_info info{};
    // The bypass sits at index 9 and is the last entry, which makes index 10 the first invalid
    // one.
    EXPECT_NE(plugin.ctrl().get_parameter_info(plugin.controller, kParameterCount + 1, &info), V3_OK);
    EXPECT_NE(plugin.ctrl().get_parameter_info(plugin.controller, -1, &info), V3_OK);
    // The ids next to valid ones: 0 and 10 on both sides of 1 to 9, 999 just below the bypass, and
    // the largest value an id can hold.
    for (v3_param_id unknown : {0u, 10u, 999u, 0xFFFFFFFFu}) {
        EXPECT_EQ(plugin.text(unknown, 0.5), "<refused>") << unknown;
        EXPECT_NE(plugin.ctrl().set_parameter_normalised(plugin.controller, unknown, 0.5), V3_OK) << unknown;
    }
    // Values past the ends are clamped; NaN is refused.
    EXPECT_EQ(plugin.ctrl().set_parameter_normalised(plugin.controller, kGainId, 7.0), V3_OK);
    EXPECT_EQ(plugin.ctrl().get_parameter_normalised(plugin.controller, kGainId), 1.0);
    EXPECT_EQ(plugin.ctrl().set_parameter_normalised(plugin.controller, kGainId, -3.0), V3_OK);
    EXPECT_EQ(plugin.ctrl().get_parameter_normalised(plugin.controller, kGainId), 0.0);
    EXPECT_NE(
        plugin.ctrl().set_parameter_normalised(plugin.controller, kGainId, std::numeric_limits<double>::quiet_NaN()),
        V3_OK);
    // Still the 0.0 left by the clamped -3.0, so the refused NaN did not reach the stored value.
    EXPECT_EQ(plugin.ctrl().get_parameter_normalised(plugin.controller, kGainId), 0.0);
}

TEST_P(Vst3ModuleTest, AParameterPointLandsOnItsSample)
{
    constexpr int32_t kFrames = 512;
    // Well inside the block and not a round number, so a point moved to the start of the block or
    // to a coarser grid would change the samples.
    constexpr int32_t kStep = 203;
    Vst3Instance plugin(vst3Module(), classId());
    VstInstance vst(channels(), 48000.0f, kFrames);
    // A third rendering with the gain set before the first frame. It shows what a point applied
    // too early would sound like.
    VstInstance early(channels(), 48000.0f, kFrames);
    // Each instance dithers from its own seed, so samples can be compared bit by bit only with the
    // dither off. The same bank then goes into all three instances to give them equal settings.
    const Bytes bank = withoutDither(vstBank(vst.effect));
    ASSERT_TRUE(vstLoadBank(vst.effect, bank));
    ASSERT_TRUE(vstLoadBank(early.effect, bank));
    ASSERT_EQ(plugin.loadState(envelope(bank)), V3_OK);
    ASSERT_TRUE(plugin.start(48000.0, kFrames));

    Channels vst3(channels(), kFrames);
    Channels split(channels(), kFrames);
    Channels atStart(channels(), kFrames);
    ParameterChanges changes;
    changes.add(kGainId, kStep, 1.0);
    ASSERT_EQ(plugin.process(vst3.pointers, vst3.pointers, kFrames, &changes), V3_OK);

    // The expected result is made by hand: 203 frames with the old gain, the parameter change,
    // then the remaining 309 with the new one. Input and output share their buffers, as in the
    // VST3 call.
    vst.effect->processReplacing(vst.effect, split.pointers.data(), split.pointers.data(), kStep);
    vst.effect->setParameter(vst.effect, kGainIndex, 1.0f);
    std::vector<float*> rest;
    // The second part continues at frame 203 of the same buffers, so each channel pointer moves
    // forward by kStep.
    for (float* p : split.pointers)
        rest.push_back(p + kStep);
    vst.effect->processReplacing(vst.effect, rest.data(), rest.data(), kFrames - kStep);
    early.effect->setParameter(early.effect, kGainIndex, 1.0f);
    early.effect->processReplacing(early.effect, atStart.pointers.data(), atStart.pointers.data(), kFrames);

    for (int32_t c = 0; c < channels(); ++c) {
        EXPECT_EQ(vst3.samples[c], split.samples[c]) << "channel " << c;
        // Without this the test would prove little: if the gain made no difference to the sound,
        // the comparison above would hold wherever the point was applied.
        EXPECT_NE(vst3.samples[c], atStart.samples[c]) << "channel " << c;
    }
    // The controller has to show the automated value after the block, although the change came in
    // through the processor.
    EXPECT_EQ(plugin.ctrl().get_parameter_normalised(plugin.controller, kGainId), 1.0);
}

/// Where a host mirrors the points of a block into the controller, just before the block.
enum class Mirror {
    kProcessingThread, ///< a single-threaded host: the thread that made the instance does it all
    kUiThread,         ///< the thread that made the instance, while another one processes
    kThirdThread,      ///< a thread of its own, while the one that made the instance processes
};

TEST_P(Vst3ModuleTest, AutomationMirroredIntoTheControllerStillLandsOnItsPoints)
{
    constexpr int32_t kBlock = 512;
    // 64 blocks of 512 make 32768 frames, so the last point at 30011 still falls inside the run.
    constexpr int32_t kBlocks = 64;
    // Each point is also sent through setParamNormalized before its block.
    const struct {
        v3_param_id id;
        int32_t frame;
        double value;
    } points[] = {{5, 10007, 0.9}, {2, 20001, 0.8}, {2, 20400, 0.3}, {3, 30011, 0.5}};
    const struct {
        const char* what;
        Mirror mirror;
    } hosts[] = {{"from the processing thread", Mirror::kProcessingThread},
                 {"from the user-interface thread", Mirror::kUiThread},
                 {"from a third thread", Mirror::kThirdThread}};
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.what);
        Vst3Instance plugin(vst3Module(), classId());
        VstInstance vst(channels(), 48000.0f, kBlock);
        // Spreads the parameters from 0.2 to 0.76 so that they start from distinct values. They
        // reach the VST3 instance through the bank saved next.
        for (int32_t i = 0; i < kParameterCount; ++i)
            vst.effect->setParameter(vst.effect, i, 0.2f + 0.07f * static_cast<float>(i));
        const Bytes bank = withoutDither(vstBank(vst.effect));
        // The VST2 instance reloads its own bank because the dither was switched off only in the
        // saved bytes, not in the running effect.
        ASSERT_TRUE(vstLoadBank(vst.effect, bank));
        ASSERT_EQ(plugin.loadState(envelope(bank)), V3_OK);
        ASSERT_TRUE(plugin.start(48000.0, kBlock));

        // The VST2 module, its blocks split by hand at the points.
        std::vector<Channels> expected;
        for (int32_t block = 0; block < kBlocks; ++block) {
            expected.emplace_back(channels(), kBlock, static_cast<size_t>(block) * kBlock);
            int32_t done = 0;
            // Relies on the points being listed in ascending frame order, since done only moves
            // forward within a block.
            for (const auto& point : points) {
                // The position inside this block; negative or beyond 511 means the point belongs
                // to another one. Frame 20001 lies in block 39, which starts at 19968, and gives
                // 33; frame 20400 gives 432 in the same block.
                const int32_t at = point.frame - block * kBlock;
                if (at < 0 || at >= kBlock)
                    continue;
                std::vector<float*> part;
                for (float* p : expected.back().pointers)
                    part.push_back(p + done);
                // Renders up to the point before changing the parameter. Block 39 is thus cut into
                // 33, 399 and, after the loop, 80 frames.
                vst.effect->processReplacing(vst.effect, part.data(), part.data(), at - done);
                vst.effect->setParameter(vst.effect, static_cast<int32_t>(point.id) - 1,
                                         static_cast<float>(point.value));
                done = at;
            }
            std::vector<float*> rest;
            for (float* p : expected.back().pointers)
                rest.push_back(p + done);
            // Renders what follows the last point. In a block without points done is still 0 and
            // this is the whole block.
            vst.effect->processReplacing(vst.effect, rest.data(), rest.data(), kBlock - done);
        }

        std::vector<Channels> got;
        // The buffers for all blocks exist before any processing starts, so the vector does not
        // grow while another thread is working in it.
        for (int32_t block = 0; block < kBlocks; ++block)
            got.emplace_back(channels(), kBlock, static_cast<size_t>(block) * kBlock);
        // Sends the values of the whole block ahead of it. For block 39 that is 0.8 and then 0.3,
        // so a processor that took the mirrored value at the block's start would play 0.3 far too
        // early, and the samples would differ.
        auto mirror = [&](int32_t block) {
            for (const auto& point : points) {
                if (point.frame / kBlock == block)
                    plugin.ctrl().set_parameter_normalised(plugin.controller, point.id, point.value);
            }
        };
        ParameterChanges changes;
        auto process = [&](int32_t block) {
            changes.clearPoints();
            for (const auto& point : points) {
                // Uses the same block rule as the mirroring and turns the absolute frame into an
                // offset: 30011 in block 58, which starts at 29696, becomes 315.
                if (point.frame / kBlock == block)
                    changes.add(point.id, point.frame - block * kBlock, point.value);
            }
            EXPECT_EQ(plugin.process(got[block].pointers, got[block].pointers, kBlock, &changes), V3_OK);
        };
        if (host.mirror == Mirror::kUiThread) {
            // The processing thread asks for each block's mirroring and waits for it.
            std::atomic<int32_t> asked{-1};
            // Both counters start at -1, a number no block has, so neither side mistakes the
            // starting value for a finished block 0.
            std::atomic<int32_t> mirrored{-1};
            std::thread audio([&] {
                for (int32_t block = 0; block < kBlocks; ++block) {
                    // The two threads take turns: this store asks for the mirroring, and
                    // processing begins only once the other side has answered with the same
                    // number. The mirroring of a block therefore never overlaps the processing of
                    // one.
                    asked = block;
                    while (mirrored != block)
                        std::this_thread::yield();
                    process(block);
                }
            });
            for (int32_t block = 0; block < kBlocks; ++block) {
                while (asked != block)
                    std::this_thread::yield();
                mirror(block);
                // Stored after the mirroring is complete, because this is what lets the audio
                // thread go on to process the block.
                mirrored = block;
            }
            // The samples are read below, so the audio thread must have finished with them first.
            audio.join();
        } else {
            for (int32_t block = 0; block < kBlocks; ++block) {
                // Joined at once, so the call comes from a foreign thread but is over before the
                // block is processed. Each block gets a new thread.
                if (host.mirror == Mirror::kThirdThread)
                    std::thread([&] { mirror(block); }).join();
                else
                    mirror(block);
                process(block);
            }
        }
        for (int32_t block = 0; block < kBlocks; ++block) {
            for (int32_t c = 0; c < channels(); ++c)
                ASSERT_EQ(got[block].samples[c], expected[block].samples[c]) << "block " << block << ", channel " << c;
        }
        // The ids the points touch. In the end both modules have to hold the last value of each,
        // 0.3 for id 2, 0.5 for id 3 and 0.9 for id 5.
        for (v3_param_id id : {2u, 3u, 5u})
            EXPECT_EQ(plugin.ctrl().get_parameter_normalised(plugin.controller, id),
                      vst.effect->getParameter(vst.effect, static_cast<int32_t>(id) - 1));
    }
}

TEST_P(Vst3ModuleTest, AViewValueNoPointConfirmsIsShownAtOnceAndTakenAtTheNextBlocksStart)
{
    constexpr int32_t kFrames = 256;
    Vst3Instance plugin(vst3Module(), classId());
    VstInstance vst(channels(), 48000.0f, kFrames);
    const Bytes bank = withoutDither(vstBank(vst.effect));
    ASSERT_TRUE(vstLoadBank(vst.effect, bank));
    ASSERT_EQ(plugin.loadState(envelope(bank)), V3_OK);
    const double bankGain = plugin.ctrl().get_parameter_normalised(plugin.controller, kGainId);
    // The last part of the test sets 0.9 and expects the bank's gain back, which would show
    // nothing if the two were equal.
    ASSERT_NE(bankGain, 0.9);
    ASSERT_TRUE(plugin.start(48000.0, kFrames));

    // A generic control of the host, or a script, while the processor is active: the
    // controller reports the value at once, the sound takes it with the next block.
    ASSERT_EQ(plugin.ctrl().set_parameter_normalised(plugin.controller, kGainId, 0.75), V3_OK);
    EXPECT_EQ(plugin.ctrl().get_parameter_normalised(plugin.controller, kGainId), 0.75);
    Channels block(channels(), kFrames);
    Channels reference(channels(), kFrames);
    ASSERT_EQ(plugin.process(block.pointers, block.pointers, kFrames), V3_OK);
    // The reference takes the value before its block, which is what a change at the next block's
    // start has to sound like.
    vst.effect->setParameter(vst.effect, kGainIndex, 0.75f);
    vst.effect->processReplacing(vst.effect, reference.pointers.data(), reference.pointers.data(), kFrames);
    for (int32_t c = 0; c < channels(); ++c)
        EXPECT_EQ(block.samples[c], reference.samples[c]) << "channel " << c;
    EXPECT_EQ(plugin.ctrl().get_parameter_normalised(plugin.controller, kGainId), 0.75);

    // A state saved before the next block holds what the controller reports.
    ASSERT_EQ(plugin.ctrl().set_parameter_normalised(plugin.controller, kGainId, 0.25), V3_OK);
    Vst3Instance fresh(vst3Module(), classId());
    ASSERT_EQ(fresh.loadState(plugin.saveState()), V3_OK);
    EXPECT_EQ(fresh.ctrl().get_parameter_normalised(fresh.controller, kGainId), 0.25);

    // So does one saved after the processor stops; while it is inactive a value applies at once.
    ASSERT_EQ(plugin.ctrl().set_parameter_normalised(plugin.controller, kGainId, 0.4), V3_OK);
    // Stops with the 0.4 still waiting for a block that will not come. The state saved next must
    // hold it, so stopping may not drop it.
    plugin.stop();
    Vst3Instance stopped(vst3Module(), classId());
    ASSERT_EQ(stopped.loadState(plugin.saveState()), V3_OK);
    // Values such as 0.4 and 0.6 have no exact binary form, so they are compared with a float's
    // tolerance. The 0.75 and 0.25 above are exact and can be compared directly.
    EXPECT_FLOAT_EQ(static_cast<float>(stopped.ctrl().get_parameter_normalised(stopped.controller, kGainId)), 0.4f);
    ASSERT_EQ(plugin.ctrl().set_parameter_normalised(plugin.controller, kGainId, 0.6), V3_OK);
    Vst3Instance inactive(vst3Module(), classId());
    ASSERT_EQ(inactive.loadState(plugin.saveState()), V3_OK);
    EXPECT_FLOAT_EQ(static_cast<float>(inactive.ctrl().get_parameter_normalised(inactive.controller, kGainId)), 0.6f);

    // A state loaded while active replaces what the host's view had said.
    ASSERT_TRUE(plugin.start(48000.0, kFrames));
    // Leaves 0.9 waiting and then loads the bank before any block runs. If the waiting value
    // survived the load, the next block would apply it and the gain would not be the bank's.
    ASSERT_EQ(plugin.ctrl().set_parameter_normalised(plugin.controller, kGainId, 0.9), V3_OK);
    ASSERT_EQ(plugin.loadState(envelope(bank)), V3_OK);
    ASSERT_EQ(plugin.process(block.pointers, block.pointers, kFrames), V3_OK);
    EXPECT_EQ(plugin.ctrl().get_parameter_normalised(plugin.controller, kGainId), bankGain);
}

TEST_P(Vst3ModuleTest, TheBypassPointCopiesTheInputFromItsSampleOn)
{
    constexpr int32_t kFrames = 256;
    constexpr int32_t kStep = 100;
    Vst3Instance plugin(vst3Module(), classId());
    ASSERT_TRUE(plugin.start(48000.0, kFrames));
    // Built with the same arguments as the next one and so filled with the same samples. It is the
    // untouched copy to compare with.
    const Channels input(channels(), kFrames);
    Channels audio(channels(), kFrames);
    // The output gets buffers of its own, unlike in most tests here. When processing in place, a
    // bypass that wrote nothing would look the same as one that copies the input.
    std::vector<std::vector<float>> out(static_cast<size_t>(channels()), std::vector<float>(kFrames));
    std::vector<float*> outputs;
    for (auto& o : out)
        outputs.push_back(o.data());
    ParameterChanges changes;
    changes.add(kBypassId, kStep, 1.0);
    ASSERT_EQ(plugin.process(audio.pointers, outputs, kFrames, &changes), V3_OK);
    EXPECT_EQ(plugin.ctrl().get_parameter_normalised(plugin.controller, kBypassId), 1.0);
    // Processed before the point (delayed by the look-ahead), the input itself after it.
    for (int32_t c = 0; c < channels(); ++c) {
        EXPECT_FALSE(std::equal(out[c].begin(), out[c].begin() + kStep, input.samples[c].begin())) << c;
        // From frame 100 on the output equals the input at the same position, so the bypass adds
        // no delay. A difference in the first 100 frames shows that the point did not act on the
        // whole block.
        EXPECT_TRUE(std::equal(out[c].begin() + kStep, out[c].end(), input.samples[c].begin() + kStep)) << c;
    }
}

TEST_P(Vst3ModuleTest, TheBypassTravelsInTheStateAndEarlierStatesRestoreActive)
{
    constexpr int32_t kFrames = 128;
    Vst3Instance plugin(vst3Module(), classId());
    ASSERT_TRUE(plugin.start(48000.0, kFrames));
    // Taken before the bypass is touched; it serves as the unbypassed state further down.
    const Bytes active = plugin.saveState();
    Channels audio(channels(), kFrames);
    ParameterChanges changes;
    // At frame 0, so the whole block and the state saved after it are bypassed.
    changes.add(kBypassId, 0, 1.0);
    ASSERT_EQ(plugin.process(audio.pointers, audio.pointers, kFrames, &changes), V3_OK);
    const Bytes bypassed = plugin.saveState();
    // If both states were equal, restoring either could not tell whether the bypass was kept.
    EXPECT_NE(bypassed, active);

    // A fresh instance restored from it is bypassed: the host's view says so, and the
    // input passes unchanged.
    Vst3Instance restored(vst3Module(), classId());
    // The host's usual order: the component gets the state first, then the controller is given the
    // same bytes to bring its values up to date.
    ASSERT_EQ(restored.loadState(bypassed), V3_OK);
    MemoryStream state(bypassed);
    ASSERT_EQ(restored.ctrl().set_component_state(restored.controller, state.pointer()), V3_OK);
    EXPECT_EQ(restored.ctrl().get_parameter_normalised(restored.controller, kBypassId), 1.0);
    ASSERT_TRUE(restored.start(48000.0, kFrames));
    const Channels input(channels(), kFrames);
    Channels passed(channels(), kFrames);
    ASSERT_EQ(restored.process(passed.pointers, passed.pointers, kFrames, nullptr), V3_OK);
    for (int32_t c = 0; c < channels(); ++c)
        EXPECT_EQ(passed.samples[c], input.samples[c]) << "channel " << c;
    // Loading, starting and processing a block leave the state as it was, down to the last byte.
    EXPECT_EQ(restored.saveState(), bypassed);

    // A state written before bypasses were kept restores as not bypassed; so does the
    // unbypassed state, whose bytes are those such a build wrote.
    ASSERT_EQ(restored.loadState(envelope(vstBank(VstInstance(channels()).effect))), V3_OK);
    EXPECT_EQ(restored.ctrl().get_parameter_normalised(restored.controller, kBypassId), 0.0);
    // Puts the bypass back on first, so the load that follows has something to switch off.
    ASSERT_EQ(restored.loadState(bypassed), V3_OK);
    ASSERT_EQ(restored.loadState(active), V3_OK);
    EXPECT_EQ(restored.ctrl().get_parameter_normalised(restored.controller, kBypassId), 0.0);
    // Byte 4 is the one other tests raise to make a state the plug-in refuses as newer. An
    // unbypassed state keeps it at 1.
    EXPECT_EQ(active[4], 1);
}

/// What a VST3 preset file holds, read as a host reads one: the header, the class id text,
/// and through the chunk list the component state. False when any of it is wrong.
struct PresetFileContents {
    // Taken as it stands in the file: 32 characters of hex text, not the 16 bytes of the binary
    // id.
    std::string classId;
    Bytes component;
};

// Puts together width bytes, the lowest first: 30 00 00 00 gives 48. There is no range check here,
// so the caller has to make sure that at plus width lies within the data.
uint64_t littleEndian(const Bytes& bytes, size_t at, int width)
{
    uint64_t value = 0;
    // Each byte is widened to 64 bits before it is shifted. As a plain int, a shift by 32 or more
    // would be undefined, and the 8-byte fields need shifts of up to 56.
    for (int i = 0; i < width; ++i)
        value |= static_cast<uint64_t>(bytes[at + static_cast<size_t>(i)]) << (8 * i);
    return value;
}

// The header takes 48 bytes: the mark, a 4-byte version, 32 characters of class id and the 8-byte
// position of the chunk list. The size is tested first, so the reads after it stay inside the
// data.
bool readPresetFile(const Bytes& file, PresetFileContents& contents)
{
    if (file.size() < 48 || std::string(file.begin(), file.begin() + 4) != "VST3" || littleEndian(file, 4, 4) != 1)
        return false;
    contents.classId.assign(file.begin() + 8, file.begin() + 40);
    const uint64_t list = littleEndian(file, 40, 8);
    // The list cannot begin inside the header, and its own 8 bytes, the mark and the entry count,
    // have to fit into the file.
    if (list < 48 || list + 8 > file.size() || std::string(file.begin() + static_cast<long>(list),
                                                           file.begin() + static_cast<long>(list) + 4) != "List")
        return false;
    const uint64_t entries = littleEndian(file, list + 4, 4);
    for (uint64_t e = 0; e < entries; ++e) {
        // Entries follow the list's 8-byte head and take 20 bytes each: a 4-byte id, an 8-byte
        // offset and an 8-byte size. With a list at 1000, entry 1 starts at 1028.
        const size_t at = list + 8 + 20 * e;
        if (at + 20 > file.size())
            return false;
        const uint64_t offset = littleEndian(file, at + 4, 8);
        const uint64_t size = littleEndian(file, at + 12, 8);
        if (std::string(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at) + 4) != "Comp")
            continue;
        // Chunks lie in front of the list, so one that would end beyond its start is wrong.
        if (offset + size > list)
            return false;
        contents.component.assign(file.begin() + static_cast<long>(offset),
                                  file.begin() + static_cast<long>(offset + size));
        return true;
    }
    // The list was readable but named no component state, which also makes the file useless to a
    // host.
    return false;
}

Bytes fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration. A file that
    // cannot be opened gives an empty result, which readPresetFile refuses as too short.
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// A bank whose programs all hold different values, as a VST2 host has it; with the
/// dither on or off.
Bytes distinctBank(int32_t channels, bool dither)
{
    VstInstance vst(channels);
    // The formula never gives the same value twice: it runs from 1/200 = 0.005 for the first
    // parameter of program 0 to 144/200 = 0.72 for the last of program 15. Any program changed or
    // swapped by mistake therefore shows.
    for (int32_t p = 0; p < 16; ++p) {
        dispatch(vst.effect, effSetProgram, 0, p);
        for (int32_t i = 0; i < kParameterCount; ++i)
            vst.effect->setParameter(vst.effect, i, static_cast<float>(p * kParameterCount + i + 1) / 200.0f);
    }
    Bytes bank = withoutDither(vstBank(vst.effect));
    if (dither) {
        // The options record's dither-off byte, after its magic FD EC DB CA.
        const uint8_t magic[] = {0xFD, 0xEC, 0xDB, 0xCA};
        const auto at = std::search(bank.begin(), bank.end(), std::begin(magic), std::end(magic));
        // EXPECT only records the failure and goes on, so the test for the end below is still
        // needed before anything is written.
        EXPECT_NE(at, bank.end());
        if (at != bank.end())
            at[6] = 0;
    }
    return bank;
}

// Each class has a folder under its own name, because a preset file carries the id of one class.
std::filesystem::path vst3PresetFolder(int32_t channels)
{
    return std::filesystem::path(EDGEFORM_VST3_PRESET_DIR) / "Kelt Corvel" /
           (channels == 1 ? "Corvel Edgeform Native Mono" : "Corvel Edgeform Native");
}

TEST_P(Vst3ModuleTest, EachFactoryPresetFileChangesThePlayingProgramAsTheLoadMenuDoesAndNothingElse)
{
    // Not the first program, so a load that wrongly went to program 0 would be caught.
    constexpr uint32_t kPlaying = 5;
    constexpr int32_t kFrames = 512;
    const std::string classText =
        channels() == 1 ? "6A068443ADCB405E9729C7C97E72B58C" : "4BAC1418F78340EC99E4B5B7D3EC5E07";
    // Counts the presets compared. With an empty or wrong folder the loops would do nothing and
    // the test would otherwise pass.
    size_t checked = 0;
    for (const auto& folder : std::filesystem::directory_iterator(EDGEFORM_FACTORY_PRESET_DIR)) {
        if (!folder.is_directory())
            continue;
        for (const auto& kpt : std::filesystem::directory_iterator(folder.path())) {
            if (kpt.path().extension() != ".kpt")
                continue;
            // Each .kpt file needs a counterpart with the same folder and base name in the class's
            // preset folder. A missing one reads as empty and fails the assertion below.
            const std::filesystem::path file =
                vst3PresetFolder(channels()) / folder.path().filename() / kpt.path().stem().concat(".vstpreset");
            SCOPED_TRACE(file.string());
            PresetFileContents contents;
            ASSERT_TRUE(readPresetFile(fileBytes(file), contents));
            EXPECT_EQ(contents.classId, classText);

            // The editor's Load menu in the effect itself, over the same bank; the file
            // also brings its dither option, which a VST3 preset leaves as it was.
            auto loadMenu = [&](const Bytes& bank, bool dither) {
                // Declared before the face so that it is destroyed after it and can still answer
                // during the face's destruction.
                testing_host::ScriptedHost host;
                testing_host::Vst2Face menu(&testing_host::ScriptedHost::callback, channels());
                dispatch(menu.record(), effOpen);
                EXPECT_TRUE(vstLoadBank(menu.record(), bank));
                menu->setProgram(kPlaying);
                char error[CCorvelEffect::kErrorTextSize] = {};
                EXPECT_TRUE(menu.effect().loadPresetFile(kpt.path().string().c_str(), error)) << error;
                // Comes after the load, because the load is what overwrites the option.
                menu.effect().setDitherEnabled(dither);
                return vstBank(menu.record());
            };
            // A host loading the preset: the component's state, then the controller's.
            auto loadPreset = [&](Vst3Instance& plugin, const Bytes& bank) {
                // The full bank goes in first, with program 5 playing; the preset's component
                // state then has to replace that one program. A failed ASSERT in here leaves only
                // the lambda, and the test itself goes on.
                ASSERT_EQ(plugin.loadState(envelope(bank, kPlaying)), V3_OK);
                // Fed in pieces of seven bytes, so the state has to be gathered over several
                // reads.
                ASSERT_EQ(plugin.loadState(contents.component, 7), V3_OK);
                MemoryStream stream(contents.component);
                ASSERT_EQ(plugin.ctrl().set_component_state(plugin.controller, stream.pointer()), V3_OK);
            };
            // Its own "save preset" still saves the whole state: every program, the playing
            // one's number, the options, with the dither on or off as before.
            for (const bool dither : {true, false}) {
                const Bytes bank = distinctBank(channels(), dither);
                const Bytes expected = loadMenu(bank, dither);
                // Makes sure that the preset differs from what the bank held; otherwise a load
                // that did nothing would pass.
                ASSERT_NE(expected, bank);
                Vst3Instance plugin(vst3Module(), classId());
                loadPreset(plugin, bank);
                // Compares the whole state, so the other fifteen programs, the program number and
                // the options are covered as well as the program that was loaded.
                EXPECT_EQ(plugin.saveState(), envelope(expected, kPlaying)) << "dither " << dither;
            }

            // The samples, without dither (each instance dithers from a seed of its own).
            const Bytes expected = loadMenu(distinctBank(channels(), false), false);
            Vst3Instance plugin(vst3Module(), classId());
            loadPreset(plugin, distinctBank(channels(), false));

            // Loaded while suspended, as the VST3 instance was: both start settled.
            VstInstance reference(channels(), 48000.0f, kFrames);
            // Switched off before the bank and the program go in and back on afterwards, so that
            // no smoothing from earlier values is heard at the start.
            dispatch(reference.effect, effMainsChanged, 0, 0);
            ASSERT_TRUE(vstLoadBank(reference.effect, expected));
            dispatch(reference.effect, effSetProgram, 0, kPlaying);
            dispatch(reference.effect, effMainsChanged, 0, 1);
            ASSERT_TRUE(plugin.start(48000.0, kFrames));
            Channels vst3(channels(), kFrames);
            Channels vst2(channels(), kFrames);
            ASSERT_EQ(plugin.process(vst3.pointers, vst3.pointers, kFrames, nullptr), V3_OK);
            reference.effect->processReplacing(reference.effect, vst2.pointers.data(), vst2.pointers.data(), kFrames);
            for (int32_t c = 0; c < channels(); ++c)
                EXPECT_EQ(vst3.samples[c], vst2.samples[c]) << "channel " << c;
            ++checked;
        }
    }
    // At least one preset has to have gone through the comparison.
    EXPECT_GT(checked, 0u);
}

TEST_P(Vst3ModuleTest, CutShortOrDamagedPresetFilesAreRefusedAndChangeNothing)
{
    PresetFileContents contents;
    // One known preset is enough here, since the damage is done to its bytes and not to its
    // settings.
    ASSERT_TRUE(readPresetFile(fileBytes(vst3PresetFolder(channels()) / "Drums" / "Punchy Kick.vstpreset"), contents));
    const Bytes good = contents.component;
    Vst3Instance plugin(vst3Module(), classId());
    // Moves the gain to a chosen value, so a refused load that fell back to defaults would change
    // the saved state.
    ASSERT_EQ(plugin.ctrl().set_parameter_normalised(plugin.controller, kGainId, 0.9), V3_OK);
    const Bytes before = plugin.saveState();
    // Changes a single bit of a copy; the good bytes stay usable for the next case and for the
    // final load.
    auto flipped = [&](size_t at) {
        Bytes bytes = good;
        bytes[at] ^= 0x10;
        return bytes;
    };
    // A program chunk of a newer version of the effect, in an envelope that holds.
    Bytes newerProgram(good.begin() + 24, good.end());
    // The 24 bytes of envelope were left off above, so this index counts from the start of the
    // program chunk. The chunk gets a new envelope below, so the refusal has to come from the
    // chunk itself.
    newerProgram[7] = 2;
    const struct {
        const char* what;
        Bytes bytes;
    } refused[] = {
        {"cut in the header", Bytes(good.begin(), good.begin() + 22)},
        {"cut after the header", Bytes(good.begin(), good.begin() + 24)},
        {"cut in the program", Bytes(good.begin(), good.end() - 1)},
        {"a changed value", flipped(good.size() - 3)},
        {"a changed name", flipped(24 + 264)},
        {"a changed contents word", flipped(20)},
        {"a later version", flipped(4)},
        {"a newer program", formats::wrapProgramState(newerProgram.data(), newerProgram.size())},
    };
    for (const auto& c : refused) {
        // The same bytes go in through the component and through the controller, since a host may
        // use either way, and both have to refuse them.
        EXPECT_NE(plugin.loadState(c.bytes), V3_OK) << c.what;
        MemoryStream stream(c.bytes);
        EXPECT_NE(plugin.ctrl().set_component_state(plugin.controller, stream.pointer()), V3_OK) << c.what;
        EXPECT_EQ(plugin.saveState(), before) << c.what;
    }
    // The undamaged state still loads after all the refusals, which shows that it was the damage
    // that was refused.
    EXPECT_EQ(plugin.loadState(good), V3_OK);
    // The good preset does change the state, so the equal states above were no accident.
    EXPECT_NE(plugin.saveState(), before);
}

TEST_P(Vst3ModuleTest, TheSameSettingsGiveTheSameSamplesAsTheVst2Module)
{
    Vst3Instance plugin(vst3Module(), classId());
    VstInstance vst(channels(), 44100.0f, 1024);
    // Each setting lies away from the others so that two parameters in the wrong order would
    // change the sound.
    const float settings[kParameterCount] = {1.0f, 0.62f, 0.4f, 0.3f, 0.9f, 0.35f, 0.2f, 0.7f, 0.45f};
    ParameterChanges changes;
    for (int32_t i = 0; i < kParameterCount; ++i) {
        vst.effect->setParameter(vst.effect, i, settings[i]);
        // Every setting is sent as a point at frame 0, under the id one above the VST2 index.
        changes.add(static_cast<v3_param_id>(i + 1), 0, settings[i]);
    }
    // Written back so that the VST2 instance also runs without dither; its settings are the same
    // as before.
    ASSERT_TRUE(vstLoadBank(vst.effect, withoutDither(vstBank(vst.effect))));
    ASSERT_EQ(plugin.loadState(envelope(withoutDither(vstBank(vst.effect)))), V3_OK);
    ASSERT_TRUE(plugin.start(44100.0, 1024));
    // Blocks of changing size, the largest longer than the maximum the host announced.
    size_t offset = 0;
    // The offset moves on by each block's length, so the signal continues without a break: the
    // blocks begin at 0, 1, 65, 1065, 1072 and 1584. The 3000 frames exceed the 1024 given to
    // start.
    for (int32_t frames : {1, 64, 1000, 7, 512, 3000}) {
        Channels vst3(channels(), static_cast<size_t>(frames), offset);
        Channels reference(channels(), static_cast<size_t>(frames), offset);
        // The points go only with the first block; the later ones have to keep the values without
        // being told again.
        EXPECT_EQ(plugin.process(vst3.pointers, vst3.pointers, frames, offset == 0 ? &changes : nullptr), V3_OK);
        vst.effect->processReplacing(vst.effect, reference.pointers.data(), reference.pointers.data(), frames);
        for (int32_t c = 0; c < channels(); ++c)
            ASSERT_EQ(vst3.samples[c], reference.samples[c]) << frames << " frames, channel " << c;
        offset += static_cast<size_t>(frames);
    }
}

TEST_P(Vst3ModuleTest, TheStateIsTheClapStateAndRoundTripsThroughTricklingStreams)
{
    Vst3Instance plugin(vst3Module(), classId());
    // Static, so it is loaded once and shared by the stereo and the mono run.
    static clap_test::ClapModule clap(EDGEFORM_CLAP_PATH);
    clap_test::ClapTestHost clapHost(clap, channels() == 1 ? "com.keltplugins.corvel.edgeform.mono"
                                                           : "com.keltplugins.corvel.edgeform");
    // Ids 3 and 5 are used for both formats, so the two numberings have to agree for the states to
    // match.
    ASSERT_EQ(plugin.ctrl().set_parameter_normalised(plugin.controller, 3, 0.55), V3_OK);
    ASSERT_EQ(plugin.ctrl().set_parameter_normalised(plugin.controller, 5, 0.15), V3_OK);
    clap_test::InputEvents events;
    events.value(3, 0.55);
    events.value(5, 0.15);
    // Flushing hands over the events without processing a block. There is nothing to collect, so
    // the output list is null.
    clapHost.paramsExt()->flush(clapHost.plugin, &events.list, nullptr);
    clap_test::MemoryStream clapStream;
    const clap_ostream_t out = clapStream.output();
    ASSERT_TRUE(clapHost.stateExt()->save(clapHost.plugin, &out));

    const Bytes saved = plugin.saveState();
    // Guards the comparison below: two empty states, or two bare headers, would be equal as well.
    ASSERT_GT(saved.size(), formats::kStateHeaderSize);
    EXPECT_EQ(saved, clapStream.bytes);
    // A stream that takes a few bytes per call still gets it all.
    EXPECT_EQ(plugin.saveState(7), saved);

    // Into a fresh instance through a stream that gives back five bytes at a time; the
    // controller's component state then brings the host's view up to date.
    Vst3Instance restored(vst3Module(), classId());
    ASSERT_EQ(restored.loadState(saved, 5), V3_OK);
    MemoryStream again(saved, 3);
    EXPECT_EQ(restored.ctrl().set_component_state(restored.controller, again.pointer()), V3_OK);
    // Loading through both ways in succession asks the host just once to read the values again.
    EXPECT_EQ(restored.handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(restored.ctrl().get_parameter_normalised(restored.controller, 3)), 0.55f);
    EXPECT_FLOAT_EQ(static_cast<float>(restored.ctrl().get_parameter_normalised(restored.controller, 5)), 0.15f);
    EXPECT_EQ(restored.saveState(), saved);

    // A component state given to the controller alone is loaded too: it is this object's.
    Vst3Instance controllerOnly(vst3Module(), classId());
    MemoryStream state(saved, 11);
    EXPECT_EQ(controllerOnly.ctrl().set_component_state(controllerOnly.controller, state.pointer()), V3_OK);
    EXPECT_EQ(controllerOnly.saveState(), saved);

    // A host stream that holds more after the state: only the state is read.
    Bytes followed = saved;
    // Four bytes that are not part of the state, like data a host may keep after it in the same
    // stream.
    followed.insert(followed.end(), {1, 2, 3, 4});
    MemoryStream longer(followed, 9);
    EXPECT_EQ(restored.comp().set_state(restored.component, longer.pointer()), V3_OK);
    // The position must stop exactly at the end of the state. Reading until the stream is empty
    // would take the four extra bytes too and leave the host at the wrong place.
    EXPECT_EQ(longer.position, saved.size());
}

TEST_P(Vst3ModuleTest, RefusedStatesChangeNothing)
{
    Vst3Instance plugin(vst3Module(), classId());
    // Moves the gain away from its default, so that a refused load which reset the instance would
    // be noticed.
    ASSERT_EQ(plugin.ctrl().set_parameter_normalised(plugin.controller, kGainId, 0.9), V3_OK);
    const Bytes before = plugin.saveState();
    ASSERT_FALSE(before.empty());

    Bytes newer = before;
    // A number above the ones the plug-in writes, standing for a state from a later version.
    newer[4] = 3;
    Bytes garbage(before.size());
    // A fixed pattern, 5, 36, 67 and so on, as long as a real state, so that the length alone
    // cannot be the reason for the refusal and each run sees the same bytes.
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 31 + 5);
    Bytes flipped = before;
    // One bit, 40 bytes behind the header: the header stays intact and the length is right, so the
    // damage has to be found in the contents.
    flipped[formats::kStateHeaderSize + 40] ^= 0x01;
    const Bytes refused[] = {
        {},     Bytes(before.begin(), before.begin() + 12), Bytes(before.begin(), before.end() - 3), garbage, newer,
        flipped};
    for (const Bytes& bytes : refused) {
        EXPECT_NE(plugin.loadState(bytes, 64), V3_OK) << bytes.size();
        MemoryStream stream(bytes);
        EXPECT_NE(plugin.ctrl().set_component_state(plugin.controller, stream.pointer()), V3_OK) << bytes.size();
        // Checked after each case, so a state that was partly applied before the refusal would
        // show at once.
        EXPECT_EQ(plugin.saveState(), before);
    }
    // The host must not be told to read values again when nothing has changed.
    EXPECT_EQ(plugin.handler.restartsWith(V3_RESTART_PARAM_VALUES_CHANGED), 0);
    // Streams that fail part of the way, reading and writing.
    MemoryStream failing(before, 10);
    failing.failAfter = 20;
    EXPECT_NE(plugin.comp().set_state(plugin.component, failing.pointer()), V3_OK);
    MemoryStream full;
    full.failAfter = 0;
    EXPECT_NE(plugin.comp().get_state(plugin.component, full.pointer()), V3_OK);
    EXPECT_NE(plugin.comp().set_state(plugin.component, nullptr), V3_OK);
    // Covers the three failed transfers above: neither a reading that breaks off, a writing that
    // fails, nor a null stream may alter the instance.
    EXPECT_EQ(plugin.saveState(), before);
}

TEST_P(Vst3ModuleTest, LatencyIsTheVst2ModulesAtEachRateAndChangesAreAnnounced)
{
    Vst3Instance plugin(vst3Module(), classId());
    int changes = 0;
    uint32_t previous = 0;
    // Ends at the first rate again, so going back to a lower rate has to be announced as well.
    for (double rate : {44100.0, 96000.0, 192000.0, 44100.0}) {
        // The rate reaches the effect through start, so the latency is read only after it.
        ASSERT_TRUE(plugin.start(rate, 256));
        VstInstance vst(channels(), static_cast<float>(rate), 256);
        const uint32_t latency = plugin.proc().get_latency_samples(plugin.processor);
        EXPECT_EQ(latency, static_cast<uint32_t>(vst.effect->initialDelay)) << rate;
        EXPECT_GT(latency, 0u);
        // Zero stands for no earlier rate, so the first start counts as no change. Two rates with
        // equal latency add nothing either, since there is nothing to announce.
        if (previous != 0 && previous != latency)
            ++changes;
        previous = latency;
        plugin.stop();
    }
    // If the latency were the same at all the rates, the next comparison would be 0 with 0 and
    // show nothing.
    EXPECT_GT(changes, 0);
    EXPECT_EQ(plugin.handler.restartsWith(V3_RESTART_LATENCY_CHANGED), changes);
}

TEST_P(Vst3ModuleTest, OnlyTheClassesOwnLayoutIsAccepted)
{
    Vst3Instance plugin(vst3Module(), classId());
    v3_speaker_arrangement own = layout();
    v3_speaker_arrangement other = channels() == 2 ? V3_SPEAKER_M : (V3_SPEAKER_L | V3_SPEAKER_R);
    v3_speaker_arrangement surround =
        V3_SPEAKER_L | V3_SPEAKER_R | V3_SPEAKER_C | V3_SPEAKER_LFE | V3_SPEAKER_LS | V3_SPEAKER_RS;
    // Two buses that each have the right layout; they are refused because a class has one bus in
    // each direction.
    v3_speaker_arrangement two[2] = {own, own};
    const struct {
        v3_speaker_arrangement* in;
        int32_t inCount;
        v3_speaker_arrangement* out;
        int32_t outCount;
    } refused[] = {{&other, 1, &other, 1}, {&own, 1, &other, 1}, {&other, 1, &own, 1}, {&surround, 1, &surround, 1},
                   {two, 2, two, 2},       {&own, 0, &own, 1},   {nullptr, 1, &own, 1}};
    // The rows cover the other class's layout on both sides or on one side only, a surround
    // layout, a second bus, no input bus and a null input array. A refusal for one direction has
    // to stop the whole call.
    for (const auto& layouts : refused) {
        EXPECT_NE(plugin.proc().set_bus_arrangements(plugin.processor, layouts.in, layouts.inCount, layouts.out,
                                                     layouts.outCount),
                  V3_OK);
        for (int32_t direction : {V3_INPUT, V3_OUTPUT}) {
            // Starts as no speakers at all, so the comparison fails if the call writes nothing.
            v3_speaker_arrangement kept = 0;
            ASSERT_EQ(plugin.proc().get_bus_arrangement(plugin.processor, direction, 0, &kept), V3_OK);
            EXPECT_EQ(kept, own);
        }
    }
    // The class's own layout is still accepted after the refusals.
    EXPECT_EQ(plugin.proc().set_bus_arrangements(plugin.processor, &own, 1, &own, 1), V3_OK);
    v3_bus_info info{};
    ASSERT_EQ(plugin.comp().get_bus_info(plugin.component, V3_AUDIO, V3_INPUT, 0, &info), V3_OK);
    EXPECT_EQ(info.channel_count, channels());
    // The effect takes no events, so it offers no event input, and the audio input at index 1 does
    // not exist.
    EXPECT_EQ(plugin.comp().get_bus_count(plugin.component, V3_EVENT, V3_INPUT), 0);
    EXPECT_NE(plugin.comp().get_bus_info(plugin.component, V3_AUDIO, V3_INPUT, 1, &info), V3_OK);
}

TEST_P(Vst3ModuleTest, AnInactiveOrMissingInputIsSilenceAndTheOutputIsAlwaysWritten)
{
    constexpr int32_t kFrames = 256;
    Vst3Instance plugin(vst3Module(), classId());
    VstInstance vst(channels(), 48000.0f, kFrames);
    const Bytes bank = withoutDither(vstBank(vst.effect));
    ASSERT_TRUE(vstLoadBank(vst.effect, bank));
    ASSERT_EQ(plugin.loadState(envelope(bank)), V3_OK);
    ASSERT_TRUE(plugin.start(48000.0, kFrames));
    // A block of the signal first, so that the look-ahead holds audio when the input stops.
    Channels first(channels(), kFrames);
    Channels firstReference(channels(), kFrames);
    ASSERT_EQ(plugin.process(first.pointers, first.pointers, kFrames), V3_OK);
    vst.effect->processReplacing(vst.effect, firstReference.pointers.data(), firstReference.pointers.data(), kFrames);

    std::vector<float*> stale(static_cast<size_t>(channels()), nullptr);
    // A constant 0.7 that must not be heard: if the plug-in read these buffers while the bus is
    // inactive, the output would differ from the one made from silence.
    std::vector<float> staleInput(kFrames, 0.7f);
    const struct {
        const char* what;
        bool busActive;
        int32_t buses;       ///< input buses the host announces
        int32_t channelCount; ///< channels of the input bus
        float** buffers;     ///< its channel buffers
    } cases[] = {
        {"inactive, null buffers", false, 1, 0, nullptr},
        {"inactive, no bus given", false, 0, 0, nullptr},
        {"inactive, the host's stale buffers", false, 1, channels(), stale.data()},
        {"active, null buffers", true, 1, channels(), nullptr},
    };
    // Fills in the pointers after the table has taken stale.data(). The vector keeps its size, so
    // the address in the table stays valid.
    for (float*& p : stale)
        p = staleInput.data();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        ASSERT_EQ(plugin.comp().activate_bus(plugin.component, V3_AUDIO, V3_INPUT, 0, test.busActive), V3_OK);
        // The output begins at 0.5, so any sample the plug-in leaves unwritten shows up against
        // the reference.
        std::vector<std::vector<float>> out(static_cast<size_t>(channels()), std::vector<float>(kFrames, 0.5f));
        std::vector<float*> outputs;
        for (auto& o : out)
            outputs.push_back(o.data());
        // The process data is put together by hand because the cases vary the number of buses, the
        // channel count and the buffers.
        v3_audio_bus_buffers in{};
        in.num_channels = test.channelCount;
        in.channel_buffers_32 = test.buffers;
        v3_audio_bus_buffers outBus{};
        outBus.num_channels = channels();
        outBus.channel_buffers_32 = outputs.data();
        v3_process_data data{};
        data.process_mode = V3_REALTIME;
        data.symbolic_sample_size = V3_SAMPLE_32;
        data.nframes = kFrames;
        data.num_input_buses = test.buses;
        data.num_output_buses = 1;
        data.inputs = test.buses > 0 ? &in : nullptr;
        data.outputs = &outBus;
        ASSERT_EQ(plugin.proc().process(plugin.processor, &data), V3_OK);

        std::vector<std::vector<float>> silence(static_cast<size_t>(channels()), std::vector<float>(kFrames, 0.0f));
        std::vector<float*> reference;
        for (auto& s : silence)
            reference.push_back(s.data());
        // The reference gets zeros as its input and writes its output over them, so despite its
        // name silence then holds the expected output, including the tail of the look-ahead. Both
        // instances carry on from case to case, so each must receive the same number of blocks.
        vst.effect->processReplacing(vst.effect, reference.data(), reference.data(), kFrames);
        for (int32_t c = 0; c < channels(); ++c)
            EXPECT_EQ(out[c], silence[c]) << "channel " << c;
    }
    // Active again: the input is heard.
    ASSERT_EQ(plugin.comp().activate_bus(plugin.component, V3_AUDIO, V3_INPUT, 0, true), V3_OK);
    // Takes the signal from frame 256 on, in both instances, and checks that the silent blocks
    // left them in the same condition.
    Channels again(channels(), kFrames, kFrames);
    Channels againReference(channels(), kFrames, kFrames);
    ASSERT_EQ(plugin.process(again.pointers, again.pointers, kFrames), V3_OK);
    vst.effect->processReplacing(vst.effect, againReference.pointers.data(), againReference.pointers.data(), kFrames);
    for (int32_t c = 0; c < channels(); ++c)
        EXPECT_EQ(again.samples[c], againReference.samples[c]) << "channel " << c;
}

TEST_P(Vst3ModuleTest, BadCallsAreRefusedAndCrashNothing)
{
    Vst3Instance plugin(vst3Module(), classId());
    std::vector<float> buffer(512, 0.25f);
    // All channels share one buffer, which is enough here because the tests look at the answers
    // and not at the sound.
    std::vector<float*> pointers(static_cast<size_t>(channels()), buffer.data());

    // Before setupProcessing and setActive nothing is processed.
    EXPECT_NE(plugin.process(pointers, pointers, 512), V3_OK);
    // Activation depends on a rate and a block size, so it is refused until a setup has been
    // accepted.
    EXPECT_NE(plugin.comp().set_active(plugin.component, 1), V3_OK) << "active before setupProcessing";
    EXPECT_NE(plugin.process(pointers, pointers, 512), V3_OK);
    // The refused calls have not written into the host's buffer.
    EXPECT_EQ(buffer[0], 0.25f);

    // Only 32-bit samples; no zero or negative block size, no rate that is not a rate.
    EXPECT_EQ(plugin.proc().can_process_sample_size(plugin.processor, V3_SAMPLE_32), V3_OK);
    EXPECT_NE(plugin.proc().can_process_sample_size(plugin.processor, V3_SAMPLE_64), V3_OK);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row has one thing wrong and is otherwise valid, so none of them can be refused for
    // another reason.
    const v3_process_setup refusedSetups[] = {{V3_REALTIME, V3_SAMPLE_64, 512, 48000.0},
                                              {V3_REALTIME, V3_SAMPLE_32, 0, 48000.0},
                                              {V3_REALTIME, V3_SAMPLE_32, -5, 48000.0},
                                              {V3_REALTIME, V3_SAMPLE_32, 512, 0.0},
                                              {V3_REALTIME, V3_SAMPLE_32, 512, nan}};
    for (v3_process_setup setup : refusedSetups)
        EXPECT_NE(plugin.proc().setup_processing(plugin.processor, &setup), V3_OK);
    EXPECT_NE(plugin.proc().setup_processing(plugin.processor, nullptr), V3_OK);
    // A huge largest block is the effect's business: it processes in slices of its own.
    ASSERT_TRUE(plugin.start(48000.0, 1 << 30));
    EXPECT_EQ(plugin.process(pointers, pointers, 512), V3_OK);
    // Stopped first, because the following start brings a new setup.
    plugin.stop();
    ASSERT_TRUE(plugin.start(48000.0, 512));

    EXPECT_NE(plugin.process(pointers, pointers, 64, nullptr, V3_SAMPLE_64), V3_OK);
    EXPECT_NE(plugin.process(pointers, pointers, -1), V3_OK);
    EXPECT_NE(plugin.proc().process(plugin.processor, nullptr), V3_OK);

    // Zero frames, and no buffers at all: the points still apply.
    ParameterChanges changes;
    // Ids 0 and 77 belong to no parameter. They travel in the same list as a valid point and may
    // neither fail the call nor keep the valid one from applying.
    changes.add(kGainId, 0, 0.8);
    changes.add(0, 0, 0.5);
    changes.add(77, 0, 0.5);
    EXPECT_EQ(plugin.process(pointers, pointers, 0, &changes), V3_OK);
    EXPECT_FLOAT_EQ(static_cast<float>(plugin.ctrl().get_parameter_normalised(plugin.controller, kGainId)), 0.8f);
    std::vector<float*> none;
    ParameterChanges late;
    late.add(kGainId, 9000, 7.0); // past the block: applies at its end, clamped
    // The call is refused for want of buffers, and yet the point is taken: the 7.0 arrives as 1.0.
    EXPECT_NE(plugin.process(none, none, 64, &late), V3_OK);
    EXPECT_EQ(plugin.ctrl().get_parameter_normalised(plugin.controller, kGainId), 1.0);
    // Here the channel arrays exist but the pointers in them are null, unlike the empty list
    // above.
    std::vector<float*> holes(static_cast<size_t>(channels()), nullptr);
    EXPECT_NE(plugin.process(holes, holes, 64), V3_OK);
    // Announces a bus in each direction while the bus pointers stay null, so the counts alone must
    // not be trusted.
    v3_process_data data{};
    data.symbolic_sample_size = V3_SAMPLE_32;
    data.nframes = 64;
    data.num_input_buses = 1;
    data.num_output_buses = 1;
    EXPECT_NE(plugin.proc().process(plugin.processor, &data), V3_OK) << "buses announced, none given";
}

TEST_P(Vst3ModuleTest, TheViewIsMadeForTheStandardNameAndTheOneOlderHostsAskForOnly)
{
    Vst3Instance plugin(vst3Module(), classId());
    // Hosts of the 2.5 line ask for "view".
    const struct {
        // The names have to match exactly: other capitals, an extra letter, a trailing space, an
        // empty name and a null one all give no view.
        const char* name;
        bool made;
    } names[] = {{"editor", true}, {"view", true},  {"other", false},   {"", false},
                 {"Editor", false}, {"View", false}, {"views", false}, {"editor ", false}, {nullptr, false}};
    for (const auto& test : names) {
        SCOPED_TRACE(test.name != nullptr ? test.name : "(null)");
        v3_plugin_view** view = plugin.ctrl().create_view(plugin.controller, test.name);
        EXPECT_EQ(view != nullptr, test.made);
        if (view != nullptr) {
            // Zero shows that the caller held the only reference, so the view goes away although
            // it was never attached to a window.
            EXPECT_EQ(v3_cpp_obj_unref(view), 0u);
        }
    }
}

TEST_P(Vst3ModuleTest, AHundredCreateAndReleaseCyclesLeaveNothingBehind)
{
    // Under AddressSanitizer, a leak of any cycle fails the suite.
    const Vst3Module& module = vst3Module();
    for (int i = 0; i < 100; ++i) {
        void* made = nullptr;
        ASSERT_EQ(module.table().v1.create_instance(module.factory, classId(), v3_component_iid, &made), V3_OK);
        auto** component = static_cast<v3_component_cpp**>(made);
        // Both are locals made before the plug-in uses them and destroyed after its release, so
        // the plug-in never holds a pointer to a host object that is gone.
        vst3_test::HostApplication application;
        ComponentHandler handler;
        ASSERT_EQ((*component)->base.initialize(component, application.context()), V3_OK);
        void* face = nullptr;
        ASSERT_EQ((*component)->query_interface(component, v3_edit_controller_iid, &face), V3_OK);
        auto** controller = static_cast<v3_edit_controller_cpp**>(face);
        (*controller)->ctrl.set_component_handler(controller, handler.pointer());
        v3_plugin_view** view = (*controller)->ctrl.create_view(controller, "editor");
        ASSERT_NE(view, nullptr);
        void* none = &face;
        // A view is an object of its own with its own interfaces, so asking it for the component
        // is refused, although the same question to the controller would be answered.
        EXPECT_EQ((*reinterpret_cast<v3_funknown**>(view))->query_interface(view, v3_component_iid, &none),
                  V3_NO_INTERFACE);
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ((*controller)->ctrl.create_view(controller, "other"), nullptr);
        EXPECT_EQ(v3_cpp_obj_unref(view), 0u);
        (*controller)->ctrl.set_component_handler(controller, nullptr);
        // One is the reference the test's own object starts with, so whatever the plug-in added
        // when the handler was set has been given back.
        EXPECT_EQ(handler.object.references, 1) << "the plug-in keeps no reference to a handler it let go";
        EXPECT_EQ(application.object.references, 1) << "nor to the host's application";
        (*component)->base.terminate(component);
        // The component and the controller share one count. After terminate the two references of
        // this cycle are released, leaving 1 and then 0.
        EXPECT_EQ((*controller)->unref(controller), 1u);
        EXPECT_EQ((*component)->unref(component), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, Vst3ModuleTest, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             // Names the two runs, so a report shows Stereo or Mono at the end of
                             // the test's name instead of an index.
                             return info.param == 2 ? std::string("Stereo") : std::string("Mono");
                         });

} // namespace
