// The VST2 face's own answers over the framework: pins, canDo, the channels the module's
// name gives, the bank loading offer, parameter properties and the program opcodes, for
// a small test effect driven through the record as a scripted host does.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "CommonPluginCode/FrameworkTestEffect.h"
#include "formats/vst2/AEffect.h"
#include "formats/vst2/CCorvelAudioEffectX.h"
#include "platform/stub/StubMessageBox.h"
#include "platform/stub/StubModulePath.h"
#include "support/ScriptedHost.h"

namespace {

using framework_test::RecordingObserver;
using framework_test::TestEffect;
using testing_host::ScriptedHost;

// The factory given to CCorvelAudioEffectX::make. The channel count arrives as an argument, so the
// effect is built with the number the face took from the module's name, and the tests can read it
// back through getMaxChannels.
CCorvelEffect* makeTestEffect(corvel::EffectHost& host, int32_t channels)
{
    return new TestEffect(host, 0, channels);
}

/// The face over a test effect, its channels following the module's name.
std::unique_ptr<CCorvelAudioEffectX> makeFace()
{
    return std::unique_ptr<CCorvelAudioEffectX>(
        CCorvelAudioEffectX::make(&ScriptedHost::callback, &makeTestEffect, CCorvelAudioEffectX::kChannelsByModuleName));
}

// The cast is unchecked. It holds because makeFace hands over makeTestEffect, which returns
// nothing but a TestEffect.
TestEffect& testEffect(const CCorvelAudioEffectX& face)
{
    return static_cast<TestEffect&>(face.effect());
}

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

class FaceTest : public ::testing::Test {
protected:
    // The module path is state shared by the whole process and is read when a face is made, so it
    // has to be set before makeEffect. The reset drops what an earlier test left; this path gives
    // two channels.
    void SetUp() override
    {
        platform::stubReset();
        platform::stubSetModulePath("/plugins/Edgeform.so");
    }
    void TearDown() override { platform::stubReset(); }

    std::unique_ptr<CCorvelAudioEffectX> makeEffect()
    {
        auto face = makeFace();
        face->effect().setObserver(&observer);
        return face;
    }

    // Opens first and then switches on with value 1, the order in which a host starts an effect.
    // This accounts for one resume in the tests that count them.
    static void openAndResume(CCorvelAudioEffectX& face)
    {
        dispatch(face.getAeffect(), effOpen);
        dispatch(face.getAeffect(), effMainsChanged, 0, 1);
    }

