// Saved state of the framework: program and bank chunks, A/B compare and preset files.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "CommonPluginCode/CCorvelEffect.h"
#include "CommonPluginCode/ChunkByteOrder.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

namespace {

constexpr uint32_t kNoIdentifier = 0xFFFFFFFFu;
// Chunk layout: identifier, version, 256-byte extension area, then the records.
constexpr size_t kExtensionOffset = 8;
constexpr size_t kExtensionSize = 256;
constexpr size_t kNameOffset = 264;
constexpr size_t kRecordsOffset = 288;

constexpr const char* kNewerVersionQuestion =
    "The preset you are loading was created using a newer version of this plugin\n"
    "It may load correctly, or it may not load correctly\n\n"
    "Do you want to continue loading?";

void setError(char* error, const char* text)
{
    if (error != nullptr)
        std::snprintf(error, CCorvelEffect::kErrorTextSize, "%s", text);
}

/// The program name a preset path gives: the text between the last '/', '\' or ':'
/// and the first ".kpt"; without ".kpt", the whole last path component.
std::string presetNameFromPath(const std::string& path)
{
    size_t end = path.find(".kpt");
    if (end == std::string::npos)
        end = path.size();
    const size_t separator = path.find_last_of("/\\:", end == 0 ? 0 : end - 1);
    const size_t start = separator == std::string::npos || separator >= end ? 0 : separator + 1;
    return path.substr(start, end - start);
}

}  // namespace

// ---------------------------------------------------------------------------------
// Chunk composition

void CCorvelEffect::writeChunkHeader(uint8_t* destination, bool bank) const
{
    corvel::writeWord(destination, 0, bank ? bankChunkId : programChunkId);
    corvel::writeWord(destination, 4, chunkVersion);
    std::memset(destination + kExtensionOffset, 0, kExtensionSize);
    writeStateExtension(destination + kExtensionOffset);
}

void CCorvelEffect::writeProgramChunk(uint8_t* destination) const
{
    writeChunkHeader(destination, false);
    if (const corvel::EffectProgram* program = currentProgram())
        program->store(destination + kNameOffset);
}

void CCorvelEffect::writeBankChunk(uint8_t* destination) const
{
    writeChunkHeader(destination, true);
    std::memset(destination + kNameOffset, 0, corvel::kProgramNameSize);
    std::memcpy(destination + kNameOffset, productShortName, strnlen(productShortName, corvel::kProgramNameSize - 1));
    for (int32_t i = 0; i < programCount; ++i)
        programs[i]->store(destination + kRecordsOffset + static_cast<size_t>(i * programRecordSize));
}

void CCorvelEffect::prepareChunkForHost(uint8_t* chunk, bool bank) const
{
    corvel::wordsToWire(chunk, static_cast<size_t>(bank ? bankChunkSize : programChunkSize));
    corvel::nameFromWire(chunk + kNameOffset, corvel::kProgramNameSize);
    if (bank) {
        for (int32_t i = 0; i < programCount; ++i)
            corvel::nameFromWire(chunk + kRecordsOffset + static_cast<size_t>(i * programRecordSize),
                                 corvel::kProgramNameSize);
    }
}

int32_t CCorvelEffect::getChunk(void** data, bool isPreset)
{
    if (isPreset) {
        writeProgramChunk(transferBuffer.data());
        prepareChunkForHost(transferBuffer.data(), false);
        *data = transferBuffer.data();
        return programChunkSize;
    }
    writeBankChunk(bankBuffer.data());
    prepareChunkForHost(bankBuffer.data(), true);
    *data = bankBuffer.data();
    return bankChunkSize;
}

// ---------------------------------------------------------------------------------
// Chunk loading

int32_t CCorvelEffect::setChunk(void* data, int32_t byteSize, bool isPreset)
{
    if (data == nullptr || byteSize <= 0)
        return 0;
    // A bank larger than ours is refused below; a program chunk's bytes beyond one
    // chunk carry nothing we store.
    const int32_t limit = isPreset ? programChunkSize : bankChunkSize + 1;
    const int32_t size = std::min(byteSize, limit);
    std::memcpy(loadBuffer.data(), data, static_cast<size_t>(size));
    corvel::wordsFromWire(loadBuffer.data(), static_cast<size_t>(size));
    // A declined program is answered like a refused one: the host must not take the
    // state as loaded, since nothing changed.
    const bool ok = isPreset ? loadProgramData(loadBuffer.data(), size) == ProgramLoad::Loaded
                             : loadBankData(loadBuffer.data(), byteSize);
    if (!ok)
        return 0;
    if (CPresetBarObserver* bar = presetBar()) {
        bar->setClean();
        bar->showPresetName(currentProgram()->getName(), true);
    }
    return 1;
}

