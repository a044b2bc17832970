#pragma once
// The 2.x extension of the effect base: identity, capabilities, pins, parameter
// properties, bypass and the host information queries.

#include <cstdint>

#include "formats/vst2/AudioEffect.h"

/// Effect base with the 2.x requests. Every query answers "not supported" (0 / false)
/// until a derived class overrides it.
class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    virtual bool getEffectName(char* /*name*/) { return false; }
    virtual bool getVendorString(char* /*text*/) { return false; }
    virtual bool getProductString(char* /*text*/) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual int32_t getPlugCategory() { return kPlugCategUnknown; }
    virtual int32_t getVstVersion() { return 2400; }
    /// 1 = can do, -1 = cannot, 0 = does not know.
    virtual int32_t canDo(char* /*text*/) { return 0; }
    virtual intptr_t vendorSpecific(int32_t /*index*/, intptr_t /*value*/, void* /*ptr*/, float /*opt*/) { return 0; }
    virtual int32_t getTailSize() { return 0; }

    virtual bool getInputProperties(int32_t /*index*/, VstPinProperties* /*properties*/) { return false; }
    virtual bool getOutputProperties(int32_t /*index*/, VstPinProperties* /*properties*/) { return false; }
    virtual bool setSpeakerArrangement(void* /*input*/, void* /*output*/) { return false; }
    /// Both pointers receive the arrangements (null when the effect has none).
    virtual bool getSpeakerArrangement(void** input, void** output);
    virtual bool setBypass(bool /*onOff*/) { return false; }

    virtual bool getParameterProperties(int32_t /*index*/, VstParameterProperties* /*properties*/) { return false; }
    virtual bool canParameterBeAutomated(int32_t /*index*/) { return true; }
    virtual bool string2parameter(int32_t /*index*/, char* /*text*/) { return false; }
    virtual bool getProgramNameIndexed(int32_t /*category*/, int32_t /*index*/, char* /*text*/) { return false; }

    virtual int32_t beginLoadBank(void* /*bank*/) { return 0; }
    virtual int32_t beginLoadProgram(void* /*program*/) { return 0; }

    /// Host queries. The text buffers must hold kVstMaxVendorStrLen characters.
    bool getHostVendorString(char* text);
    bool getHostProductString(char* text);
    int32_t getHostVendorVersion();
    /// True when the host reports the pin connected (audioMasterPinConnected answers 0).
    bool isInputConnected(int32_t input);
    bool isOutputConnected(int32_t output);
    bool ioChanged();
};
