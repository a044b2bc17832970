#pragma once
// Base class of an effect instance: owns the AEffect record the host sees, turns the
// host's dispatcher opcodes into virtual calls and wraps the host callback.

#include <atomic>
#include <cstdint>

#include "formats/vst2/AEffEditor.h"
#include "formats/vst2/AEffect.h"

/// The plug-in interface's effect base. Defaults: sample rate 44100 Hz, block size 1024,
/// program 0, one input and two outputs, replacing processing announced, version 1.
/// No exception leaves the static entries that the host calls.
class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    /// The record handed to the host; valid for the life of the effect.
    AEffect* getAeffect() { return &cEffect; }

    /// [main thread] Decodes one host request. effClose destroys the effect.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t size) { blockSize = size; }
    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }

    /// [audio thread] Replacing and accumulating processing entries.
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames) = 0;
    virtual void process(float** /*inputs*/, float** /*outputs*/, int32_t /*frames*/) {}

    /// [any thread] Parameters as normalised values 0..1.
    virtual void setParameter(int32_t /*index*/, float /*value*/) {}
    virtual float getParameter(int32_t /*index*/) { return 0.0f; }
    virtual void setParameterAutomated(int32_t index, float value);

    virtual void setProgram(int32_t program) { curProgram.store(program, std::memory_order_relaxed); }
    virtual int32_t getProgram() { return curProgram.load(std::memory_order_relaxed); }
    virtual void setProgramName(char* /*name*/) {}
    virtual void getProgramName(char* name) { name[0] = 0; }

    virtual void getParameterLabel(int32_t /*index*/, char* text) { text[0] = 0; }
    virtual void getParameterDisplay(int32_t /*index*/, char* text) { text[0] = 0; }
    virtual void getParameterName(int32_t /*index*/, char* text) { text[0] = 0; }

    /// Opaque state: *data stays owned by the effect until the next request.
    virtual int32_t getChunk(void** /*data*/, bool /*isPreset*/) { return 0; }
    virtual int32_t setChunk(void* /*data*/, int32_t /*byteSize*/, bool /*isPreset*/) { return 0; }

    /// The effect takes ownership of the editor and sets the has-editor flag.
    void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor; }

    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }
    void canProcessReplacing(bool state);
    void programsAreChunks(bool state);
    /// Latency in samples, read by the host from the record.
    void setInitialDelay(int32_t delay) { cEffect.initialDelay = delay; }

    /// Host's VST version; 1 when the host answers 0.
    intptr_t getMasterVersion();
    /// Asks the host to make the editor's window `width` × `height` pixels
    /// (audioMasterSizeWindow); false when the host does not. [main thread]
    bool sizeWindow(int32_t width, int32_t height);
    virtual bool beginEdit(int32_t index);
    virtual bool endEdit(int32_t index);

protected:
    /// Calls the host callback; 0 without a callback.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
    int32_t numPrograms;
    int32_t numParams;
    /// The current program: set on the main thread, read by parameter changes on any.
    std::atomic<int32_t> curProgram{0};
    AEffect cEffect{};

private:
    static intptr_t dispatchEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);
    static void processEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void processReplacingEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void setParameterEntry(AEffect* effect, int32_t index, float value);
    static float getParameterEntry(AEffect* effect, int32_t index);
};