bool CCorvelEffect::checkProgramId(uint32_t identifier) const
{
    return programChunkId == kNoIdentifier || identifier == programChunkId ||
           (alternateProgramChunkId != kNoIdentifier && identifier == alternateProgramChunkId);
}

void CCorvelEffect::prepareRecord(uint32_t version, uint8_t* record)
{
    corvel::nameFromWire(record, corvel::kProgramNameSize);
    upgradeRecord(version, record);
}

CCorvelEffect::ProgramLoad CCorvelEffect::loadProgramData(uint8_t* chunk, int32_t size)
{
    if (size < static_cast<int32_t>(kRecordsOffset) || !checkProgramId(corvel::readWord(chunk, 0)))
        return ProgramLoad::Refused;
    const uint32_t version = corvel::readWord(chunk, 4);
    const NewerVersionAnswer answer = newerVersionAnswer;
    newerVersionAnswer = NewerVersionAnswer::Ask;
    lastLoadNewer = false;
    if (version > chunkVersion) {
        // Without a display the question is only printed and answered Ok; a host restoring
        // a session of many such chunks would otherwise print it once for each.
        const bool declined =
            answer == NewerVersionAnswer::Decline ||
            (answer == NewerVersionAnswer::Ask &&
             platform::showMessageBox(kNewerVersionQuestion, "Warning", platform::MessageButtons::OkCancel,
                                      platform::MessagePrinting::OncePerProcess) == platform::MessageAnswer::Cancel);
        if (declined) {
            lastLoadNewer = true;
            return ProgramLoad::Declined;
        }
    }
    readStateExtension(chunk + kExtensionOffset);
    uint8_t* record = chunk + kNameOffset;
    prepareRecord(version, record);
    corvel::EffectProgram* program = currentProgram();
    program->load(record, static_cast<size_t>(size) - kNameOffset);
    applyProgram(*program);
    return ProgramLoad::Loaded;
}

bool CCorvelEffect::loadBankData(uint8_t* chunk, int32_t size)
{
    if (bankChunkId != kNoIdentifier && corvel::readWord(chunk, 0) != bankChunkId)
        return false;
    const uint32_t version = corvel::readWord(chunk, 4);
    if (version > chunkVersion)
        return false;
    const int32_t smallest = static_cast<int32_t>(kRecordsOffset) + programCount * static_cast<int32_t>(corvel::kProgramNameSize);
    if (size > bankChunkSize || size < smallest)
        return false;
    // A shorter bank is one of an earlier version only when every program has a whole
    // record of that version: the name and a whole number of values. Any other size is a
    // bank cut short, whose records would be read out of step.
    const int32_t recordBytes = size - static_cast<int32_t>(kRecordsOffset);
    const int32_t stride = recordBytes / programCount;
    const int32_t valueBytes = stride - static_cast<int32_t>(corvel::kProgramNameSize);
    if (recordBytes % programCount != 0 || valueBytes % static_cast<int32_t>(sizeof(float)) != 0)
        return false;
    readStateExtension(chunk + kExtensionOffset);
    for (int32_t i = 0; i < programCount; ++i) {
        uint8_t* record = chunk + kRecordsOffset + static_cast<size_t>(i) * static_cast<size_t>(stride);
        prepareRecord(version, record);
        corvel::EffectProgram* program = programs[i];
        program->load(record, static_cast<size_t>(std::min(stride, programRecordSize)));
        // Programs other than the current one are not applied now; they must still hold
        // only values the parameter path would accept.
        for (int32_t p = 0; p < program->valueCount(); ++p)
            program->setValue(p, sanitizedValue(p, program->getValue(p)));
    }
    applyProgram(*currentProgram());
    return true;
}

// ---------------------------------------------------------------------------------
// A/B compare

