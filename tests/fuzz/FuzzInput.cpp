/*
 * Drives one fuzz input through a newly opened effect and traps on the first broken rule. The
 * saved bank is copied before and after the load, and the two copies are compared byte for byte:
 * whole for a refused or cancelled load, record by record for one that may touch a single program.
 * Between the copies the bytes go in through setChunk or as the in-memory preset file. The
 * recording host is shared by all inputs, so its list is emptied before each load.
 */
#include "FuzzInput.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CommonPluginCode/EffectProgram.h"
#include "CommonPluginCode/SilentEffectHost.h"
#include "MemoryPresetEffect.h"
#include "effect/EdgeformConfig.h"
#include "platform/stub/StubMessageBox.h"

namespace {

using Bytes = std::vector<uint8_t>;

/// The effect's host, keeping every value the effect hands it.
struct ValueRecordingHost : corvel::SilentEffectHost {
    std::vector<float> values;
    void parameterEdited(int32_t /*index*/, float value) override { values.push_back(value); }
    void parameterRestated(int32_t /*index*/, float value) override { values.push_back(value); }
};

// A bank chunk: 288 header bytes, then one record per program.
constexpr size_t kRecordsOffset = 288;

void require(bool condition, const char* what)
{
    if (!condition) {
        // The trap makes libFuzzer keep the input as a crash file.
        std::fprintf(stderr, "invariant violated: %s\n", what);
        __builtin_trap();
    }
}

/// The whole saved state (dither record and every program) as the host would get it.
Bytes bankImage(CEdgeformEffect& effect)
{
    // The effect hands out a pointer and a length. The bytes are copied because the image has to
    // outlast the load and the next getChunk call.
    void* data = nullptr;
    const int32_t size = effect.getChunk(&data, false);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Bytes(bytes, bytes + size);
}

Bytes programRecord(const Bytes& bank, int32_t program, size_t recordSize)
{
    // Records lie back to back after the header: with a recordSize of 100, program 2 covers bytes
    // 488 to 587.
    const auto begin = bank.begin() + static_cast<std::ptrdiff_t>(kRecordsOffset + program * recordSize);
    return Bytes(begin, begin + static_cast<std::ptrdiff_t>(recordSize));
}

void requireValidPrograms(const CEdgeformEffect& effect)
{
    for (int32_t p = 0; p < edgeform::kProgramCount; ++p) {
        const corvel::EffectProgram* program = effect.programAt(p);
        require(program != nullptr, "a program is missing");
        // The search is limited to the name field, so a name without a zero byte is found without
        // reading past it.
        require(std::memchr(program->getName(), 0, corvel::kProgramNameSize) != nullptr,
                "a program name lost its terminator");
        for (int32_t i = 0; i < program->valueCount(); ++i) {
            const float value = program->getValue(i);
            require(std::isfinite(value) && value >= 0.0f && value <= 1.0f, "a program holds a value outside 0..1");
        }
    }
}

}  // namespace

void runFuzzInput(FuzzedLoad load, const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    static ValueRecordingHost host;
    const uint8_t control = data[0];
    const bool cancel = (control & 0x01) != 0;
    // The high four bits give 0 to 15; a control byte of 0x31 selects program 3 and answers
    // Cancel.
    const int32_t program = control >> 4;
    const Bytes input(data + 1, data + size);

    platform::stubReset();
    MemoryPresetEffect effect(host);
    effect.open();
    effect.setProgram(program);
    // The question comes up inside the load, so its answer has to be waiting before the load
    // starts.
    platform::stubQueueAnswer(cancel ? platform::MessageAnswer::Cancel : platform::MessageAnswer::Ok);
    // Drops values recorded for earlier inputs and during open and setProgram, so the NaN check
    // concerns this load.
    host.values.clear();
    const Bytes before = bankImage(effect);

    bool accepted = false;
    if (load == FuzzedLoad::PresetFile) {
        effect.setFileContent(input.data(), input.size());
        char error[CCorvelEffect::kErrorTextSize];
        // A nonzero fill makes the terminator check meaningful: a zero found afterwards was
        // written by the load, not left on the stack.
        std::memset(error, 0x55, sizeof(error));
        accepted = effect.loadPresetFile(MemoryPresetEffect::kPath, error);
        if (!accepted) {
            require(std::memchr(error, 0, sizeof(error)) != nullptr, "a failed load's error text is not terminated");
            // Only a declined newer-version question fails without a reason: the question
            // was the message, and the preset bar shows no second one.
            const bool declined = cancel && !platform::stubShownMessages().empty();
            require(error[0] != 0 || declined, "a failed load gave no error text");
        }
    } else {
        // The host's own copy, to see that the effect leaves it as it was.
        Bytes hostBytes = input;
        // An empty input goes in as a null pointer with size 0, and only a result of exactly 1
        // counts as accepted.
        accepted = effect.setChunk(hostBytes.empty() ? nullptr : hostBytes.data(), static_cast<int32_t>(hostBytes.size()),
                                   load == FuzzedLoad::ProgramChunk) == 1;
        require(hostBytes == input, "setChunk changed the host's bytes");
    }

    const std::vector<platform::ShownMessage> shown = platform::stubShownMessages();
    require(shown.size() <= 1, "more than one message box for one load");
    const bool asked = !shown.empty();
    if (asked) {
        require(load != FuzzedLoad::BankChunk, "a bank chunk asked the newer-version question");
        require(shown[0].caption == "Warning" && shown[0].buttons == platform::MessageButtons::OkCancel,
                "the newer-version question is not an OK / Cancel warning");
    }

    requireValidPrograms(effect);
    require(effect.getProgram() == program, "a load moved the current program");
    for (const float value : host.values)
        require(!std::isnan(value), "the host was handed a NaN");

    const Bytes after = bankImage(effect);
    // A load that reports success is still held to an unchanged state when its question was
    // answered with Cancel.
    if (!accepted || (asked && cancel)) {
        require(after == before, "a refused or cancelled load changed the state");
    } else if (load != FuzzedLoad::BankChunk) {
        // The header is taken off and the rest divided evenly among the programs, which gives the
        // record size without knowing the record's layout.
        const size_t recordSize = (after.size() - kRecordsOffset) / edgeform::kProgramCount;
        for (int32_t p = 0; p < edgeform::kProgramCount; ++p) {
            // The current program is the load's target and may differ. Bank chunks skip this loop
            // because they may replace every program.
            if (p != program)
                require(programRecord(after, p, recordSize) == programRecord(before, p, recordSize),
                        "a program load changed another program");
        }
    }
}
