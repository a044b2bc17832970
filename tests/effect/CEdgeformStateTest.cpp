// Saved state of the effect: program and bank chunks byte by byte, loading rules,
// A/B compare and preset files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CommonPluginCode/SilentEffectHost.h"
#include "effect/CEdgeformEffect.h"
#include "effect/EdgeformConfig.h"
#include "effect/EdgeformParameters.h"
#include "platform/stub/StubMessageBox.h"
#include "platform/stub/StubModulePath.h"
#include "support/ScratchFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Writes the most significant byte first by shifting, so the result does not depend on the byte
// order of the machine: 0x0101 becomes 00 00 01 01. The caller must have sized the buffer to at
// least offset + 4.
void putBig(Bytes& bytes, size_t offset, uint32_t word)
{
    bytes[offset] = static_cast<uint8_t>(word >> 24);
    bytes[offset + 1] = static_cast<uint8_t>(word >> 16);
    bytes[offset + 2] = static_cast<uint8_t>(word >> 8);
    bytes[offset + 3] = static_cast<uint8_t>(word);
}

// Copies the bit pattern instead of converting the number, so 1.0f is stored as 3F 80 00 00 and a
// NaN can be written too.
void putBigFloat(Bytes& bytes, size_t offset, float value)
{
    uint32_t word;
    std::memcpy(&word, &value, 4);
    putBig(bytes, offset, word);
}

// The terminator is not copied, so the text ends only because the buffer was filled with zeros
// beforehand. A name field is 24 bytes, which leaves room for 23 characters.
void putText(Bytes& bytes, size_t offset, const char* text)
{
    std::memcpy(bytes.data() + offset, text, std::strlen(text));
}

/// A program chunk as another machine would write it.
Bytes programChunk(const char* name, const std::vector<float>& values, bool ditherOff = true,
                   uint32_t identifier = edgeform::kProgramChunkId, uint32_t version = 1)
{
    // The header takes 288 bytes and each value 4, so nine values give 324 bytes. The name at 264
    // has the last 24 bytes of the header.
    Bytes bytes(288 + 4 * values.size(), 0);
    putBig(bytes, 0, identifier);
    putBig(bytes, 4, version);
    putBig(bytes, 8, 0xFDECDBCA);
    // Byte 14 is 1 when dither is off and 0 when it is on; byte 15 is 1 in both cases.
    putBig(bytes, 12, ditherOff ? 0x0101u : 0x0001u);
    putText(bytes, 264, name);
    for (size_t i = 0; i < values.size(); ++i)
        putBigFloat(bytes, 288 + 4 * i, values[i]);
    return bytes;
}

// A file that cannot be opened gives an empty vector, not an error.
Bytes readFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Failure to open or write goes unreported, and the read-only folder test relies on that. The
// stream closes when the function returns, so the bytes can be read back at once.
void writeFileBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The nine values are all different, so a mixed-up order shows. Each is a sum of powers of two and
// therefore exact in a float, which allows comparison with == after a round trip.
const std::vector<float> kSetting = {1.0f, 0.75f, 0.625f, 0.25f, 0.875f, 0.125f, 0.5f, 0.375f, 0.0625f};

// Gives each test its own opened effect and scratch folder, and clears the platform stubs on both
// sides so that queued answers and recorded messages do not leak between tests.
class StateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::stubReset();
        scratch = std::make_unique<testing_host::ScratchFolder>("edgeform-state-");
        folder = scratch->path;
        effect = std::make_unique<CEdgeformEffect>(host);
        effect->open();
    }
    void TearDown() override
    {
        // The effect goes first, while the folder and the stubs it may use are still there.
        effect.reset();
        scratch.reset();
        platform::stubReset();
    }

    // Copies the data at once, so a snapshot stays valid for comparison whatever the effect later
    // does with its own buffer.
    Bytes chunk(bool preset) const
    {
        void* data = nullptr;
        const int32_t size = effect->getChunk(&data, preset);
        const auto* bytes = static_cast<const uint8_t*>(data);
        return Bytes(bytes, bytes + size);
    }

    // Takes the bytes by value because setChunk wants a writable pointer; the caller's vector
    // cannot change. The result is 1 for a loaded chunk and 0 for a refused one.
    int32_t load(Bytes bytes, bool preset) const
    {
        return effect->setChunk(bytes.data(), static_cast<int32_t>(bytes.size()), preset);
    }

    // Reads the current program only; the other fifteen show up in a bank chunk.
    std::vector<float> values() const
    {
        std::vector<float> result;
        for (int32_t i = 0; i < edgeform::kEdgeformParameterCount; ++i)
            result.push_back(effect->getParameter(i));
        return result;
    }

    std::string programName() const
    {
        return effect->programName();
    }

    // Declared before the effect, so it is destroyed after it.
    corvel::SilentEffectHost host;
    std::unique_ptr<CEdgeformEffect> effect;
    std::unique_ptr<testing_host::ScratchFolder> scratch;
    fs::path folder;
};