void CCorvelEffect::snapshotToCompare()
{
    writeProgramChunk(compareBuffer.data());
}

bool CCorvelEffect::copyToCompare()
{
    snapshotToCompare();
    return true;
}

bool CCorvelEffect::swapCompare()
{
    swapBuffer = compareBuffer;
    writeProgramChunk(compareBuffer.data());
    corvel::EffectProgram* program = currentProgram();
    program->load(swapBuffer.data() + kNameOffset, static_cast<size_t>(programRecordSize));
    applyProgram(*program);
    if (CPresetBarObserver* bar = presetBar())
        bar->showPresetName(program->getName(), true);
    return true;
}

// ---------------------------------------------------------------------------------
// Preset files

bool CCorvelEffect::openFile(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr || path[0] == 0 || presetFile != nullptr)
        return false;
    presetFile = std::fopen(path, mode);
    return presetFile != nullptr;
}

bool CCorvelEffect::closeFile()
{
    if (presetFile == nullptr)
        return false;
    const bool ok = std::fclose(presetFile) == 0;
    presetFile = nullptr;
    return ok;
}

size_t CCorvelEffect::readFile(uint8_t* buffer, size_t count)
{
    return presetFile != nullptr ? std::fread(buffer, 1, count, presetFile) : 0;
}

bool CCorvelEffect::writeFile(const uint8_t* data, size_t count)
{
    return presetFile != nullptr && std::fwrite(data, 1, count, presetFile) == count;
}

bool CCorvelEffect::savePresetFile(const char* path, char* error)
{
    if (path == nullptr || path[0] == 0) {
        setError(error, "Unable to open preset file");
        return false;
    }
    // The content goes to a file beside the target, which replaces the target only once
    // it is complete: a failed write never destroys the preset being overwritten.
    const std::string target = path;
    const std::string temporary = target + ".saving";
    if (!openFile(temporary.c_str(), "wb")) {
        setError(error, "Unable to open preset file");
        return false;
    }
    currentProgram()->setName(presetNameFromPath(target).c_str());
    writeProgramChunk(transferBuffer.data());
    prepareChunkForHost(transferBuffer.data(), false);
    bool written = writeFile(transferBuffer.data(), static_cast<size_t>(programChunkSize));
    written = std::fflush(presetFile) == 0 && written;
    written = closeFile() && written;
    if (!written || !platform::replaceFile(temporary.c_str(), target.c_str())) {
        std::remove(temporary.c_str());
        setError(error, "Unable to write to preset file");
        return false;
    }
    return true;
}

const char* CCorvelEffect::newerVersionQuestion()
{
    return kNewerVersionQuestion;
}

bool CCorvelEffect::loadPresetFile(const char* path, char* error)
{
    lastLoadNewer = false;
    if (!openFile(path, "rb")) {
        setError(error, "Unable to open preset file");
        return false;
    }
    const size_t count = readFile(transferBuffer.data(), static_cast<size_t>(programChunkSize));
    closeFile();
    if (count == 0) {
        setError(error, "Unable to read preset file");
        return false;
    }
    corvel::wordsFromWire(transferBuffer.data(), count);
    switch (loadProgramData(transferBuffer.data(), static_cast<int32_t>(count))) {
    case ProgramLoad::Loaded:
        return true;
    case ProgramLoad::Declined:
        setError(error, "");
        return false;
    case ProgramLoad::Refused:
        break;
    }
    setError(error, "Unable to load incompatible preset data");
    return false;
}

void CCorvelEffect::presetFileLoaded(const char* path)
{
    if (path == nullptr || currentProgram() == nullptr)
        return;
    if (CPresetBarObserver* bar = presetBar()) {
        bar->showPresetFile(path);
        return;
    }
    // Names hold 23 bytes: cut where no character is split, as the bar cuts them.
    std::string name = presetNameFromPath(path);
    if (name.size() > corvel::kProgramNameSize - 1) {
        size_t end = corvel::kProgramNameSize - 1;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            --end;
        name.resize(end);
    }
    currentProgram()->setName(name.c_str());
}

void CCorvelEffect::deletePresetFile(const char* path, char* /*error*/)
{
    if (path != nullptr && path[0] != 0)
        std::remove(path);
}
