#include "formats/vst2/CCorvelAudioEffectX.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "CommonPluginCode/ParameterDescriptor.h"
#include "formats/vst2/AEffEditor.h"
#include "platform/ModulePath.h"

namespace {

constexpr int32_t kWheelIndex = fourCharCode('s', 't', 'C', 'A');
constexpr int32_t kWheelValue = fourCharCode('W', 'h', 'e', 'e');
// The window scale message of hosts that zoom plug-in windows on dense screens: the scale
// factor in opt (1.0 = 100 %).
constexpr int32_t kScaleIndex = fourCharCode('P', 'r', 'e', 'S');
constexpr int32_t kScaleValue = fourCharCode('A', 'e', 'C', 's');
// The host asks with buffers of at least this many bytes for names, labels and texts.
constexpr size_t kParameterNameSize = 32;
constexpr size_t kParameterTextSize = kVstMaxParamStrLen;

/// Copies at most size - 1 characters and always terminates.
void copyText(char* destination, const char* source, size_t size)
{
    const size_t length = strnlen(source, size - 1);
    std::memcpy(destination, source, length);
    destination[length] = 0;
}

}  // namespace

/// The effect's editor as the dispatcher's window requests reach it.
class CCorvelAudioEffectX::EditorBridge final : public AEffEditor {
public:
    explicit EditorBridge(CCorvelEffect& owner) : effect(owner) {}

    bool getRect(ERect** answer) override
    {
        int32_t width = 0;
        int32_t height = 0;
        if (answer == nullptr || !effect.editorWindowSize(width, height))
            return false;
        rect = ERect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
        *answer = &rect;
        return true;
    }
    bool open(void* parentWindow) override { return effect.openEditorWindow(parentWindow); }
    void close() override { effect.closeEditorWindow(); }
    void idle() override { effect.idleEditorWindow(); }
    bool onKeyDown(VstKeyCode& key) override { return effect.editorKey(true, key.character, key.virt, key.modifier); }
    bool onKeyUp(VstKeyCode& key) override { return effect.editorKey(false, key.character, key.virt, key.modifier); }
    bool setKnobMode(int32_t mode) override { return effect.setEditorKnobMode(mode); }
    bool onWheel(float distance) override { return effect.editorWheel(distance); }
    bool setHostScale(float scale) override { return effect.setEditorScale(scale); }

private:
    CCorvelEffect& effect;
    ERect rect{};
};

CCorvelAudioEffectX* CCorvelAudioEffectX::make(audioMasterCallback master, CreateCorvelEffect create,
                                               int32_t channels)
{
    if (create == nullptr)
        return nullptr;
    try {
        std::unique_ptr<CCorvelAudioEffectX> face(new CCorvelAudioEffectX(master, channels));
        face->core.reset(create(*face, face->channelCount));
        if (face->core == nullptr)
            return nullptr;
        CCorvelEffect& effect = *face->core;
        face->numPrograms = effect.getProgramCount();
        face->numParams = effect.getParameterCount();
        face->cEffect.numPrograms = face->numPrograms;
        face->cEffect.numParams = face->numParams;
        face->setNumInputs(effect.getMaxChannels());
        face->setNumOutputs(effect.getMaxChannels());
        face->setUniqueID(effect.uniqueId());
        face->canProcessReplacing(true);
        face->programsAreChunks(true);
        if (effect.getEditor() != nullptr)
            face->setEditor(new EditorBridge(effect));
        return face.release();
    } catch (...) {
        return nullptr;
    }
}

CCorvelAudioEffectX::CCorvelAudioEffectX(audioMasterCallback master, int32_t channels)
    : AudioEffectX(master, 1, 0)
{
    getHostProductString(hostProduct);
    masterVersion = static_cast<int32_t>(getMasterVersion());
    char vendor[CCorvelEffect::kHostTextSize] = {};
    getHostVendorString(vendor);
    hostVendorVersion = getHostVendorVersion();
    if (channels != 1 && channels != 2)
        channels = platform::modulePath().find("Mono") != std::string::npos ? 1 : 2;
    channelCount = channels;
}

CCorvelAudioEffectX::~CCorvelAudioEffectX()
{
    // The window goes first, while the effect it shows is whole; the bridge itself goes
    // with the base.
    core.reset();
}

// ---------------------------------------------------------------------------------
// State machine and processing

void CCorvelAudioEffectX::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    if (core->takeFirstProcess())
        firstBlockRule(inputs, outputs);
    core->processReplacing(inputs, outputs, frames);
}

void CCorvelAudioEffectX::process(float** inputs, float** outputs, int32_t frames)
{
    if (core->takeFirstProcess())
        firstBlockRule(inputs, outputs);
    core->processAccumulating(inputs, outputs, frames);
}

void CCorvelAudioEffectX::firstBlockRule(float** inputs, float** outputs)
{
    if (core->getActiveOutputs() != 2)
        return;
    if (inputs[0] != outputs[0] || inputs[1] == outputs[1])
        return;
    if (std::strcmp(hostProduct, "Cubase VST") != 0 || hostVendorVersion < 8200)
        return;
    core->limitChannels(1);
}

// ---------------------------------------------------------------------------------
// Parameters

bool CCorvelAudioEffectX::beginEdit(int32_t index)
{
    core->beginEdit(index);
    return false;
}

bool CCorvelAudioEffectX::endEdit(int32_t index)
{
    core->endEdit(index);
    return false;
}

void CCorvelAudioEffectX::getParameterName(int32_t index, char* text)
{
    copyText(text, core->parameterName(index), kParameterNameSize);
}

void CCorvelAudioEffectX::getParameterLabel(int32_t index, char* text)
{
    copyText(text, core->parameterLabel(index), kParameterTextSize);
}

