#pragma once
// The reusable effect framework: host requests, the open/resume state machine,
// channel negotiation, processing entry and bypass, the parameter model, programs
// and error reporting. A product effect derives from it and fills in the hooks.

#include <atomic>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <vector>

#include "CommonPluginCode/CEffectObserver.h"
#include "CommonPluginCode/CPresetBarObserver.h"
#include "CommonPluginCode/EffectHost.h"
#include "CommonPluginCode/EffectProgram.h"
#include "CommonPluginCode/ParameterDescriptor.h"
#include "sdk/AudioEffectX.h"

/// Construction arguments a product effect hands to the framework.
struct CorvelEffectConfig {
    int32_t programCount;
    int32_t parameterCount;
    uint32_t programChunkId;
    uint32_t alternateProgramChunkId;
    uint32_t chunkVersion;
    uint32_t bankChunkId;
    const char* productShortName;
    const corvel::ParameterDescriptor* parameterTable;
    int32_t storedParameterCount;   ///< -1: all parameters
    /// Channels of the effect: 1 or 2, or 0 to follow the module's file name (a name
    /// holding "Mono" makes a one-channel effect).
    int32_t channels = 0;
};

/// Framework layer of an effect. The host calls the processing entries on its audio
/// thread and every other request on its UI thread; automation may come from a third
/// thread. Values crossing threads are relaxed atomics; no lock is taken.
class CCorvelAudioEffectX : public AudioEffectX {
public:
    static constexpr int32_t kMaxPrograms = 64;
    static constexpr size_t kHostTextSize = 256;
    /// The maker's name, as hosts list it.
    static constexpr const char* kVendorName = "Kelt Corvel";

    /// Reports to `host`, or, without one, to the VST2 host behind `audioMaster`.
    CCorvelAudioEffectX(audioMasterCallback audioMaster, const CorvelEffectConfig& config,
                        corvel::EffectHost* host = nullptr);
    ~CCorvelAudioEffectX() override;

    /// Whom the effect tells what it does (edits, gestures, latency, size requests). [any thread]
    corvel::EffectHost& effectHost() const { return *host; }
    int32_t getParameterCount() const { return parameterCount; }
    int32_t getProgramCount() const { return programCount; }
    /// The host's scale for the editor's window (1.0 = 100 %); false without an editor or
    /// for a value it does not take. [main thread]
    bool setEditorScale(float scale);

    // -- State machine [main thread] ------------------------------------------------
    void open() override;
    void close() override;
    void suspend() override;
    void resume() override;
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;

    // -- Processing [audio thread] --------------------------------------------------
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    void process(float** inputs, float** outputs, int32_t frames) override;
    /// Accumulating entry: adds the result to what the outputs hold.
    virtual void processAccumulating(float** inputs, float** outputs, int32_t frames);
    /// Forgets the audio processed so far (look-ahead, envelopes, DC estimate, meters;
    /// smoothed values at their targets), so that the next block sounds as a fresh
    /// instance's at the same settings. Programs and parameters stay; allocates nothing.
    /// [audio thread, between blocks]
    virtual void resetProcessing() {}

    // -- Host requests [main thread] ------------------------------------------------
    bool getVendorString(char* text) override;
    int32_t canDo(char* text) override;
    bool getInputProperties(int32_t index, VstPinProperties* properties) override;
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;
    bool setSpeakerArrangement(void* input, void* output) override;
    bool setBypass(bool onOff) override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    int32_t beginLoadBank(void* bank) override;
    int32_t beginLoadProgram(void* program) override;

