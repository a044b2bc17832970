// The built module, loaded with dlopen and driven through its AEffect record with a
// scripted host, as a real host would.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LoadedModule.h"
#include "support/ScriptedHost.h"

namespace {

using testing_host::dispatch;
using testing_host::LoadedModule;
using testing_host::ModuleCopies;
using testing_host::ScriptedHost;

const std::filesystem::path kBuiltModule = EDGEFORM_MODULE_PATH;

// Runs each test against module copies whose path it picks, because the module's behaviour depends
// on its file and folder name. Tests keep their modules in locals, so these are closed before the
// fixture removes the copies. Host settings are changed before an instance is created, so they are
// in place whenever the effect asks.
class ModuleTest : public ::testing::Test {
protected:
    std::unique_ptr<LoadedModule> load(const std::string& relative)
    {
        // Loading the same relative name again reuses the copy already there, so a test that needs
        // a stereo and a mono module must use two paths.
        return std::make_unique<LoadedModule>(copies.copy(kBuiltModule, relative));
    }

    /// Creates, opens and resumes an instance at the given rate.
    static AEffect* start(const LoadedModule& module, float rate = 48000.0f)
    {
        return testing_host::startEffect(module, rate, 512);
    }
    static void finish(AEffect* effect) { testing_host::finishEffect(effect); }
    static std::string text(AEffect* effect, int32_t opcode, int32_t index = 0)
    {
        return testing_host::requestText(effect, opcode, index);
    }
    static intptr_t canDo(AEffect* effect, const char* what) { return testing_host::requestCanDo(effect, what); }