void CCorvelAudioEffectX::getParameterDisplay(int32_t index, char* text)
{
    // Out of range the text is empty.
    core->formatParameterValue(index, core->getParameter(index), text, kParameterTextSize);
}

bool CCorvelAudioEffectX::getParameterProperties(int32_t index, VstParameterProperties* properties)
{
    std::memset(properties, 0, sizeof(*properties));
    const corvel::ParameterDescriptor* descriptor =
        index >= 0 && index < core->getParameterCount() ? core->parameterDescriptor(core->mapIndex(index)) : nullptr;
    if (descriptor == nullptr)
        return false;
    copyText(properties->shortLabel, descriptor->shortName, sizeof(properties->shortLabel));
    copyText(properties->label, descriptor->name, sizeof(properties->label));
    properties->displayIndex = static_cast<int16_t>(index);
    properties->flags = kVstParameterSupportsDisplayIndex;
    if (descriptor->isSwitch)
        properties->flags |= kVstParameterIsSwitch;
    return true;
}

// ---------------------------------------------------------------------------------
// Programs and state

void CCorvelAudioEffectX::getProgramName(char* name)
{
    copyText(name, core->programName(), corvel::kProgramNameSize);
}

bool CCorvelAudioEffectX::getProgramNameIndexed(int32_t /*category*/, int32_t index, char* text)
{
    const char* name = core->programName(index);
    if (name == nullptr)
        return false;
    copyText(text, name, corvel::kProgramNameSize);
    return true;
}

int32_t CCorvelAudioEffectX::beginLoadBank(void* /*bank*/)
{
    return masterVersion >= 2300 ? 1 : 0;
}

int32_t CCorvelAudioEffectX::beginLoadProgram(void* /*program*/)
{
    return masterVersion >= 2300 ? 1 : 0;
}

// ---------------------------------------------------------------------------------
// Identity and host requests

bool CCorvelAudioEffectX::getEffectName(char* name)
{
    copyText(name, core->effectName(), kVstMaxEffectNameLen);
    return true;
}

bool CCorvelAudioEffectX::getVendorString(char* text)
{
    copyText(text, core->vendorName(), kVstMaxVendorStrLen);
    return true;
}

bool CCorvelAudioEffectX::getProductString(char* text)
{
    copyText(text, core->productName(), kVstMaxProductStrLen);
    return true;
}

int32_t CCorvelAudioEffectX::canDo(char* text)
{
    const bool mono = core->getMaxChannels() == 1;
    if (std::strcmp(text, "1in1out") == 0 || std::strcmp(text, "bypass") == 0)
        return 1;
    if (std::strcmp(text, "2in2out") == 0)
        return !mono || std::strcmp(hostProduct, "TCAU") == 0 ? 1 : -1;
    if (std::strcmp(text, "1in2out") == 0)
        return mono ? -1 : 1;
    return 0;
}

bool CCorvelAudioEffectX::fillPinProperties(int32_t count, int32_t index, VstPinProperties* properties,
                                            bool isOutput) const
{
    properties->flags = 0;
    if (index >= count || index < 0)
        return false;
    if (count == 2 && core->getMaxChannels() == 2) {
        properties->flags = kVstPinIsActive | kVstPinUseSpeaker;
        properties->arrangementType = kSpeakerArrStereo;
        if (index == 0) {
            properties->flags |= kVstPinIsStereo;
            copyText(properties->label, isOutput ? "Stereo Out" : "Stereo In", sizeof(properties->label));
        }
        return true;
    }
    copyText(properties->label, isOutput ? "Mono Out" : "Mono In", sizeof(properties->label));
    properties->flags = kVstPinIsActive | kVstPinUseSpeaker;
    properties->arrangementType = kSpeakerArrMono;
    return true;
}

bool CCorvelAudioEffectX::getInputProperties(int32_t index, VstPinProperties* properties)
{
    int32_t inputs = 0;
    int32_t outputs = 0;
    core->refreshChannels(inputs, outputs);
    return fillPinProperties(inputs, index, properties, false);
}

bool CCorvelAudioEffectX::getOutputProperties(int32_t index, VstPinProperties* properties)
{
    int32_t inputs = 0;
    int32_t outputs = 0;
    core->refreshChannels(inputs, outputs);
    return fillPinProperties(outputs, index, properties, true);
}

bool CCorvelAudioEffectX::setBypass(bool onOff)
{
    core->setBypass(onOff);
    return true;
}

intptr_t CCorvelAudioEffectX::vendorSpecific(int32_t index, intptr_t value, void* /*ptr*/, float opt)
{
    if (index == kWheelIndex && value == kWheelValue)
        return core->editorWheel(opt) ? 1 : 0;
    if (index == kScaleIndex && value == kScaleValue)
        return core->setEditorScale(opt) ? 1 : 0;
    return 0;
}

// ---------------------------------------------------------------------------------
// The effect's host

void CCorvelAudioEffectX::parameterEdited(int32_t index, float value)
{
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

bool CCorvelAudioEffectX::productName(char* text, size_t size)
{
    char answer[CCorvelEffect::kHostTextSize] = {};
    const bool known = getHostProductString(answer);
    copyText(text, answer, size);
    return known;
}

bool CCorvelAudioEffectX::vendorName(char* text, size_t size)
{
    char answer[CCorvelEffect::kHostTextSize] = {};
    const bool known = getHostVendorString(answer);
    copyText(text, answer, size);
    return known;
}

bool CCorvelAudioEffectX::channelConnected(bool output, int32_t index)
{
    return output ? isOutputConnected(index) : isInputConnected(index);
}
