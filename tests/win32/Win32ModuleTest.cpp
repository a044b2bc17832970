// The built Edgeform.dll, loaded with LoadLibraryA under the names it is installed
// under, and driven through its AEffect record only, as a Windows host does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CrossBuildReference.h"
#include "LoadedLibrary.h"
#include "support/ScriptedHost.h"

namespace {

using testing_host::dispatch;
using testing_host::LibraryCopies;
using testing_host::LoadedLibrary;
using testing_host::ScriptedHost;

// The build passes both paths in as macros. Tests load copies of this file under other names,
// never the file itself.
const std::filesystem::path kBuiltModule = EDGEFORM_MODULE_PATH;
// Of the stored results, the tests here read those in the "linux" subfolder.
const std::filesystem::path kResults = EDGEFORM_CROSS_BUILD_FIXTURES;

// Import tables spell DLL names in mixed case while systemLibraries() holds capitals, so names
// pass through here before the search. The unsigned char matters: toupper is undefined for
// negative values.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

/// The entry points a host of this bitness asks for, sorted: "main" is a second name of
/// VSTPluginMain, and MAIN is there for the 32-bit hosts of the first generation only.
const std::vector<std::string>& entryPoints()
{
    // Sorted by byte value, as std::sort leaves the export names: capitals come before small
    // letters, so "main" stands last.
    static const std::vector<std::string> names = sizeof(void*) == 8
                                                      ? std::vector<std::string>{"VSTPluginMain", "main"}
                                                      : std::vector<std::string>{"MAIN", "VSTPluginMain", "main"};
    return names;
}

// Holds the folder of DLL copies and the host that the modules call back. Modules are locals of
// the test bodies and so are unloaded before the fixture removes the folder; a loaded DLL could
// not be deleted.
class Win32ModuleTest : public ::testing::Test {
protected:
    // The relative name may contain folders, which lets a test choose both the file name and the
    // name of the folder around it.
    std::unique_ptr<LoadedLibrary> load(const std::string& relative)
    {
        return std::make_unique<LoadedLibrary>(copies.copy(kBuiltModule, relative));
    }

    /// Creates, opens and resumes an instance at the given rate.
    static AEffect* start(const LoadedLibrary& module, float rate = 48000.0f)
    {
        return testing_host::startEffect(module, rate, cross_build::kBlock);
    }
    // The code of an effect lives in its DLL, so this has to run while the LoadedLibrary still
    // exists.
    static void finish(AEffect* effect) { testing_host::finishEffect(effect); }
    static std::string text(AEffect* effect, int32_t opcode, int32_t index = 0)
    {
        return testing_host::requestText(effect, opcode, index);
    }
    static intptr_t canDo(AEffect* effect, const char* what) { return testing_host::requestCanDo(effect, what); }

    LibraryCopies copies;
    ScriptedHost host;
};

TEST_F(Win32ModuleTest, ExportsExactlyItsEntryPointsAndNeedsOnlySystemLibraries)
{
    auto module = load("Edgeform.dll");
    EXPECT_EQ(module->machine(), testing_host::kThisMachine);
    std::vector<std::string> exports = module->exportedNames();
    std::sort(exports.begin(), exports.end());
    EXPECT_EQ(exports, entryPoints());
    // Compares the addresses of the two exports, so a separate function that merely forwards would
    // not pass.
    EXPECT_EQ(module->symbol("main"), module->symbol("VSTPluginMain")) << "main is a second name of VSTPluginMain";
    for (const std::string& name : entryPoints()) {
        // Each entry point is really called, since an export of the right name could still have
        // the wrong signature or result.
        AEffect* effect = module->create(&ScriptedHost::callback, name.c_str());
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_EQ(effect->magic, kEffectMagic) << name;
        finish(effect);
    }
    const std::vector<std::string>& system = testing_host::systemLibraries();
    for (const std::string& library : module->importedLibraries()) {
        EXPECT_NE(std::find(system.begin(), system.end(), upper(library)), system.end()) << library;
    }
}

TEST_F(Win32ModuleTest, HostOlderThanVersionTwoGetsNoEffect)
{
    auto module = load("Edgeform.dll");
    // Only this field differs from the export test above, where the same calls with the same names
    // give an effect.
    host.version = 0;
    for (const std::string& name : entryPoints())
        EXPECT_EQ(module->create(&ScriptedHost::callback, name.c_str()), nullptr) << name;
}

TEST_F(Win32ModuleTest, AnswersIdentityRequests)
{
    auto module = load("Edgeform.dll");
    // The effect is created but neither opened nor resumed, so the answers below must be ready
    // straight after creation.
    AEffect* effect = module->create(&ScriptedHost::callback);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(text(effect, effGetEffectName), "Corvel Edgeform Native");
    EXPECT_EQ(text(effect, effGetVendorString), "Kelt Corvel");
    EXPECT_EQ(dispatch(effect, effGetVendorVersion), 1301);
    EXPECT_EQ(dispatch(effect, effGetVstVersion), 2400);
    EXPECT_EQ(effect->numPrograms, 16);
    EXPECT_EQ(effect->numParams, 9);
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->uniqueID, fourCharCode('K', 'E', 'd', 'g'));
    EXPECT_TRUE(effect->flags & effFlagsCanReplacing);
    EXPECT_TRUE(effect->flags & effFlagsProgramChunks);
    EXPECT_EQ(text(effect, effGetProgramName), "Default 1");
    char name[64];
    // Indexes count from 0 and the names from 1, so index 15, the last of the 16 programs, is
    // "Default 16".
    ASSERT_EQ(dispatch(effect, effGetProgramNameIndexed, 15, 0, name), 1);
    EXPECT_STREQ(name, "Default 16");
    finish(effect);
}

