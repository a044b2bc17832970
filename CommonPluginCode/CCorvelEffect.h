#pragma once
// The reusable effect framework, the core every plug-in format face drives: the
// open/resume state machine, channel negotiation, processing and bypass, the parameter
// model, programs, state and error reporting. It knows no plug-in format: it reports to
// its host through corvel::EffectHost. A product effect derives from it and fills in
// the hooks.

#include <atomic>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <vector>

#include "CommonPluginCode/CEffectObserver.h"
#include "CommonPluginCode/CPresetBarObserver.h"
#include "CommonPluginCode/EffectEditor.h"
#include "CommonPluginCode/EffectHost.h"
#include "CommonPluginCode/EffectProgram.h"
#include "CommonPluginCode/ParameterDescriptor.h"

/// Construction arguments a product effect hands to the framework.
struct CorvelEffectConfig {
    int32_t programCount;
    int32_t parameterCount;
    uint32_t programChunkId;
    uint32_t alternateProgramChunkId;
    uint32_t chunkVersion;
    uint32_t bankChunkId;
    const char* productShortName;
    /// The effect's name and product name as hosts list them, and its version as one
    /// number (1.3.1 is 1301).
    const char* effectName = "";
    const char* productName = "";
    int32_t vendorVersion = 0;
    /// The four-character code hosts that list effects by code know it by.
    int32_t uniqueId = 0;
    const corvel::ParameterDescriptor* parameterTable;
    int32_t storedParameterCount;   ///< -1: all parameters
    /// Channels of the effect: 1 or 2.
    int32_t channels = 2;
};

/// Framework layer of an effect. The host calls the processing entries on its audio
/// thread and every other request on its UI thread; automation may come from a third
/// thread. Values crossing threads are relaxed atomics; no lock is taken.
class CCorvelEffect {
public:
    static constexpr int32_t kMaxPrograms = 64;
    static constexpr size_t kHostTextSize = 256;
    /// The maker's name, as hosts list it.
    static constexpr const char* kVendorName = "Kelt Corvel";

    /// Reports to `host`, which outlives the effect.
    CCorvelEffect(corvel::EffectHost& host, const CorvelEffectConfig& config);
    virtual ~CCorvelEffect();
    CCorvelEffect(const CCorvelEffect&) = delete;
    CCorvelEffect& operator=(const CCorvelEffect&) = delete;

    /// Whom the effect tells what it does (edits, gestures, latency, size requests). [any thread]
    corvel::EffectHost& effectHost() const { return *host; }
    int32_t getParameterCount() const { return parameterCount; }
    int32_t getProgramCount() const { return programCount; }

    // -- Identity [any thread] --------------------------------------------------------
    const char* effectName() const { return nameText; }
    const char* productName() const { return productText; }
    const char* vendorName() const { return kVendorName; }
    int32_t vendorVersion() const { return versionNumber; }
    int32_t uniqueId() const { return identifier; }