    ModuleCopies copies;
    ScriptedHost host;
};

TEST_F(ModuleTest, ExportsOnlyTheThreeEntryPoints)
{
    auto module = load("Edgeform.so");
    for (const char* name : {"VSTPluginMain", "main", "MAIN"}) {
        // Every name must yield an effect of its own, which is finished before the next name is
        // tried.
        AEffect* effect = module->create(&ScriptedHost::callback, name);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_EQ(effect->magic, kEffectMagic) << name;
        finish(effect);
    }
    // The C++ runtime stays private. A sanitizer build's module depends on the shared
    // runtime, which the lookup may then find: it must not come from the module file.
    if (void* runtime = reinterpret_cast<void*>(module->entry("_ZNSt9exceptionD2Ev"))) {
        // A lookup through a module handle also searches the libraries it depends on, so finding
        // the symbol proves nothing yet. dladdr tells which file the address belongs to.
        Dl_info info{};
        ASSERT_NE(dladdr(runtime, &info), 0);
        EXPECT_NE(std::filesystem::path(info.dli_fname).filename(), "Edgeform.so") << "the C++ runtime stays private";
    }
    EXPECT_EQ(module->entry("CEdgeformEffect"), nullptr);
}

TEST_F(ModuleTest, HostOlderThanVersionTwoGetsNoEffect)
{
    auto module = load("Edgeform.so");
    // Set before the entry points are called, since the refusal happens during creation. A null
    // result leaves nothing to finish.
    host.version = 0;
    for (const char* name : {"VSTPluginMain", "main", "MAIN"})
        EXPECT_EQ(module->create(&ScriptedHost::callback, name), nullptr) << name;
}

TEST_F(ModuleTest, AnswersIdentityRequests)
{
    auto module = load("Edgeform.so");
    // The instance is neither opened nor resumed before the requests, so the answers below must
    // already hold after creation.
    AEffect* effect = module->create(&ScriptedHost::callback);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(text(effect, effGetEffectName), "Corvel Edgeform Native");
    EXPECT_EQ(text(effect, effGetProductString), "Corvel Edgeform Native");
    EXPECT_EQ(text(effect, effGetVendorString), "Kelt Corvel");
    EXPECT_EQ(dispatch(effect, effGetVendorVersion), 1301);
    EXPECT_EQ(dispatch(effect, effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ(dispatch(effect, effGetVstVersion), 2400);
    EXPECT_EQ(dispatch(effect, effGetTailSize), 0);
    EXPECT_EQ(effect->numPrograms, 16);
    EXPECT_EQ(effect->numParams, 9);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->uniqueID, fourCharCode('K', 'E', 'd', 'g'));
    EXPECT_TRUE(effect->flags & effFlagsCanReplacing);
    EXPECT_TRUE(effect->flags & effFlagsProgramChunks);
    EXPECT_EQ(text(effect, effGetProgramName), "Default 1");
    char name[64];
    for (int32_t i = 0; i < 16; ++i) {
        ASSERT_EQ(dispatch(effect, effGetProgramNameIndexed, i, 0, name), 1);
        EXPECT_EQ(std::string(name), "Default " + std::to_string(i + 1));
    }
    // Indices start at 0 while the default names count from 1, so 15 is the last valid index,
    // named "Default 16", and 16 is one past the end.
    EXPECT_EQ(dispatch(effect, effGetProgramNameIndexed, 16, 0, name), 0);
    EXPECT_EQ(dispatch(effect, effSetSpeakerArrangement), 0);
    // Filled with a non-null address beforehand, so the nulls checked below can only come from the
    // call. The first slot's address travels in the value argument, the second's in the pointer
    // argument.
    void* arrangements[2] = {this, this};
    EXPECT_EQ(dispatch(effect, effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&arrangements[0]),
                       &arrangements[1]),
              0);
    EXPECT_EQ(arrangements[0], nullptr);
    EXPECT_EQ(arrangements[1], nullptr);
    finish(effect);
}

TEST_F(ModuleTest, CanDoFollowsTheModuleName)
{
    struct Case {
        const char* file;
        const char* product;
        const char* what;
        // Follows the canDo convention: 1 is yes, -1 is no and 0 is not known.
        intptr_t answer;
    };
    // The product name "TCAU" turns only the mono module's 2in2out answer from -1 to 1; 1in2out
    // stays refused there. An unknown capability gives 0 rather than -1.
    const Case cases[] = {
        {"stereo/Edgeform.so", "Host", "1in1out", 1},   {"stereo/Edgeform.so", "Host", "2in2out", 1},
        {"stereo/Edgeform.so", "Host", "1in2out", 1},   {"stereo/Edgeform.so", "Host", "bypass", 1},
        {"stereo/Edgeform.so", "Host", "sendVstEvents", 0},
        {"mono/Edgeform Mono.so", "Host", "1in1out", 1}, {"mono/Edgeform Mono.so", "Host", "2in2out", -1},
        {"mono/Edgeform Mono.so", "TCAU", "2in2out", 1}, {"mono/Edgeform Mono.so", "Host", "1in2out", -1},
        {"mono/Edgeform Mono.so", "TCAU", "1in2out", -1}, {"mono/Edgeform Mono.so", "Host", "bypass", 1},
    };
    for (const Case& c : cases) {
        auto module = load(c.file);
        host.product = c.product;
        AEffect* effect = module->create(&ScriptedHost::callback);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(canDo(effect, c.what), c.answer) << c.file << " / " << c.product << " / " << c.what;
        finish(effect);
    }
}

TEST_F(ModuleTest, MonoComesFromTheFileOrFolderNameCaseSensitively)
{
    struct Case {
        const char* file;
        int32_t channels;
        const char* inputLabel;
    };
    // One capitalised "Mono" in either the file or the folder name is enough for one channel,
    // while lower case in both still gives two.
    for (const Case c : {Case{"a/Edgeform.so", 2, "Stereo In"}, Case{"b/Edgeform Mono.so", 1, "Mono In"},
                         Case{"Mono Plugins/Edgeform.so", 1, "Mono In"},
                         Case{"mono plugins/edgeform mono.so", 2, "Stereo In"}}) {
        auto module = load(c.file);
        AEffect* effect = start(*module);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->numInputs, c.channels) << c.file;
        EXPECT_EQ(effect->numOutputs, c.channels) << c.file;
        VstPinProperties pin{};
        EXPECT_EQ(dispatch(effect, effGetInputProperties, 0, 0, &pin), 1);
        EXPECT_STREQ(pin.label, c.inputLabel) << c.file;
        // The channel count is itself one past the last valid pin index, so this request must be
        // refused.
        EXPECT_EQ(dispatch(effect, effGetOutputProperties, c.channels, 0, &pin), 0) << c.file;
        finish(effect);
    }
}

TEST_F(ModuleTest, ReportsLatencyByRateFamily)
{
    auto module = load("Edgeform.so");
    struct Case {
        float rate;
        int32_t latency;
    };
    // The latency doubles with the rate family, which keeps the delay time equal: 20 samples at
    // 48000 and 80 at 192000 are both about 0.42 ms. A rate of 250000 lies outside these families
    // and reports 20.
    for (const Case c : {Case{44100, 20}, Case{48000, 20}, Case{88200, 40}, Case{96000, 40}, Case{176400, 80},
                         Case{192000, 80}, Case{250000, 20}}) {
        AEffect* effect = start(*module, c.rate);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->initialDelay, c.latency) << c.rate;
        finish(effect);
    }
}