TEST_F(Win32ModuleTest, MonoComesFromTheFileOrFolderNameCaseSensitively)
{
    // One module name with what it must lead to. The second row has "Mono" in the file name, the
    // third only in the folder name, and the fourth has both in small letters and stays stereo.
    struct Case {
        const char* file;
        int32_t channels;
        const char* inputLabel;
        intptr_t canDo2in2out;
    };
    // Windows file names ignore case, so the lower-case names live in a folder of their own.
    for (const Case c : {Case{"a\\Edgeform.dll", 2, "Stereo In", 1}, Case{"b\\Edgeform Mono.dll", 1, "Mono In", -1},
                         Case{"Mono Plugins\\Edgeform.dll", 1, "Mono In", -1},
                         Case{"lower\\mono plugins\\edgeform mono.dll", 2, "Stereo In", 1}}) {
        auto module = load(c.file);
        AEffect* effect = start(*module);
        ASSERT_NE(effect, nullptr) << c.file;
        EXPECT_EQ(effect->numInputs, c.channels) << c.file;
        EXPECT_EQ(effect->numOutputs, c.channels) << c.file;
        // In this interface 1 means yes, -1 means no and 0 means that the plug-in does not know. A
        // mono module therefore denies two channels outright, while the request about events below
        // is merely unknown.
        EXPECT_EQ(canDo(effect, "2in2out"), c.canDo2in2out) << c.file;
        EXPECT_EQ(canDo(effect, "bypass"), 1) << c.file;
        EXPECT_EQ(canDo(effect, "sendVstEvents"), 0) << c.file;
        // Starts zeroed, so a label the module did not write would be empty and fail the
        // comparison.
        VstPinProperties pin{};
        EXPECT_EQ(dispatch(effect, effGetInputProperties, 0, 0, &pin), 1);
        EXPECT_STREQ(pin.label, c.inputLabel) << c.file;
        // The channel count is the first index past the last output, 2 for stereo and 1 for mono,
        // and has to be refused.
        EXPECT_EQ(dispatch(effect, effGetOutputProperties, c.channels, 0, &pin), 0) << c.file;
        finish(effect);
    }
}

TEST_F(Win32ModuleTest, ReportsLatencyByRateFamily)
{
    auto module = load("Edgeform.dll");
    struct Case {
        float rate;
        int32_t latency;
    };
    // The delay is counted in samples and doubles with each family, which keeps the time about the
    // same: 20 samples at 44100 Hz are 0.45 ms, 40 at 96000 Hz and 80 at 192000 Hz are 0.42 ms.
    for (const Case c : {Case{44100, 20}, Case{96000, 40}, Case{192000, 80}}) {
        AEffect* effect = start(*module, c.rate);
        ASSERT_NE(effect, nullptr);
        // Read after start has set the rate, because the value depends on it.
        EXPECT_EQ(effect->initialDelay, c.latency) << c.rate;
        finish(effect);
    }
}