    // -- State machine [main thread] ------------------------------------------------
    virtual void open();
    virtual void close();
    virtual void suspend();
    virtual void resume();
    /// A rate that is not a positive finite number is ignored.
    virtual void setSampleRate(float rate);
    virtual void setBlockSize(int32_t size);
    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }
    /// The channels the host connects now (see EffectHost::channelConnected), capped at the
    /// effect's; a running effect restarts when they changed.
    void refreshChannels(int32_t& inputs, int32_t& outputs);
    /// The latency in frames the effect reports once it runs at `rate`, without starting it.
    virtual int32_t latencyAt(double /*rate*/) const { return 0; }
    /// Runs with at most `channels` from now on: suspends, caps and resumes. [main thread,
    /// or inside the first processing call after a resume]
    void limitChannels(int32_t channels);

    // -- Processing [audio thread] --------------------------------------------------
    /// True once after each resume, for a host's rules that look at the first block's
    /// buffers; clears the mark.
    bool takeFirstProcess()
    {
        if (!firstProcessPending.load(std::memory_order_relaxed))
            return false;
        firstProcessPending.store(false, std::memory_order_relaxed);
        return true;
    }
    /// Replaces the outputs with the processed inputs (in place allowed).
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames);
    /// Accumulating entry: adds the result to what the outputs hold.
    virtual void processAccumulating(float** inputs, float** outputs, int32_t frames);
    /// Forgets the audio processed so far (look-ahead, envelopes, DC estimate, meters;
    /// smoothed values at their targets), so that the next block sounds as a fresh
    /// instance's at the same settings. Programs and parameters stay; allocates nothing.
    /// [audio thread, between blocks]
    virtual void resetProcessing() {}

    // -- Bypass [any thread] --------------------------------------------------------
    /// The host's (or the options menu's) bypass: the inputs pass unchanged.
    virtual void setBypass(bool onOff);

    // -- Parameters [any thread] ----------------------------------------------------
    /// A value from the host; ignored while the user holds that parameter in the window.
    virtual void setParameter(int32_t index, float value);
    /// A value the effect sets itself (its window, a program): applied and told the host.
    virtual void setParameterAutomated(int32_t index, float value);
    virtual float getParameter(int32_t index);
    /// The user starts or ends an edit of parameter `index` (told the host).
    virtual void beginEdit(int32_t index);
    virtual void endEdit(int32_t index);
    /// The parameter's name and unit label; "" out of range.
    const char* parameterName(int32_t index) const;
    const char* parameterLabel(int32_t index) const;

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
    /// normalised `value`, the current one or any other; the same text every face shows
    /// once the value is set. Cut to `size` bytes and terminated; false out of range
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
    /// Selects and applies program `program`; out of range is ignored.
    virtual void setProgram(int32_t program);
    int32_t getProgram() const { return curProgram.load(std::memory_order_relaxed); }
    /// Names the playing program (cut to a program name's length).
    virtual void setProgramName(const char* name);
    /// The playing program's name, and program `index`'s (null out of range).
    const char* programName() const;
    const char* programName(int32_t index) const;
    /// Sends every stored value through setParameterAutomated, in index order.
    virtual void applyProgram(corvel::EffectProgram& program);
    corvel::EffectProgram* programAt(int32_t index) const;

    // -- State chunks [main thread] -------------------------------------------------
    /// Program chunk (isPreset) or bank chunk; *data stays valid until the next request.
    virtual int32_t getChunk(void** data, bool isPreset);
    /// Loads a chunk; answers 1, or 0 when refused (state unchanged). The bytes are not changed.
    virtual int32_t setChunk(void* data, int32_t byteSize, bool isPreset);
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

    // -- The editor window [main thread] ---------------------------------------------
    /// The effect takes ownership of the editor and deletes it when it ends. Null lets go
    /// of the editor it has without deleting it (an editor whose code goes away first).
    void setEditor(corvel::EffectEditor* newEditor);
    corvel::EffectEditor* getEditor() const { return editor; }
    /// The window as the host's requests drive it; none of these throws. A modal dialog the
    /// editor opens (the save dialog on Windows) runs the host's message loop, and with it
    /// the host's idle timer: an idle from inside the editor's own idle is skipped, and a
    /// close asked for then waits until it returns.
    /// The window's size in pixels; false without an editor or a size.
    bool editorWindowSize(int32_t& width, int32_t& height);
    /// Opens the window inside the host's window `parent`; false when it cannot.
    bool openEditorWindow(void* parent);
    /// The window's regular turn (input, drawing, meters).
    void idleEditorWindow();
    void closeEditorWindow();
    /// A key for the window (see EffectEditor::keyDown); false when it did not use it.
    bool editorKey(bool down, int32_t character, uint8_t virtualKey, uint8_t modifiers);
    bool setEditorKnobMode(int32_t mode);
    /// The mouse wheel over the window, in steps, as a host reports it.
    bool editorWheel(float distance);
    /// The host's scale for the editor's window (1.0 = 100 %); false without an editor or
    /// for a value it does not take.
    bool setEditorScale(float scale);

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
    /// The options menu's chunk compatibility choice: states are always chunks, so nothing
    /// changes.
    virtual void setChunkCompatibility(bool /*compatible*/) {}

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
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
    /// The current program: set on the main thread, read by parameter changes on any.
    std::atomic<int32_t> curProgram{0};
    const corvel::ParameterDescriptor* parameterTable;
    CompareState compareState;
    std::FILE* presetFile = nullptr;
    CPresetBarObserver** browserLink = nullptr;
    CEffectObserver* observer = nullptr;
    NewerVersionAnswer newerVersionAnswer = NewerVersionAnswer::Ask;
    bool lastLoadNewer = false;

private:
    corvel::EffectHost* host;
    corvel::EffectEditor* editor = nullptr;
    bool editorIdleRunning = false;
    bool editorClosePending = false;
    const char* nameText;
    const char* productText;
    int32_t versionNumber;
    int32_t identifier;

    void runProcess(float** inputs, float** outputs, int32_t frames, bool replacing);
    bool validParameter(int32_t index) const { return index >= 0 && index < parameterCount; }
};
