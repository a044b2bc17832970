#pragma once
// The VST2 face of the effect framework: it owns one effect, answers the host's dispatcher
// requests through the effect's typed calls, and plays the effect's host over the
// host's callback. Every rule only VST2 hosts need lives here.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "CommonPluginCode/CCorvelEffect.h"
#include "CommonPluginCode/EffectHost.h"
#include "formats/vst2/AudioEffectX.h"

/// Makes the effect a VST2 face drives: `channels` 1 or 2, reporting to `host`; null when
/// it cannot. Never throws.
using CreateCorvelEffect = CCorvelEffect* (*)(corvel::EffectHost& host, int32_t channels);

/// One effect instance as a VST2 host sees it. The host ends it with effClose, which
/// deletes the face and with it the effect. Threads as the effect's: processing on the
/// host's audio thread, everything else on its user-interface thread.
class CCorvelAudioEffectX : public AudioEffectX, private corvel::EffectHost {
public:
    /// A `channels` of 0 follows the module's file name: a name holding "Mono" makes a
    /// one-channel effect.
    static constexpr int32_t kChannelsByModuleName = 0;

    /// Makes the face and its effect with `create`; null when either cannot be made.
    /// Never throws. [main thread]
    static CCorvelAudioEffectX* make(audioMasterCallback master, CreateCorvelEffect create, int32_t channels);
    ~CCorvelAudioEffectX() override;

    /// The effect this face drives; it lives as long as the face.
    CCorvelEffect& effect() const { return *core; }

    // -- State machine [main thread] ------------------------------------------------
    void open() override { core->open(); }
    void close() override { core->close(); }
    void suspend() override { core->suspend(); }
    void resume() override { core->resume(); }
    void setSampleRate(float rate) override { core->setSampleRate(rate); }
    void setBlockSize(int32_t size) override { core->setBlockSize(size); }

    // -- Processing [audio thread] --------------------------------------------------
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    void process(float** inputs, float** outputs, int32_t frames) override;

    // -- Parameters [any thread] ----------------------------------------------------
    void setParameter(int32_t index, float value) override { core->setParameter(index, value); }
    void setParameterAutomated(int32_t index, float value) override { core->setParameterAutomated(index, value); }
    float getParameter(int32_t index) override { return core->getParameter(index); }
    /// The effect's own edit brackets (held against host automation, told the host).
    bool beginEdit(int32_t index) override;
    bool endEdit(int32_t index) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    bool getParameterProperties(int32_t index, VstParameterProperties* properties) override;

    // -- Programs and state [main thread] -------------------------------------------
    void setProgram(int32_t program) override { core->setProgram(program); }
    int32_t getProgram() override { return core->getProgram(); }
    void setProgramName(char* name) override { core->setProgramName(name); }
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    int32_t getChunk(void** data, bool isPreset) override { return core->getChunk(data, isPreset); }
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override
    {
        return core->setChunk(data, byteSize, isPreset);
    }
    int32_t beginLoadBank(void* bank) override;
    int32_t beginLoadProgram(void* program) override;

    // -- Identity and host requests [main thread] -----------------------------------
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return core->vendorVersion(); }
    int32_t getPlugCategory() override { return kPlugCategEffect; }
    int32_t canDo(char* text) override;
    bool getInputProperties(int32_t index, VstPinProperties* properties) override;
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;
    bool setBypass(bool onOff) override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;

private:
    class EditorBridge;

    CCorvelAudioEffectX(audioMasterCallback master, int32_t channels);

    // -- The effect's host [the thread the effect reports from] ---------------------
    void parameterEdited(int32_t index, float value) override;
    // VST2 hosts have always been told every value again at each resume.
    void parameterRestated(int32_t index, float value) override { parameterEdited(index, value); }
    bool gestureBegan(int32_t index) override { return AudioEffect::beginEdit(index); }
    bool gestureEnded(int32_t index) override { return AudioEffect::endEdit(index); }
    // The host reads the latency from the record at each resume.
    void latencyChanged(int32_t samples) override { setInitialDelay(samples); }
    bool resizeRequested(int32_t width, int32_t height) override { return sizeWindow(width, height); }
    bool productName(char* text, size_t size) override;
    bool vendorName(char* text, size_t size) override;
    int32_t vendorVersion() override { return getHostVendorVersion(); }
    bool channelConnected(bool output, int32_t index) override;

    /// One host hands a stereo pair whose first channel is processed in place and whose
    /// second is not: it really offers one channel, so the effect settles on mono. Looked
    /// at in the first processing call after each resume. [audio thread]
    void firstBlockRule(float** inputs, float** outputs);
    bool fillPinProperties(int32_t count, int32_t index, VstPinProperties* properties, bool isOutput) const;

    std::unique_ptr<CCorvelEffect> core;
    int32_t channelCount;
    char hostProduct[CCorvelEffect::kHostTextSize] = {};
    int32_t masterVersion = 1;
    int32_t hostVendorVersion = 0;
};