TEST_F(Win32ModuleTest, BypassCopiesEachBlockLengthInBothModes)
{
    // Here inputs is the number the host reports as connected, not the number of channels the
    // module has. The second layout joins a stereo module with a single connected input.
    struct Layout {
        int32_t inputs;
        const char* file;
    };
    for (const Layout layout :
         {Layout{2, "Edgeform.dll"}, Layout{1, "Edgeform.dll"}, Layout{1, "m\\Edgeform Mono.dll"}}) {
        auto module = load(layout.file);
        // Set before the instances are started below, so that every one of them meets this host
        // from its creation.
        host.connectedInputs = layout.inputs;
        for (const bool replacing : {true, false}) {
            // Zero frames must write nothing; the other lengths lie below, at and just above four,
            // so that leftover frames at the end of a block are covered.
            for (const int32_t frames : {0, 1, 3, 4, 5, 7}) {
                // A fresh instance for each combination keeps state from an earlier block out of
                // the result.
                AEffect* effect = start(*module);
                ASSERT_EQ(dispatch(effect, effSetBypass, 0, 1), 1);
                // The buffers hold 8 samples and the longest block is 7, so at least one sample
                // behind the block is checked for stray writes.
                std::vector<std::vector<float>> in(2, std::vector<float>(8));
                // The two outputs start with different markers. They show which samples were left
                // alone, and they are the values the accumulating mode adds to.
                std::vector<std::vector<float>> out = {std::vector<float>(8, 5.0f), std::vector<float>(8, 7.0f)};
                for (size_t i = 0; i < 8; ++i) {
                    in[0][i] = 0.01f * static_cast<float>(i + 1);
                    // The second channel differs in sign and size, so swapped channels cannot
                    // pass.
                    in[1][i] = -0.02f * static_cast<float>(i + 1);
                }
                // Two pointers are passed even to the mono module, which must leave the second
                // output untouched.
                float* inputs[2] = {in[0].data(), in[1].data()};
                float* outputs[2] = {out[0].data(), out[1].data()};
                (replacing ? effect->processReplacing : effect->process)(effect, inputs, outputs, frames);
                for (int32_t c = 0; c < 2; ++c) {
                    // With one input connected, both outputs of a stereo module are expected to
                    // carry the first input.
                    const std::vector<float>& source = layout.inputs == 1 ? in[0] : in[static_cast<size_t>(c)];
                    const float marker = c == 0 ? 5.0f : 7.0f;
                    for (int32_t i = 0; i < 8; ++i) {
                        const bool written = i < frames && c < effect->numOutputs;
                        // For 3 frames on channel 0, sample 1 becomes 0.02 when replacing and 5.02
                        // when accumulating, while sample 3 stays 5. The comparison is exact
                        // because bypass does at most one addition, the same one as here.
                        const float expected = !written ? marker : replacing ? source[i] : marker + source[i];
                        EXPECT_EQ(out[c][i], expected) << layout.file << " inputs " << layout.inputs
                                                       << (replacing ? " replacing" : " accumulating") << " frames "
                                                       << frames << " ch " << c << " i " << i;
                    }
                }
                finish(effect);
            }
        }
    }
}