TEST_F(StateTest, FreshProgramChunkIsTheFixedByteLayout)
{
    // The defaults come from the descriptor table, so changing one does not break this test.
    // Adding or removing a parameter does, through the size of 324 = 288 + 9 * 4.
    std::vector<float> defaults;
    for (const auto& descriptor : edgeform::kEdgeformParameters)
        defaults.push_back(descriptor.defaultValue);
    EXPECT_EQ(chunk(true), programChunk("Default 1", defaults));
    EXPECT_EQ(chunk(true).size(), 324u);
}

TEST_F(StateTest, FreshBankChunkHoldsTheProductNameAndSixteenPrograms)
{
    const Bytes bank = chunk(false);
    // 1248 is 288 + 16 * 60, where each record holds a 24-byte name and nine 4-byte values.
    ASSERT_EQ(bank.size(), 1248u);
    Bytes header(288, 0);
    putBig(header, 0, edgeform::kBankChunkId);
    putBig(header, 4, 1);
    putBig(header, 8, 0xFDECDBCA);
    putBig(header, 12, 0x0101);
    putText(header, 264, "Kelt AS");
    // Compares the whole header, so the bytes left at zero are checked as well.
    EXPECT_EQ(Bytes(bank.begin(), bank.begin() + 288), header);
    for (int i = 0; i < 16; ++i) {
        const size_t record = 288 + 60 * static_cast<size_t>(i);
        const std::string name = "Default " + std::to_string(i + 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bank[record])), name);
        EXPECT_EQ(bank[record + 24 + 4], 0x3F) << "Gain 0.5 is 3F 00 00 00 big-endian";
        EXPECT_EQ(bank[record + 24 + 5], 0x00);
    }
}

TEST_F(StateTest, ChunkRoundTripRestoresStateAndLeavesTheHostBytesAlone)
{
    // Runs once for the program form and once for the bank form, each time loading into a new
    // effect that has none of the settings.
    for (const bool preset : {true, false}) {
        for (int32_t i = 0; i < edgeform::kEdgeformParameterCount; ++i)
            effect->setParameter(i, kSetting[static_cast<size_t>(i)]);
        char name[] = "Round Trip";
        effect->setProgramName(name);
        effect->setDitherEnabled(true);
        const Bytes saved = chunk(preset);

        auto other = std::make_unique<CEdgeformEffect>(host);
        other->open();
        Bytes given = saved;
        // Loads the same buffer twice on purpose: a loader that swapped byte order in place would
        // pass the first time and read reversed words the second time.
        ASSERT_EQ(other->setChunk(given.data(), static_cast<int32_t>(given.size()), preset), 1);
        ASSERT_EQ(other->setChunk(given.data(), static_cast<int32_t>(given.size()), preset), 1) << "twice";
        EXPECT_EQ(given, saved) << "the host's bytes are not changed";
        for (int32_t i = 0; i < edgeform::kEdgeformParameterCount; ++i)
            EXPECT_EQ(other->getParameter(i), kSetting[static_cast<size_t>(i)]) << preset << " " << i;
        EXPECT_STREQ(other->programName(), "Round Trip");
        EXPECT_TRUE(other->getDitherMenuState());
        void* data = nullptr;
        const int32_t size = other->getChunk(&data, preset);
        // Saving again must give the same bytes, which also covers the parts that no getter above
        // reads.
        EXPECT_EQ(Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size), saved);
    }
}

