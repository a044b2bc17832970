/*
 * Connects the C record a host calls to the virtual methods of an effect object. The constructor
 * fills the record with static entry functions and the object's address; an entry recovers the
 * object from that address and makes the matching virtual call. Requests other than audio and
 * parameter access go through dispatcher, which decodes the opcode. Calls to the host go through
 * callHost, which passes the same record to identify the instance.
 */
#include "formats/vst2/AudioEffect.h"

namespace {

// Gives null for a null record or an empty object field; the entries then do nothing or answer 0.
AudioEffect* effectOf(AEffect* record)
{
    return record != nullptr ? static_cast<AudioEffect*>(record->object) : nullptr;
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback master, int32_t programs, int32_t params)
    : audioMaster(master), numPrograms(programs), numParams(params)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = &AudioEffect::dispatchEntry;
    cEffect.process = &AudioEffect::processEntry;
    cEffect.setParameter = &AudioEffect::setParameterEntry;
    cEffect.getParameter = &AudioEffect::getParameterEntry;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.0f;
    // Stored as an AudioEffect pointer, the exact type effectOf casts back to, so the round trip
    // holds for derived classes with several bases too.
    cEffect.object = this;
    cEffect.uniqueID = fourCharCode('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = &AudioEffect::processReplacingEntry;
}

AudioEffect::~AudioEffect()
{
    // Runs after the derived effect's own destructor, so an editor still set here must not use
    // derived members while it is destroyed.
    delete editor;
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor = newEditor;
    if (editor != nullptr)
        cEffect.flags |= effFlagsHasEditor;
    else
        cEffect.flags &= ~effFlagsHasEditor;
}

void AudioEffect::canProcessReplacing(bool state)
{
    if (state)
        cEffect.flags |= effFlagsCanReplacing;
    else
        cEffect.flags &= ~effFlagsCanReplacing;
}

// Changes only what the host is told; dispatcher serves chunk requests whatever this bit says.
void AudioEffect::programsAreChunks(bool state)
{
    if (state)
        cEffect.flags |= effFlagsProgramChunks;
    else
        cEffect.flags &= ~effFlagsProgramChunks;
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return audioMaster != nullptr ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

bool AudioEffect::sizeWindow(int32_t width, int32_t height)
{
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

intptr_t AudioEffect::getMasterVersion()
{
    // A missing callback also yields 0 and so reads as version 1.
    const intptr_t version = callHost(audioMasterVersion);
    return version != 0 ? version : 1;
}

void AudioEffect::setParameterAutomated(int32_t index, float value)
{
    // The effect takes the value before the host hears of it, so a host that reads the parameter
    // back during the callback meets the effect's updated state.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

bool AudioEffect::beginEdit(int32_t index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffect::endEdit(int32_t index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        // The record lives inside this object, so it dies here as well. Nothing after this line
        // may touch a member, and the host must not use the record again.
        delete this;
        return 1;
    case effSetProgram:
        // Out-of-range programs are ignored: with 8 programs, 0 to 7 pass. The check comes before
        // the cast, so a large value cannot wrap into range.
        if (value >= 0 && value < numPrograms)
            setProgram(static_cast<int32_t>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr != nullptr)
            setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        if (ptr != nullptr)
            getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetParamLabel:
        if (ptr != nullptr)
            getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamDisplay:
        if (ptr != nullptr)
            getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamName:
        if (ptr != nullptr)
            getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case effMainsChanged:
        // Any nonzero value switches processing on and 0 switches it off.
        if (value != 0)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        if (editor != nullptr && ptr != nullptr)
            return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        return 0;
    case effEditOpen:
        return editor != nullptr && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor != nullptr)
            editor->close();
        return 0;
    case effEditIdle:
        if (editor != nullptr)
            editor->idle();
        return 0;
    case effIdentify:
        return kEffectIdentify;
    case effGetChunk:
        // Here ptr is where the effect writes the address of its data; the answer is whatever
        // getChunk returns.
        return ptr != nullptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        // The size is checked at full width before it is narrowed: 4294967312 would otherwise
        // become 16.
        if (ptr == nullptr || value <= 0 || value > INT32_MAX)
            return 0;
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    default:
        return 0;
    }
}

intptr_t AudioEffect::dispatchEntry(AEffect* record, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt)
{
    AudioEffect* effect = effectOf(record);
    if (effect == nullptr)
        return 0;
    // An exception must not cross into the host's C call, so it becomes the answer 0. After
    // effClose the object is gone, and nothing here uses it again.
    try {
        return effect->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

void AudioEffect::processEntry(AEffect* record, float** inputs, float** outputs, int32_t frames)
{
    // Null buffer arrays skip the block and leave the outputs as they were.
    if (AudioEffect* effect = effectOf(record); effect != nullptr && inputs != nullptr && outputs != nullptr)
        effect->process(inputs, outputs, frames);
}

void AudioEffect::processReplacingEntry(AEffect* record, float** inputs, float** outputs, int32_t frames)
{
    if (AudioEffect* effect = effectOf(record); effect != nullptr && inputs != nullptr && outputs != nullptr)
        effect->processReplacing(inputs, outputs, frames);
}

void AudioEffect::setParameterEntry(AEffect* record, int32_t index, float value)
{
    if (AudioEffect* effect = effectOf(record))
        effect->setParameter(index, value);
}

float AudioEffect::getParameterEntry(AEffect* record, int32_t index)
{
    AudioEffect* effect = effectOf(record);
    return effect != nullptr ? effect->getParameter(index) : 0.0f;
}