// The DLL, built with its own runtime and the host's calling convention, turns the Linux
// build's saved bank into the Linux build's audio and hands the bank back unchanged.
TEST_F(Win32ModuleTest, LinuxBankThroughTheDllGivesTheLinuxAudio)
{
    auto module = load("Edgeform.dll");
    AEffect* effect = module->create(&ScriptedHost::callback);
    ASSERT_NE(effect, nullptr);
    dispatch(effect, effOpen);
    // The rate travels in the float argument of the dispatcher, the block size in the
    // pointer-sized value. Both are set before the effect is resumed.
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effect, effSetBlockSize, 0, cross_build::kBlock);
    cross_build::Bytes bank = cross_build::readBytes(kResults / "linux" / cross_build::kBankFile);
    // Ends the test when the stored bank could not be read, before an empty chunk is handed over.
    ASSERT_FALSE(bank.empty());
    ASSERT_EQ(dispatch(effect, effSetChunk, 0, static_cast<intptr_t>(bank.size()), bank.data()), 1);
    // Selected before the bank is read back, so the comparison below also shows that choosing a
    // program changes none of its bytes.
    dispatch(effect, effSetProgram, 0, cross_build::kCurrentProgram);
    void* data = nullptr;
    const intptr_t size = dispatch(effect, effGetChunk, 0, 0, &data);
    ASSERT_EQ(size, static_cast<intptr_t>(bank.size()));
    // The pointer leads to memory handed out by the module, so the bytes are copied at once, while
    // the effect is still alive.
    EXPECT_EQ(cross_build::Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size), bank);

    // Resumed only after bank and program are in place, so processing starts from the loaded
    // state.
    dispatch(effect, effMainsChanged, 0, 1);
    std::vector<float> left = cross_build::referenceInput(0);
    std::vector<float> right = cross_build::referenceInput(1);
    // A frame the module failed to write keeps this 9 and goes into the comparison with it.
    std::vector<float> outLeft(left.size(), 9.0f);
    std::vector<float> outRight(right.size(), 9.0f);
    // Each call passes a full block, so kFrames has to be a whole multiple of kBlock; otherwise
    // the last call would run past the buffers.
    for (int32_t start = 0; start < cross_build::kFrames; start += cross_build::kBlock) {
        float* inputs[2] = {left.data() + start, right.data() + start};
        float* outputs[2] = {outLeft.data() + start, outRight.data() + start};
        effect->processReplacing(effect, inputs, outputs, cross_build::kBlock);
    }
    finish(effect);

    const std::vector<float> reference =
        cross_build::samplesFromBytes(cross_build::readBytes(kResults / "linux" / cross_build::kBlockFile));
    // The stored block interleaves the channels, left at 2 * i and right at 2 * i + 1, so it needs
    // twice the frames. The check comes before the indexing below.
    ASSERT_EQ(reference.size(), 2 * outLeft.size());
    double worst = 0.0;
    size_t worstFrame = 0;
    for (size_t i = 0; i < outLeft.size(); ++i) {
        for (const double difference :
             {std::fabs(outLeft[i] - reference[2 * i]), std::fabs(outRight[i] - reference[2 * i + 1])}) {
            if (!(difference <= worst)) {
                worst = difference;
                worstFrame = i;
            }
        }
    }
    // The bank has to match byte for byte, but the audio gets a small tolerance, since two
    // compilers may round floating-point steps differently.
    EXPECT_LE(worst, 1e-6) << "at frame " << worstFrame;
}

/// True when [address, address + size) is committed memory this process may read.
bool readable(uintptr_t address, size_t size)
{
    MEMORY_BASIC_INFORMATION region{};
    // Asks Windows about the address without touching it, so a wild pointer gives false here and
    // not a crash.
    if (VirtualQuery(reinterpret_cast<const void*>(address), &region, sizeof region) != sizeof region)
        return false;
    const DWORD readableProtection = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                                     PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    // The region is a run of pages with equal state and protection, and its end is counted from
    // its base, not from the address. With a base of 0x10000 and a size of 0x1000, 8 bytes at
    // 0x10FF0 fit and 0x20 bytes do not. A range that crosses into the next region answers false
    // even if both can be read.
    const uintptr_t end = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
    return region.State == MEM_COMMIT && (region.Protect & readableProtection) != 0 && address + size <= end;
}