TEST_F(ModuleTest, RateChangeWhileRunningUpdatesTheLatency)
{
    auto module = load("Edgeform.so");
    AEffect* effect = start(*module, 48000.0f);
    // Sent without suspending first, so the new latency has to show in the record straight away.
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, 192000.0f);
    EXPECT_EQ(effect->initialDelay, 80);
    // Both bad rates follow 192000, whose 80 samples differ from the 20 reported at 48000. A fall
    // back to the starting rate would therefore be noticed.
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, std::nanf(""));
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, -1.0f);
    EXPECT_EQ(effect->initialDelay, 80) << "a rate that is not a positive number is refused";
    finish(effect);
}

TEST_F(ModuleTest, LoadBankIsOfferedToHostsFrom2300)
{
    auto module = load("Edgeform.so");
    // The two versions sit on either side of the limit, and each gets a new instance created after
    // the host's version is set.
    for (const intptr_t version : {2200, 2300}) {
        host.version = version;
        AEffect* effect = module->create(&ScriptedHost::callback);
        EXPECT_EQ(dispatch(effect, effBeginLoadBank), version >= 2300 ? 1 : 0) << version;
        finish(effect);
    }
}

/// Stereo buffers with a recognisable pattern; outputs pre-filled with a marker.
struct Buffers {
    // Each channel holds one sample more than the block, so a write past the end lands on a marker
    // and gets noticed. It also keeps the buffers non-empty when frames is 0.
    explicit Buffers(int32_t frames) : in(2, std::vector<float>(frames + 1)), out(2, std::vector<float>(frames + 1))
    {
        for (int32_t i = 0; i <= frames; ++i) {
            // No sample is zero, and the channels differ in sign and size, so a swapped or missing
            // channel cannot pass for the right one.
            in[0][i] = 0.01f * static_cast<float>(i + 1);
            in[1][i] = -0.02f * static_cast<float>(i + 1);
            out[0][i] = 5.0f;
            out[1][i] = 7.0f;
        }
        inputs[0] = in[0].data();
        inputs[1] = in[1].data();
        outputs[0] = out[0].data();
        outputs[1] = out[1].data();
    }
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    // These point into the vectors above, so a copied object would still refer to the original's
    // samples. Use the object where it was made.
    float* inputs[2];
    float* outputs[2];
};

TEST_F(ModuleTest, BypassCopiesEachBlockLengthInBothModes)
{
    struct Layout {
        int32_t inputs;
        const char* file;
    };
    for (const Layout layout : {Layout{2, "Edgeform.so"}, Layout{1, "Edgeform.so"}, Layout{1, "m/Edgeform Mono.so"}}) {
        auto layoutModule = load(layout.file);
        // A stereo module is also run with only one input connected, which changes where its
        // second output comes from.
        host.connectedInputs = layout.inputs;
        for (const bool replacing : {true, false}) {
            // Zero must write nothing. The other lengths leave each remainder from 0 to 3 when
            // divided by four, so a loop working in groups of four is tested along with its
            // leftovers.
            for (const int32_t frames : {0, 1, 2, 3, 4, 5, 7}) {
                AEffect* effect = start(*layoutModule);
                ASSERT_EQ(dispatch(effect, effSetBypass, 0, 1), 1);
                const int32_t outputs = effect->numOutputs;
                Buffers b(frames);
                (replacing ? effect->processReplacing : effect->process)(effect, b.inputs, b.outputs, frames);
                for (int32_t c = 0; c < 2; ++c) {
                    // With one connected input, both outputs are expected to carry the left input.
                    const std::vector<float>& source = layout.inputs == 1 ? b.in[0] : b.in[c];
                    const float marker = c == 0 ? 5.0f : 7.0f;
                    for (int32_t i = 0; i <= frames; ++i) {
                        const bool written = i < frames && c < outputs;
                        // For the first left sample, input 0.01 and marker 5, replacing gives 0.01
                        // and accumulating 5.01. The extra sample at index frames, and the second
                        // channel of a mono module, keep their markers.
                        const float expected = !written ? marker : replacing ? source[i] : marker + source[i];
                        EXPECT_EQ(b.out[c][i], expected) << layout.file << " inputs " << layout.inputs
                                                         << (replacing ? " replacing" : " accumulating")
                                                         << " frames " << frames << " ch " << c << " i " << i;
                    }
                }
                finish(effect);
            }
        }
    }
}