TEST_F(StateTest, RefusedChunksChangeNothing)
{
    // A bank chunk serves as the snapshot because it covers all sixteen programs, not just the
    // current one.
    const Bytes before = chunk(false);
    Bytes bank = before;
    bank.push_back(0);
    bank.push_back(0);
    bank.push_back(0);
    bank.push_back(0);
    Bytes foreignBank = before;
    putBig(foreignBank, 0, 0x1234);
    Bytes newerBank = before;
    putBig(newerBank, 4, 2);
    // 671 bytes, one less than the header and sixteen 24-byte names need.
    Bytes tinyBank(288 + 16 * 24 - 1, 0);
    putBig(tinyBank, 0, edgeform::kBankChunkId);
    // Banks cut short: no earlier version wrote records of these sizes, so their records
    // would be read out of step.
    const auto cut = [&](size_t bytes) { return Bytes(before.begin(), before.end() - static_cast<long>(bytes)); };
    struct Case {
        const char* what;
        Bytes bytes;
        bool preset;
    };
    // The sizes miss a whole record in different ways. Cutting 16 bytes leaves 944 for the
    // records, which divides evenly into strides of 59, but 59 - 24 = 35 is not a multiple of
    // four. Cutting 24 leaves 936, or 58.5 bytes per record.
    const Case cases[] = {
        {"bank cut by 1 byte", cut(1), false},
        {"bank cut by 4 bytes", cut(4), false},
        {"bank cut by 16 bytes (a stride of 59)", cut(16), false},
        {"bank cut by 24 bytes", cut(24), false},
        {"bank cut by 100 bytes", cut(100), false},
        {"foreign program identifier", programChunk("X", kSetting, true, 0x1234), true},
        {"program shorter than its header", Bytes(287, 0), true},
        {"bank of 1252 bytes", bank, false},
        {"foreign bank identifier", foreignBank, false},
        {"newer bank version", newerBank, false},
        {"bank too short for sixteen names", tinyBank, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(load(c.bytes, c.preset), 0) << c.what;
        // Checked after every case, so a chunk that was partly applied before being refused is
        // caught and named.
        EXPECT_EQ(chunk(false), before) << c.what;
    }
    // A null pointer with a believable size, then a real pointer with a zero and a negative size.
    EXPECT_EQ(effect->setChunk(nullptr, 324, true), 0);
    Bytes empty(4, 0);
    EXPECT_EQ(effect->setChunk(empty.data(), 0, true), 0);
    EXPECT_EQ(effect->setChunk(empty.data(), -5, false), 0);
    // Refusals are silent. That includes the newer bank version, whereas a newer program version
    // puts a question to the user.
    EXPECT_TRUE(platform::stubShownMessages().empty());
}

TEST_F(StateTest, NewerProgramVersionAsksFirst)
{
    const Bytes before = chunk(false);
    // The answer must be queued before the load, because the question is asked inside setChunk.
    platform::stubQueueAnswer(platform::MessageAnswer::Cancel);
    EXPECT_EQ(load(programChunk("Newer", kSetting, false, edgeform::kProgramChunkId, 2), true), 0)
        << "declined: the host must not take the state as loaded";
    ASSERT_EQ(platform::stubShownMessages().size(), 1u);
    EXPECT_EQ(platform::stubShownMessages()[0].caption, "Warning");
    EXPECT_EQ(platform::stubShownMessages()[0].buttons, platform::MessageButtons::OkCancel);
    EXPECT_EQ(platform::stubShownMessages()[0].printing, platform::MessagePrinting::OncePerProcess);
    EXPECT_EQ(platform::stubShownMessages()[0].text,
              "The preset you are loading was created using a newer version of this plugin\n"
              "It may load correctly, or it may not load correctly\n\nDo you want to continue loading?");
    EXPECT_EQ(chunk(false), before) << "Cancel changes nothing";

    // The same chunk now loads, which shows that the earlier refusal came from the answer and not
    // from the data.
    platform::stubQueueAnswer(platform::MessageAnswer::Ok);
    EXPECT_EQ(load(programChunk("Newer", kSetting, false, edgeform::kProgramChunkId, 2), true), 1);
    EXPECT_EQ(programName(), "Newer");
    EXPECT_EQ(values(), kSetting);
    EXPECT_TRUE(effect->getDitherMenuState());
}

TEST_F(StateTest, ShortRecordsKeepTheValuesTheyDoNotCarry)
{
    // 0.3 does not occur in kSetting, so a value the chunk left alone can be told from one it
    // wrote.
    for (int32_t i = 0; i < edgeform::kEdgeformParameterCount; ++i)
        effect->setParameter(i, 0.3f);
    // A program chunk with seven values.
    EXPECT_EQ(load(programChunk("Seven", std::vector<float>(kSetting.begin(), kSetting.begin() + 7)), true), 1);
    // The first seven values come from the chunk and the last two keep their 0.3.
    std::vector<float> expected(kSetting.begin(), kSetting.begin() + 7);
    expected.push_back(0.3f);
    expected.push_back(0.3f);
    EXPECT_EQ(values(), expected);

    // A bank written with eight values per program: 1184 bytes, stride 56.
    Bytes bank(1184, 0);
    // The loader has to work out the stride from the size: (1184 - 288) / 16 = 56, which is a
    // 24-byte name and eight values.
    putBig(bank, 0, edgeform::kBankChunkId);
    putBig(bank, 4, 1);
    for (int p = 0; p < 16; ++p) {
        const size_t record = 288 + 56 * static_cast<size_t>(p);
        putText(bank, record, ("Eight " + std::to_string(p)).c_str());
        for (size_t v = 0; v < 8; ++v)
            putBigFloat(bank, record + 24 + 4 * v, kSetting[v]);
    }
    EXPECT_EQ(load(bank, false), 1);
    EXPECT_EQ(programName(), "Eight 0");
    // The ninth value is not in the record, so it still holds the 0.3 set at the start.
    expected.assign(kSetting.begin(), kSetting.begin() + 8);
    expected.push_back(0.3f);
    EXPECT_EQ(values(), expected);
    // The last record is the strictest check of the stride: reading with 60 instead of 56 would be
    // 15 * 4 = 60 bytes off by then.
    ASSERT_NE(effect->programName(15), nullptr);
    EXPECT_STREQ(effect->programName(15), "Eight 15");
}

TEST_F(StateTest, OutOfRangeAndNaNValuesArriveClampedOrAsDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Covers NaN, values above 1 and below 0, a huge number and negative zero, with one ordinary
    // 0.5 that must pass through unchanged.
    std::vector<float> wild = {nan, 7.0f, -3.0f, nan, 0.5f, 1e30f, -0.0f, nan, 2.0f};
    Bytes bank = chunk(false);
    // Every program gets the bad values, so cleaning only the current one would not be enough.
    for (int p = 0; p < 16; ++p)
        for (size_t v = 0; v < 9; ++v)
            putBigFloat(bank, 288 + 60 * static_cast<size_t>(p) + 24 + 4 * v, wild[v]);
    for (const bool preset : {true, false}) {
        EXPECT_EQ(load(preset ? programChunk("Wild", wild) : bank, preset), 1);
        // Numbers are clamped to 0 and 1, so 7 gives 1 and -3 gives 0. Each NaN gives that
        // parameter's default, hence the three different results 1, 0 and 0.5. Negative zero
        // compares equal to 0.
        const std::vector<float> expected = {1.0f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f};
        EXPECT_EQ(values(), expected);
        if (!preset) {
            effect->setProgram(9);
            EXPECT_EQ(values(), expected) << "programs not current when loaded are clean too";
            Bytes saved = chunk(false);
            float stored;
            // Looks at the first value of program 3, which was never selected. The upper two bytes
            // are enough, since a quiet NaN is already recognisable from them.
            uint32_t word = (uint32_t{saved[288 + 60 * 3 + 24]} << 24) | (uint32_t{saved[288 + 60 * 3 + 25]} << 16);
            std::memcpy(&stored, &word, 4);
            EXPECT_FALSE(std::isnan(stored));
        }
    }
}

TEST_F(StateTest, ProgramSelectionAndNames)
{
    // Writes to the last program without selecting it, so the value read after setProgram(15) must
    // come from that program.
    effect->programAt(15)->setValue(edgeform::kGain, 0.9f);
    // 16 is one past the last program; the call is ignored and the current program stays.
    effect->setProgram(16);
    EXPECT_EQ(effect->getProgram(), 0);
    effect->setProgram(15);
    EXPECT_EQ(effect->getProgram(), 15);
    EXPECT_FLOAT_EQ(effect->getParameter(edgeform::kGain), 0.9f);
    // Thirty characters go in and 23 come back, ending at "w", because the 24-byte field keeps one
    // byte for the terminator.
    char name[] = "abcdefghijklmnopqrstuvwxyz0123";
    effect->setProgramName(name);
    EXPECT_EQ(programName(), "abcdefghijklmnopqrstuvw");
}

TEST_F(StateTest, CompareSwapsAndCopiesSettings)
{
    const std::vector<float> opened = values();
    effect->swapCompare();
    EXPECT_EQ(values(), opened) << "both slots start equal";

    // The edit reaches only the slot in use; the other slot still holds the opened values, which
    // the next swap brings back.
    effect->setParameter(edgeform::kRatio, 0.9f);
    const std::vector<float> edited = values();
    effect->swapCompare();
    EXPECT_EQ(values(), opened);
    effect->swapCompare();
    EXPECT_EQ(values(), edited) << "swapping twice returns";

    // Overwrites the other slot with the current setting, so the swap that follows changes nothing
    // visible.
    effect->copyToCompare();
    effect->swapCompare();
    EXPECT_EQ(values(), edited) << "after a copy both slots hold the same setting";
}

TEST_F(StateTest, PresetFileRoundTripNamesTheProgramAfterTheFile)
{
    for (int32_t i = 0; i < edgeform::kEdgeformParameterCount; ++i)
        effect->setParameter(i, kSetting[static_cast<size_t>(i)]);
    effect->setDitherEnabled(true);
    const fs::path file = folder / "Punchy Drums.kpt";
    // Filled with a marker to show that a successful save leaves the error text alone.
    char error[40] = "untouched";
    ASSERT_TRUE(effect->savePresetFile(file.string().c_str(), error));
    EXPECT_STREQ(error, "untouched");
    EXPECT_EQ(programName(), "Punchy Drums");
    // The file is a bare program chunk with nothing around it. Dither was switched on, hence
    // ditherOff is false here.
    EXPECT_EQ(readFileBytes(file), programChunk("Punchy Drums", kSetting, false));
    // Nothing with the extra .saving ending may remain beside the preset once the save has
    // finished.
    EXPECT_FALSE(fs::exists(folder / "Punchy Drums.kpt.saving"));

    CEdgeformEffect fresh(host);
    fresh.open();
    ASSERT_TRUE(fresh.loadPresetFile(file.string().c_str(), error));
    EXPECT_STREQ(fresh.programName(), "Punchy Drums");
    for (int32_t i = 0; i < edgeform::kEdgeformParameterCount; ++i)
        EXPECT_EQ(fresh.getParameter(i), kSetting[static_cast<size_t>(i)]);
    EXPECT_TRUE(fresh.getDitherMenuState());
}

TEST_F(StateTest, PresetWrittenElsewhereLoadsIdentically)
{
    char error[40];
    // A stored file, not one written by this run, so an error made the same way in saving and
    // loading cannot cancel itself out. EDGEFORM_FIXTURES must be a string literal, as it is
    // joined to the literal after it.
    ASSERT_TRUE(effect->loadPresetFile(EDGEFORM_FIXTURES "/Tight Snare.kpt", error));
    EXPECT_EQ(programName(), "Tight Snare");
    EXPECT_EQ(values(), kSetting);
    EXPECT_TRUE(effect->getDitherMenuState());
    // The copy keeps the same file name because saving puts that name into the chunk; another name
    // would change the bytes.
    const fs::path copy = folder / "Tight Snare.kpt";
    ASSERT_TRUE(effect->savePresetFile(copy.string().c_str(), error));
    EXPECT_EQ(readFileBytes(copy), readFileBytes(EDGEFORM_FIXTURES "/Tight Snare.kpt"));
}

TEST_F(StateTest, PresetNameComesFromThePath)
{
    struct Case {
        const char* relative;
        const char* name;
    };
    // The folder has to exist beforehand, since a save into a missing folder fails.
    fs::create_directories(folder / "Old.kpt folder");
    // The first name is cut to 23 characters, and the last case shows that a path without the
    // extension is used as it is.
    for (const Case c : {Case{"A name of exactly thirty chars.kpt", "A name of exactly thirt"},
                         Case{"Old.kpt folder/Kick.kpt", "Old"}, Case{"Plain", "Plain"}}) {
        const fs::path file = folder / c.relative;
        char error[40];
        ASSERT_TRUE(effect->savePresetFile(file.string().c_str(), error)) << c.relative;
        EXPECT_EQ(programName(), c.name) << c.relative;
    }
}

TEST_F(StateTest, PresetFileErrorsSayWhatWentWrong)
{
    // Opens without trouble but holds no data, so it reaches the read error and not the open
    // error.
    writeFileBytes(folder / "empty.kpt", {});
    writeFileBytes(folder / "foreign.kpt", programChunk("Other", kSetting, true, 0x7777));
    struct Case {
        const char* file;
        const char* message;
    };
    const std::vector<float> before = values();
    for (const Case c : {Case{"missing.kpt", "Unable to open preset file"},
                         Case{"empty.kpt", "Unable to read preset file"},
                         Case{"foreign.kpt", "Unable to load incompatible preset data"}}) {
        // The longest message has 39 characters, so with its terminator it fills this buffer
        // exactly. A longer message would need larger buffers in every caller.
        char error[40] = {};
        EXPECT_FALSE(effect->loadPresetFile((folder / c.file).string().c_str(), error)) << c.file;
        EXPECT_STREQ(error, c.message) << c.file;
        EXPECT_EQ(values(), before) << c.file;
        // The name must stay too, although a successful load takes it from the preset.
        EXPECT_EQ(programName(), "Default 1") << c.file;
    }
}

TEST_F(StateTest, DeclinedNewerPresetFileFailsWithoutAMessageOfItsOwn)
{
    const fs::path file = folder / "Newer.kpt";
    writeFileBytes(file, programChunk("Newer", kSetting, false, edgeform::kProgramChunkId, 2));
    const std::vector<float> before = values();
    platform::stubQueueAnswer(platform::MessageAnswer::Cancel);
    char error[40] = "untouched";
    EXPECT_FALSE(effect->loadPresetFile(file.string().c_str(), error));
    // A declined load empties the text, which differs both from a success, where it is left alone,
    // and from a real error.
    EXPECT_STREQ(error, "") << "the question was the message";
    EXPECT_EQ(platform::stubShownMessages().size(), 1u);
    EXPECT_EQ(values(), before);
    EXPECT_EQ(programName(), "Default 1");

    platform::stubQueueAnswer(platform::MessageAnswer::Ok);
    EXPECT_TRUE(effect->loadPresetFile(file.string().c_str(), error));
    EXPECT_EQ(programName(), "Newer");
}

TEST_F(StateTest, ANewerPresetFileCanBeDeclinedOrLoadedWithoutTheBox)
{
    const fs::path file = folder / "Newer.kpt";
    writeFileBytes(file, programChunk("Newer", kSetting, false, edgeform::kProgramChunkId, 2));
    const std::vector<float> before = values();
    char error[40] = "untouched";
    // An answer given in advance takes the place of the message box and is used up by the next
    // load.
    effect->answerNewerVersion(CCorvelEffect::NewerVersionAnswer::Decline);
    EXPECT_FALSE(effect->loadPresetFile(file.string().c_str(), error));
    EXPECT_STREQ(error, "");
    // The error text is empty here, so this flag is what tells a caller that the load failed
    // because of the newer version.
    EXPECT_TRUE(effect->lastLoadWasNewer());
    EXPECT_EQ(values(), before);
    EXPECT_TRUE(platform::stubShownMessages().empty());

    effect->answerNewerVersion(CCorvelEffect::NewerVersionAnswer::Load);
    EXPECT_TRUE(effect->loadPresetFile(file.string().c_str(), error));
    // The flag is false again after a newer file has been loaded, so it cannot be used to ask
    // whether the loaded preset was a newer one.
    EXPECT_FALSE(effect->lastLoadWasNewer());
    EXPECT_EQ(programName(), "Newer");
    EXPECT_TRUE(platform::stubShownMessages().empty());

    // The answer held for one load: the next one asks again.
    platform::stubQueueAnswer(platform::MessageAnswer::Ok);
    EXPECT_TRUE(effect->loadPresetFile(file.string().c_str(), error));
    // The stub has recorded nothing until now, so a count of 1 means that the box appeared for
    // this load alone.
    EXPECT_EQ(platform::stubShownMessages().size(), 1u);
}

TEST_F(StateTest, UnwritableFolderKeepsTheProgramName)
{
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    // Tries a real write, because the permission flags do not bind every user. The helper ignores
    // its own failure, so the existence of the file gives the answer.
    writeFileBytes(folder / "probe", {1});
    if (fs::exists(folder / "probe"))
        GTEST_SKIP() << "this user writes into read-only folders (root; Windows ignores the flag on folders)";
    char error[40] = {};
    EXPECT_FALSE(effect->savePresetFile((folder / "New.kpt").string().c_str(), error));
    EXPECT_STREQ(error, "Unable to open preset file");
    EXPECT_EQ(programName(), "Default 1");
}

TEST_F(StateTest, SaveWhereNoFileCanBeCreatedKeepsTheProgramName)
{
    writeFileBytes(folder / "a file", {1, 2, 3});
    // One parent folder is missing and the other is an ordinary file. Neither depends on
    // permissions, so this also works for users whom the read-only test has to skip.
    for (const char* relative : {"no such folder/New.kpt", "a file/New.kpt"}) {
        char error[40] = {};
        EXPECT_FALSE(effect->savePresetFile((folder / relative).string().c_str(), error)) << relative;
        EXPECT_STREQ(error, "Unable to open preset file") << relative;
        EXPECT_EQ(programName(), "Default 1") << relative;
    }
}

/// An effect whose file writes stop half-way, as on a full disk.
class FullDiskEffect : public CEdgeformEffect {
public:
    explicit FullDiskEffect(corvel::EffectHost& host) : CEdgeformEffect(host) {}
    bool writeFile(const uint8_t* data, size_t count) override
    {
        // Really writes the first half through the base class before reporting failure, so there
        // is partial data on disk for the save to clean up.
        CEdgeformEffect::writeFile(data, count / 2);
        return false;
    }
};

TEST_F(StateTest, FailedOverwriteKeepsTheOldPreset)
{
    const fs::path file = folder / "Keep Me.kpt";
    char error[40] = {};
    ASSERT_TRUE(effect->savePresetFile(file.string().c_str(), error));
    const Bytes old = readFileBytes(file);

    FullDiskEffect full(host);
    full.open();
    // Changes a value so that an overwritten preset would differ from the old bytes.
    full.setParameter(edgeform::kGain, 0.1f);
    EXPECT_FALSE(full.savePresetFile(file.string().c_str(), error));
    EXPECT_STREQ(error, "Unable to write to preset file");
    EXPECT_EQ(readFileBytes(file), old);
    // Counts every entry in the folder, so a leftover is found whatever its name.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
        << "no partial file is left behind";
}

TEST_F(StateTest, SavingOverAnExistingPresetReplacesIt)
{
    const fs::path file = folder / "Twice.kpt";
    // The old file has the same name and size but only zero values, so the comparison below fails
    // if it was not replaced.
    writeFileBytes(file, programChunk("Twice", std::vector<float>(kSetting.size(), 0.0f)));
    for (int32_t i = 0; i < edgeform::kEdgeformParameterCount; ++i)
        effect->setParameter(i, kSetting[static_cast<size_t>(i)]);
    char error[40] = {};
    ASSERT_TRUE(effect->savePresetFile(file.string().c_str(), error)) << error;
    EXPECT_EQ(readFileBytes(file), programChunk("Twice", kSetting));
    EXPECT_FALSE(fs::exists(folder / "Twice.kpt.saving"));
}

TEST_F(StateTest, DeleteRemovesTheFile)
{
    const fs::path file = folder / "Gone.kpt";
    writeFileBytes(file, programChunk("Gone", kSetting));
    char error[40];
    effect->deletePresetFile(file.string().c_str(), error);
    EXPECT_FALSE(fs::exists(file));
    // The file is already gone; this second call only has to return.
    effect->deletePresetFile(file.string().c_str(), error);
}

}  // namespace