    // -- Parameters [any thread] ----------------------------------------------------
    void setParameter(int32_t index, float value) override;
    void setParameterAutomated(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    bool beginEdit(int32_t index) override;
    bool endEdit(int32_t index) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    bool getParameterProperties(int32_t index, VstParameterProperties* properties) override;
    bool canParameterBeAutomated(int32_t index) override;

    /// The single set path: NaN becomes the default, clamp to 0..1, store, tell the
    /// derived effect (when open) and the editor.
    virtual void applyParameter(int32_t index, float value);
    virtual float getParameterDefault(int32_t index) const;
    /// Last real value the derived effect computed for a parameter; 0 out of range.
    virtual float getRealValue(int32_t index) const;
    virtual int32_t mapIndex(int32_t index) const { return index; }
    virtual double toRealValue(float v, float minValue, float maxValue, int16_t curve, bool stretch) const;
    virtual double stretchValue(double v) const;
    virtual bool customParameterDisplay(int32_t /*index*/, float /*value*/, char* /*text*/) { return false; }
    /// Host display text (without the unit label) that the parameter would show at the
    /// normalised `value`, the current one or any other; the same text getParameterDisplay
    /// gives once the value is set. Cut to `size` bytes and terminated; false out of range
    /// or for a NaN value. [any thread]
    bool formatParameterValue(int32_t index, float value, char* text, size_t size);
    /// Normalised value of text a user typed for a parameter: a number in the parameter's
    /// units, read by the read-outs' rule (a range that ends at 0 takes a magnitude as a
    /// cut), or for a switch also its display words ("In", "Out", "On", "Off"). False,
    /// and *value untouched, when the text holds neither. [any thread]
    bool parseParameterText(int32_t index, const char* text, float* value) const;
    virtual void enableParameterUpdates() { parameterUpdatesEnabled.store(true, std::memory_order_relaxed); }
    virtual void disableParameterUpdates() { parameterUpdatesEnabled.store(false, std::memory_order_relaxed); }

    // -- Programs [main thread] -----------------------------------------------------
    void setProgram(int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    /// Sends every stored value through setParameterAutomated, in index order.
    virtual void applyProgram(corvel::EffectProgram& program);
    corvel::EffectProgram* programAt(int32_t index) const;

    // -- State chunks [main thread] -------------------------------------------------
    /// Program chunk (isPreset) or bank chunk; *data stays valid until the next request.
    int32_t getChunk(void** data, bool isPreset) override;
    /// Loads a chunk; answers 1, or 0 when refused (state unchanged). The bytes are not changed.
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;
    int32_t getProgramChunkSize() const { return programChunkSize; }
    int32_t getBankChunkSize() const { return bankChunkSize; }

    // -- A/B compare [main thread] --------------------------------------------------
    /// The current setting becomes the other compare slot as well.
    virtual void snapshotToCompare();
    virtual bool copyToCompare();
    /// Exchanges the current setting and the other compare slot.
    virtual bool swapCompare();
    struct CompareState {
        uint8_t slotAClean = 1;
        uint8_t slotBClean = 1;
        int32_t activeSlot = 0;
    };
    virtual void setCompareState(const CompareState& state) { compareState = state; }
    virtual CompareState getCompareState() const { return compareState; }

    // -- Preset files [main thread] -------------------------------------------------
    /// Size of the error text buffer the preset file operations write into.
    static constexpr size_t kErrorTextSize = 40;
    /// Writes the current program to a preset file, named after the file. The file is
    /// replaced only once the whole content is written. error: kErrorTextSize bytes.
    virtual bool savePresetFile(const char* path, char* error);
    /// Reads a preset file into the current program; false when nothing was loaded.
    /// error: kErrorTextSize bytes, set to the reason, or to "" when the user declined
    /// a file from a newer version (the question was the message; show no other).
    virtual bool loadPresetFile(const char* path, char* error);
    /// Called once a preset file was loaded other than through the editor's Load menu (a
    /// host's preset browser): `path` is the file's, or a path inside the presets folder
    /// (a factory preset's "<Folder>/<Name>.kpt"). An open window's preset bar selects and
    /// shows it as its Load menu would. With the window closed, the program takes the name
    /// the bar gives it when the window closes after such a load: the file's own, so the
    /// next window finds the file by it.
    void presetFileLoaded(const char* path);
    /// How the next program chunk from a newer version is treated: asked in the
    /// platform's box (the default), loaded, or declined without asking. A window that asks
    /// the question itself declines first, asks, then loads with the answer. Holds for
    /// one program load, then asking is back. [main thread]
    enum class NewerVersionAnswer { Ask, Load, Decline };
    void answerNewerVersion(NewerVersionAnswer answer) { newerVersionAnswer = answer; }
    /// Whether the last program load declined a chunk from a newer version.
    bool lastLoadWasNewer() const { return lastLoadNewer; }
    /// The question asked before a program from a newer version is loaded.
    static const char* newerVersionQuestion();
    virtual void deletePresetFile(const char* path, char* error);

    // -- Editor queries -------------------------------------------------------------
    /// [main thread] True when fresh meter values may exist; clears the mark.
    virtual bool hasProcessedSinceQuery();
    /// [main thread] Shows "<name>: Fatal Error Occured" unless code is 0 or -2.
    virtual bool reportError(int32_t code);
    /// [main thread] Shows a latched processing error once per open/resume.
    virtual void reportLatchedError();
    virtual bool isInitialised() const { return initialised; }
    virtual int32_t getActiveOutputs() const { return activeOutputs.load(std::memory_order_relaxed); }
    virtual void setNoLatencyMode(bool on);
    virtual bool getNoLatencyMode() const { return noLatencyMode; }
    virtual void setChunkCompatibility(bool compatible);

    /// The descriptor of a parameter; null out of range.
    const corvel::ParameterDescriptor* parameterDescriptor(int32_t index) const
    {
        return validParameter(index) && parameterTable != nullptr ? &parameterTable[index] : nullptr;
    }

    bool isOpened() const { return isOpen; }
    bool isRunning() const { return isResumed.load(std::memory_order_relaxed); }
    bool isBypassed() const { return bypassed.load(std::memory_order_relaxed); }
    int32_t getMaxChannels() const { return maxChannels.load(std::memory_order_relaxed); }
    int32_t getActiveInputs() const { return activeInputs.load(std::memory_order_relaxed); }

    void setObserver(CEffectObserver* newObserver) { observer = newObserver; }
    void setBrowserLink(CPresetBarObserver** link) { browserLink = link; }

protected:
    // -- Hooks for the derived effect -------------------------------------------------
    /// [audio thread] Processes one block; answers an error code, 0 = success.
    virtual int32_t processAudio(float** inputs, float** outputs, int32_t frames, bool replacing) = 0;
    virtual void bypassCopy(float** inputs, float** outputs, int32_t frames, bool replacing);
    /// [audio thread] Runs on the first processing call after each resume.
    virtual void onFirstProcess(float** /*inputs*/, float** /*outputs*/) {}
    virtual void onSampleRate(double /*rate*/) {}
    virtual void onBlockSize(int32_t /*size*/) {}
    virtual void updateLatency() {}
    /// Tells the host the latency in frames at the current rate.
    void reportLatency(int32_t samples) { host->latencyChanged(samples); }
    /// Derived effect's reaction to a parameter change (clamped normalised value).
    virtual void parameterChanged(int32_t /*index*/, float /*value*/) {}
    virtual int32_t resumeEngine(int32_t /*channels*/, bool /*channelsChanged*/) { return 0; }
    virtual int32_t onSuspend() { return 0; }
    virtual void afterProgramApplied() {}
    virtual int32_t initialise(int32_t channels);
    virtual int32_t beginInitialise(int32_t channels);
    virtual int32_t initialiseHook(int32_t /*channels*/) { return 0; }
    virtual int32_t finishInitialise() { return 0; }

    /// Writes the 256-byte extension area of a chunk (host order).
    virtual void writeStateExtension(uint8_t* /*area*/) const {}
    /// Reads the extension area of a loaded chunk (host order).
    virtual void readStateExtension(const uint8_t* /*area*/) {}
    /// Converts a record of an older chunk version in place; answers true when usable.
    virtual bool upgradeRecord(uint32_t /*version*/, uint8_t* /*record*/) { return true; }

    /// Preset file access; one file is open at most, only during a load or save.
    virtual bool openFile(const char* path, const char* mode);
    virtual bool closeFile();
    virtual size_t readFile(uint8_t* buffer, size_t count);
    /// True only when all count bytes were written.
    virtual bool writeFile(const uint8_t* data, size_t count);

    bool checkProgramId(uint32_t identifier) const;
    /// How a program chunk load ended.
    enum class ProgramLoad {
        Loaded,   ///< the chunk is now the current program
        Declined, ///< from a newer version, and the user chose not to load it; nothing changed
        Refused,  ///< not a program chunk of ours; nothing changed
    };
    /// Program chunk in host order (names still word-converted).
    ProgramLoad loadProgramData(uint8_t* chunk, int32_t size);
    bool loadBankData(uint8_t* chunk, int32_t size);
    void writeChunkHeader(uint8_t* destination, bool bank) const;
    void writeProgramChunk(uint8_t* destination) const;
    void writeBankChunk(uint8_t* destination) const;
    void prepareChunkForHost(uint8_t* chunk, bool bank) const;
    void prepareRecord(uint32_t version, uint8_t* record);
    /// The value a program may hold: NaN becomes the default, then clamped to 0..1.
    float sanitizedValue(int32_t index, float value) const;

    /// Consecutive connected pins from pin 0, capped at maxChannels; answers whether
    /// either count differs from the active one.
    bool computeChannelConfig(int32_t& inputs, int32_t& outputs);
    bool fillPinProperties(int32_t count, int32_t index, VstPinProperties* properties, bool isOutput) const;

    corvel::EffectProgram* currentProgram() const;
    CPresetBarObserver* presetBar() const { return browserLink != nullptr ? *browserLink : nullptr; }

    corvel::EffectProgram* programs[kMaxPrograms] = {};
    int32_t programChunkSize;
    int32_t bankChunkSize;
    int32_t programRecordSize;
    int32_t parameterCount;
    int32_t programCount;
    int32_t visibleParameterCount;
    int32_t storedParameterCount;
    uint32_t programChunkId;
    uint32_t alternateProgramChunkId;
    uint32_t chunkVersion;
    uint32_t bankChunkId;
    std::vector<uint8_t> transferBuffer;
    std::vector<uint8_t> compareBuffer;
    std::vector<uint8_t> swapBuffer;
    std::vector<uint8_t> bankBuffer;
    std::vector<uint8_t> loadBuffer;   ///< private copy of a chunk being loaded
    char productShortName[corvel::kProgramNameSize] = {};
    bool initialised = false;
    bool isOpen = false;
    std::atomic<bool> isResumed{false};
    std::atomic<bool> bypassed{false};
    bool sampleRateChanged = false;
    bool blockSizeChanged = false;
    std::atomic<bool> firstProcessPending{false};
    bool inEngineResume = false;
    std::atomic<int32_t> activeInputs{2};
    std::atomic<int32_t> activeOutputs{2};
    std::atomic<int32_t> maxChannels{2};
    std::unique_ptr<std::atomic<bool>[]> editHeld;
    std::atomic<bool> parameterUpdatesEnabled{true};
    bool noLatencyMode = false;
    std::atomic<bool> processedSinceQuery{false};
    std::atomic<bool> errorReported{false};
    std::unique_ptr<std::atomic<float>[]> realValues;
    std::atomic<int32_t> errorLatch{0};
    float switchThreshold = 0.5f;
    char hostProduct[kHostTextSize] = {};
    int32_t masterVersion = 1;
    char hostVendor[kHostTextSize] = {};
    int32_t hostVendorVersion = 0;
    const corvel::ParameterDescriptor* parameterTable;
    CompareState compareState;
    std::FILE* presetFile = nullptr;
    CPresetBarObserver** browserLink = nullptr;
    CEffectObserver* observer = nullptr;
    NewerVersionAnswer newerVersionAnswer = NewerVersionAnswer::Ask;
    bool lastLoadNewer = false;

private:
    class AudioMasterHost;
    std::unique_ptr<AudioMasterHost> masterHost;
    corvel::EffectHost* host;

    void runProcess(float** inputs, float** outputs, int32_t frames, bool replacing);
    bool validParameter(int32_t index) const { return index >= 0 && index < parameterCount; }
};