TEST_F(ModuleTest, SuspendedInstanceLeavesOutputsUntouched)
{
    auto module = load("Edgeform.so");
    AEffect* effect = module->create(&ScriptedHost::callback);
    Buffers before(16);
    // The three calls cover three inactive states: before opening, opened but not yet resumed, and
    // suspended again after a resume. The markers are checked once at the end, so a write in any
    // of them shows.
    effect->processReplacing(effect, before.inputs, before.outputs, 16);
    dispatch(effect, effOpen);
    effect->process(effect, before.inputs, before.outputs, 16);
    dispatch(effect, effMainsChanged, 0, 1);
    dispatch(effect, effMainsChanged, 0, 0);
    effect->processReplacing(effect, before.inputs, before.outputs, 16);
    for (int32_t i = 0; i <= 16; ++i) {
        EXPECT_EQ(before.out[0][i], 5.0f);
        EXPECT_EQ(before.out[1][i], 7.0f);
    }
    finish(effect);
}

TEST_F(ModuleTest, CubaseInPlaceFirstChannelSwitchesToMonoFromVendorVersion8200)
{
    auto module = load("Edgeform.so");
    host.product = "Cubase VST";
    for (const intptr_t vendorVersion : {8199, 8200}) {
        host.vendorVersion = vendorVersion;
        AEffect* effect = start(*module);
        Buffers b(32);
        // The first output is the first input's own buffer while the second is separate, which is
        // the layout that triggers the switch.
        float* outputs[2] = {b.inputs[0], b.outputs[1]};
        effect->processReplacing(effect, b.inputs, outputs, 32);
        const bool switched = vendorVersion >= 8200;
        // After the switch the instance answers 1in2out with -1, as a module with a mono name
        // does.
        EXPECT_EQ(canDo(effect, "1in2out"), switched ? -1 : 1) << vendorVersion;
        // The second output still holding its marker of 7 shows that it was not written.
        EXPECT_EQ(b.out[1][0] == 7.0f, switched) << "only the first channel is processed after the switch";
        VstPinProperties pin{};
        dispatch(effect, effGetOutputProperties, 0, 0, &pin);
        EXPECT_STREQ(pin.label, switched ? "Mono Out" : "Stereo Out");
        finish(effect);
    }
    // The vendor version is well above the limit, so the product name alone must prevent the
    // switch.
    host.product = "Cubase VST5";
    host.vendorVersion = 9000;
    AEffect* effect = start(*module);
    Buffers b(8);
    float* outputs[2] = {b.inputs[0], b.outputs[1]};
    effect->processReplacing(effect, b.inputs, outputs, 8);
    EXPECT_EQ(canDo(effect, "1in2out"), 1) << "only the exact product name triggers the rule";
    finish(effect);
}

TEST_F(ModuleTest, InstancesAreIndependent)
{
    auto module = load("Edgeform.so");
    AEffect* first = start(*module);
    AEffect* second = start(*module);
    ASSERT_NE(first, second);
    // Parameter, program, program name and bypass are all changed on the first instance only; each
    // check below would fail if the two shared that state.
    first->setParameter(first, 1, 0.9f);
    dispatch(first, effSetProgram, 0, 5);
    char name[] = "Changed";
    dispatch(first, effSetProgramName, 0, 0, name);
    dispatch(first, effSetBypass, 0, 1);
    EXPECT_FLOAT_EQ(second->getParameter(second, 1), 0.5f);
    EXPECT_EQ(dispatch(second, effGetProgram), 0);
    EXPECT_EQ(text(second, effGetProgramName), "Default 1");

    Buffers b(64);
    second->processReplacing(second, b.inputs, b.outputs, 64);
    // Bypass would copy the input exactly, whereas processing delays it by the latency, so the
    // first samples must differ.
    EXPECT_NE(b.out[0][0], b.in[0][0]) << "the second instance is not bypassed";
    finish(first);
    finish(second);
}

TEST_F(ModuleTest, ProcessedOutputIsFiniteAndDelayedByTheLatency)
{
    auto module = load("Edgeform.so");
    AEffect* effect = start(*module);
    std::vector<float> left(256, 0.0f);
    std::vector<float> right(256, 0.0f);
    // A single impulse at sample 0, so the position of the largest output sample is the delay
    // itself.
    left[0] = 0.5f;
    right[0] = 0.5f;
    // The filler of 9 is far above the 0.5 impulse, so a sample left unwritten would be taken for
    // the peak and fail the check.
    std::vector<float> outLeft(256, 9.0f);
    std::vector<float> outRight(256, 9.0f);
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    effect->processReplacing(effect, inputs, outputs, 256);
    int32_t peakAt = 0;
    for (int32_t i = 0; i < 256; ++i) {
        ASSERT_TRUE(std::isfinite(outLeft[i]));
        if (std::fabs(outLeft[i]) > std::fabs(outLeft[peakAt]))
            peakAt = i;
    }
    // The latency reported to the host must match the measured one, which is sample 20 at the
    // default 48000.
    EXPECT_EQ(peakAt, effect->initialDelay);
    finish(effect);
}

}  // namespace