// The pointer-sized fields of the interface (intptr_t values and results, pointers the
// module writes through the host's pointers) are whole on every bitness: the host's slots
// start with a pattern in every byte, so a pointer written in part keeps some of it and
// points nowhere, and values beyond 32 bits are refused, never cut to their low half.
TEST_F(Win32ModuleTest, PointerSizedResultsAndValuesAreWhole)
{
    auto module = load("Edgeform.dll");
    AEffect* effect = start(*module);
    ASSERT_NE(effect, nullptr);
    // The cast keeps as many pattern bytes as a pointer has. If a 64-bit module wrote only the low
    // four bytes, the upper half would remain 0xA5A5A5A5.
    const auto pattern = static_cast<uintptr_t>(0xA5A5A5A5A5A5A5A5ull);

    uintptr_t rectSlot = pattern;
    ASSERT_EQ(dispatch(effect, effEditGetRect, 0, 0, &rectSlot), 1);
    // Checked before the pointer is followed, so a damaged one ends the test with its value
    // printed.
    ASSERT_TRUE(readable(rectSlot, sizeof(ERect))) << std::hex << rectSlot;
    const auto* rect = reinterpret_cast<const ERect*>(rectSlot);
    EXPECT_EQ(rect->right - rect->left, 410);
    EXPECT_EQ(rect->bottom - rect->top, 337);

    const cross_build::Bytes bank = cross_build::readBytes(kResults / "linux" / cross_build::kBankFile);
    ASSERT_FALSE(bank.empty());
    // The effect is given a copy through a writable pointer, and the original stays untouched for
    // the comparison.
    cross_build::Bytes given = bank;
    ASSERT_EQ(dispatch(effect, effSetChunk, 0, static_cast<intptr_t>(given.size()), given.data()), 1);
    uintptr_t chunkSlot = pattern;
    const intptr_t size = dispatch(effect, effGetChunk, 0, 0, &chunkSlot);
    ASSERT_EQ(size, static_cast<intptr_t>(bank.size()));
    ASSERT_TRUE(readable(chunkSlot, bank.size())) << std::hex << chunkSlot;
    const auto* chunk = reinterpret_cast<const uint8_t*>(chunkSlot);
    EXPECT_EQ(cross_build::Bytes(chunk, chunk + size), bank);

    // Only a 64-bit build can hold such values; in a 32-bit one intptr_t has no upper half to
    // lose.
    if (sizeof(intptr_t) == 8) {
        // The low halves alone would name a valid chunk size and program.
        const auto beyond32Bits = [](uint32_t low) { return static_cast<intptr_t>(uint64_t{1} << 32 | low); };
        const intptr_t program = dispatch(effect, effGetProgram);
        // Must differ from the current program, or a value cut to its low half would go unnoticed.
        // With program 0 current, 2 is chosen and sent as 0x100000002.
        const int32_t other = program == 2 ? 5 : 2;
        dispatch(effect, effSetProgram, 0, beyond32Bits(static_cast<uint32_t>(other)));
        EXPECT_EQ(dispatch(effect, effGetProgram), program);
        cross_build::Bytes again = bank;
        // The buffer really holds as many bytes as the low half says, so a module that cut the
        // size would accept the chunk and answer 1, as it did above.
        EXPECT_EQ(dispatch(effect, effSetChunk, 0, beyond32Bits(static_cast<uint32_t>(again.size())), again.data()), 0);
    }
    finish(effect);
}

} // namespace

// The editor's options live in the current user's registry (here the test's own wine
// prefix). A host that only creates and closes the effect, as a scan does, writes
// nothing there: no key when there was none, and a key another version wrote is left
// byte for byte as it was (its text kept with the terminating zero it was stored with).
TEST_F(Win32ModuleTest, HasTheEditorAndAScanLeavesTheRegistryAlone)
{
    const char* const key = "SOFTWARE\\Kelt Plugins\\Edgeform (Native)";
    // Clears what an earlier run may have left, so the first half starts without the key. The
    // result is ignored, as a missing key is just as good.
    RegDeleteKeyA(HKEY_CURRENT_USER, key);
    auto module = load("Edgeform.dll");

    AEffect* effect = start(*module, 44100.0f);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->flags & effFlagsHasEditor);
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effect, effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 410);
    EXPECT_EQ(rect->bottom - rect->top, 337);
    finish(effect);
    HKEY opened = nullptr;
    // Looked up after finish, so writing on close would be caught as well. When the open fails as
    // expected, there is no handle to close.
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, &opened), ERROR_SUCCESS)
        << "creating and closing the effect wrote its settings";

    HKEY created = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, key, &created), ERROR_SUCCESS);
    const DWORD holdTwoSeconds = 1;
    const char folder[] = "C:\\Presets";
    RegSetValueExA(created, "OverMode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&holdTwoSeconds),
                   sizeof holdTwoSeconds);
    // The size counts the terminating zero: "C:\Presets" has 10 characters, so 11 bytes are
    // stored.
    RegSetValueExA(created, "PresetPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), sizeof folder);
    RegCloseKey(created);
    // A second instance from the DLL that is already loaded, this time meeting settings that
    // exist.
    effect = start(*module, 44100.0f);
    ASSERT_NE(effect, nullptr);
    finish(effect);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, &opened), ERROR_SUCCESS);
    char stored[64] = {};
    // Goes in as the room in the buffer, 64 bytes, and comes back as the stored length. Text
    // written again without its zero would give 10, not 11.
    DWORD size = sizeof stored;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(opened, "PresetPath", nullptr, &type, reinterpret_cast<BYTE*>(stored), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof folder) << "the value was written again";
    // This test never stored that value, so finding it would mean that the scan had added a
    // setting of its own. No buffers are passed because only its existence matters.
    EXPECT_EQ(RegQueryValueExA(opened, "No Latency Mode", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    RegCloseKey(opened);
    RegDeleteKeyA(HKEY_CURRENT_USER, key);
}