    // The host and the observer belong to the fixture and so outlive a face that a test holds in a
    // local variable.
    ScriptedHost host;
    RecordingObserver observer;
};

TEST_F(FaceTest, PinPropertiesDescribeTheNegotiatedChannels)
{
    struct Case {
        int32_t outputs;
        int32_t index;
        intptr_t answer;
        int32_t flags;
        int32_t arrangement;
        const char* label;
    };
    // One output has one pin and two outputs have two, so index 1 is answered for stereo and
    // refused for mono. Only the first pin of the stereo pair carries a label.
    for (const Case c : {Case{2, 0, 1, 7, kSpeakerArrStereo, "Stereo Out"}, Case{2, 1, 1, 5, kSpeakerArrStereo, ""},
                         Case{2, 2, 0, 0, -1, ""}, Case{1, 0, 1, 5, kSpeakerArrMono, "Mono Out"},
                         Case{1, 1, 0, 0, -1, ""}}) {
        host.connectedOutputs = c.outputs;
        auto effect = makeEffect();
        VstPinProperties pin{};
        // The accepted rows expect a kSpeakerArr value here, so a -1 that survives the call shows
        // that a refused query left the field alone.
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

TEST_F(FaceTest, PinQueryWithNewConnectionsRestartsARunningEffect)
{
    auto effect = makeEffect();
    openAndResume(*effect);
    // The connection changes while the effect is running and nothing announces it. The pin query
    // itself has to notice, after which one input is active and a second resume has been counted.
    host.connectedInputs = 1;
    VstPinProperties pin{};
    dispatch(effect->getAeffect(), effGetInputProperties, 0, 0, &pin);
    EXPECT_EQ(effect->effect().getActiveInputs(), 1);
    EXPECT_EQ(testEffect(*effect).resumeCalls, 2);
    EXPECT_STREQ(pin.label, "Mono In");
}

TEST_F(FaceTest, CanDoAnswersByChannelCapacityAndHost)
{
    struct Case {
        const char* path;
        const char* product;
        const char* text;
        intptr_t answer;
    };
    // The answers are 1 for yes, -1 for no and 0 for a text the effect does not know, and the
    // texts are case-sensitive: "Bypass" gives 0. A mono module refuses 2in2out unless the product
    // is exactly "TCAU"; "TCAUx" does not match, and 1in2out stays refused even there.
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
        auto effect = makeFace();
        // The dispatcher takes a plain void pointer, so the constant text is copied into a string
        // whose buffer may be written.
        std::string text = c.text;
        EXPECT_EQ(dispatch(effect->getAeffect(), effCanDo, 0, 0, text.data()), c.answer)
            << c.path << " " << c.product << " " << c.text;
    }
}

TEST_F(FaceTest, ModuleNameDecidesTheChannelCapacity)
{
    struct Case {
        const char* path;
        int32_t channels;
    };
    // The match covers the whole path and respects case: a folder called "Mono Plugins" makes the
    // effect mono, "edgeform mono.so" does not, and an empty path falls back to two channels.
    for (const Case c : {Case{"/p/Edgeform.so", 2}, Case{"/p/Edgeform Mono.so", 1}, Case{"/Mono Plugins/Edgeform.so", 1},
                         Case{"/p/edgeform mono.so", 2}, Case{"", 2}}) {
        platform::stubSetModulePath(c.path);
        auto effect = makeFace();
        EXPECT_EQ(effect->effect().getMaxChannels(), c.channels) << c.path;
        EXPECT_EQ(effect->getAeffect()->numInputs, c.channels) << c.path;
        EXPECT_EQ(effect->getAeffect()->numOutputs, c.channels) << c.path;
    }
}

TEST_F(FaceTest, LoadBankIsOfferedFromHostVersion2300)
{
    for (const intptr_t version : {2200, 2300}) {
        // Set before the face is made. The two versions stand on either side of the limit: 2200 is
        // refused and 2300 accepted, for banks and programs alike.
        host.version = version;
        auto effect = makeFace();
        const intptr_t expected = version >= 2300 ? 1 : 0;
        EXPECT_EQ(dispatch(effect->getAeffect(), effBeginLoadBank), expected) << version;
        EXPECT_EQ(dispatch(effect->getAeffect(), effBeginLoadProgram), expected) << version;
    }
}

TEST_F(FaceTest, ParameterRequestsOutOfRangeGiveEmptyAnswers)
{
    auto effect = makeEffect();
    AEffect* record = effect->getAeffect();
    char text[64] = "junk";
    // The buffer starts with text in it, so the empty string proves that the call wrote an answer
    // and did not merely return.
    dispatch(record, effGetParamName, 5, 0, text);
    EXPECT_STREQ(text, "");
    std::strcpy(text, "junk");
    dispatch(record, effGetParamDisplay, -1, 0, text);
    EXPECT_STREQ(text, "");
    VstParameterProperties properties;
    // Filled with 0x55 so that the zero flags after the refused index 2 can only come from the
    // call, which clears the record even when it answers 0.
    std::memset(&properties, 0x55, sizeof(properties));
    EXPECT_EQ(dispatch(record, effGetParameterProperties, 2, 0, &properties), 0);
    EXPECT_EQ(properties.flags, 0);
    EXPECT_EQ(dispatch(record, effGetParameterProperties, 1, 0, &properties), 1);
    EXPECT_EQ(properties.flags, kVstParameterSupportsDisplayIndex | kVstParameterIsSwitch);
    EXPECT_STREQ(properties.label, "Active");
    EXPECT_STREQ(properties.shortLabel, "Act");
    EXPECT_EQ(properties.displayIndex, 1);
}

TEST_F(FaceTest, ProgramSelectionAppliesItsValuesInOrder)
{
    auto effect = makeEffect();
    dispatch(effect->getAeffect(), effOpen);
    effect->effect().programAt(3)->setValue(0, 0.8f);
    effect->effect().programAt(3)->setValue(1, 0.0f);
    // Drops what has reached the host so far, so the two entries counted below come from the
    // program selection alone, one for each parameter in index order.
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
    // Names are cut to 23 characters, the space after "is" being the last one kept. The rename
    // applies to program 3, the one selected above.
    EXPECT_STREQ(back, "A program name that is ");
    EXPECT_EQ(dispatch(effect->getAeffect(), effGetProgramNameIndexed, 3, 0, back), 1);
    EXPECT_EQ(dispatch(effect->getAeffect(), effGetProgramNameIndexed, 4, 0, back), 0);
}

}  // namespace
