/*
 * Runs the life of a plug-in effect between the host and a derived product effect: start-up, audio
 * blocks, parameters, programs and error messages. Open initialises the engine and applies the
 * defaults, resume fits it to the connected channels, and only then do audio blocks reach the
 * derived effect's processing hook. Parameter writes meet in applyParameter, which stores them in
 * the current program and then tells the derived effect and the window's observer. The audio
 * thread never shows an error: it latches a code that the main thread reports later.
 */
#include "CommonPluginCode/CCorvelAudioEffectX.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CommonPluginCode/ParameterCurves.h"
#include "CommonPluginCode/ParameterText.h"
#include "platform/MessageBox.h"
#include "platform/ModulePath.h"

namespace {

// vendorSpecific treats a request as a wheel turn only when both codes of this pair match; opt
// then goes to the editor as the amount.
constexpr int32_t kWheelIndex = fourCharCode('s', 't', 'C', 'A');
constexpr int32_t kWheelValue = fourCharCode('W', 'h', 'e', 'e');
// The window scale message of hosts that zoom plug-in windows on dense screens: the scale
// factor in opt (1.0 = 100 %). The other formats' faces call setEditorScale.
constexpr int32_t kScaleIndex = fourCharCode('P', 'r', 'e', 'S');
constexpr int32_t kScaleValue = fourCharCode('A', 'e', 'C', 's');
// The host asks with buffers of at least this many bytes for names, labels and texts.
constexpr size_t kParameterNameSize = 32;
constexpr size_t kParameterTextSize = kVstMaxParamStrLen;

/// Copies at most size - 1 characters and always terminates.
void copyText(char* destination, const char* source, size_t size)
{
    // The size must be at least 1, since size - 1 would wrap round at 0. With size 8, "Threshold"
    // becomes "Thresho": seven characters and the terminator.
    const size_t length = strnlen(source, size - 1);
    std::memcpy(destination, source, length);
    destination[length] = 0;
}

bool isMonoModule()
{
    // The search is case-sensitive, so "Mono" counts and "mono" does not. The constructor asks
    // this only when the configuration names neither one nor two channels.
    return platform::modulePath().find("Mono") != std::string::npos;
}

}  // namespace

/// The VST2 host behind the effect's audioMaster callback.
class CCorvelAudioEffectX::AudioMasterHost final : public corvel::EffectHost {
public:
    // Only a reference is kept. The effect owns this object through masterHost, so the reference
    // stays valid as long as the object lives.
    explicit AudioMasterHost(CCorvelAudioEffectX& owner) : effect(owner) {}

    void parameterEdited(int32_t index, float value) override
    {
        // Announces the value and stores nothing; setParameterAutomated has already applied it by
        // the time it calls here.
        effect.callHost(audioMasterAutomate, index, 0, nullptr, value);
    }
    // The qualified call matters: the effect's own beginEdit calls gestureBegan, so an unqualified
    // call would come back here without end. The same holds for endEdit below.
    bool gestureBegan(int32_t index) override { return effect.AudioEffectX::beginEdit(index); }
    bool gestureEnded(int32_t index) override { return effect.AudioEffectX::endEdit(index); }
    // The host reads the latency from the record at each resume.
    void latencyChanged(int32_t samples) override { effect.setInitialDelay(samples); }
    bool resizeRequested(int32_t width, int32_t height) override { return effect.sizeWindow(width, height); }
    bool productName(char* text, size_t size) override
    {
        // The host writes without knowing the caller's size, so it gets a full-size buffer first
        // and the text is cut afterwards. The zeroed buffer gives an empty text if the host writes
        // nothing.
        char answer[kHostTextSize] = {};
        const bool known = effect.getHostProductString(answer);
        copyText(text, answer, size);
        return known;
    }
    bool vendorName(char* text, size_t size) override
    {
        char answer[kHostTextSize] = {};
        const bool known = effect.getHostVendorString(answer);
        copyText(text, answer, size);
        return known;
    }
    int32_t vendorVersion() override { return effect.getHostVendorVersion(); }

private:
    CCorvelAudioEffectX& effect;
};

// The program count is clamped twice because the base class needs it before the members exist. The
// parameter table is kept by pointer and must outlive the effect. The program slots stay null
// here; until a derived effect fills them, parameters read as 0 and writes are not stored.
CCorvelAudioEffectX::CCorvelAudioEffectX(audioMasterCallback master, const CorvelEffectConfig& config,
                                         corvel::EffectHost* effectHost)
    : AudioEffectX(master, std::clamp(config.programCount, 1, kMaxPrograms), config.parameterCount),
      parameterCount(config.parameterCount),
      programCount(std::clamp(config.programCount, 1, kMaxPrograms)),
      visibleParameterCount(config.parameterCount),
      storedParameterCount(config.storedParameterCount < 0 ? config.parameterCount : config.storedParameterCount),
      programChunkId(config.programChunkId),
      alternateProgramChunkId(config.alternateProgramChunkId),
      chunkVersion(config.chunkVersion),
      bankChunkId(config.bankChunkId),
      parameterTable(config.parameterTable)
{
    // A host passed in is used but not owned. The adapter is built only without one, and host must
    // be set before the queries below go through it.
    if (effectHost == nullptr)
        masterHost = std::make_unique<AudioMasterHost>(*this);
    host = effectHost != nullptr ? effectHost : masterHost.get();
    host->productName(hostProduct, sizeof(hostProduct));
    masterVersion = static_cast<int32_t>(getMasterVersion());
    host->vendorName(hostVendor, sizeof(hostVendor));
    hostVendorVersion = host->vendorVersion();

    // Any value other than 1 or 2, not just 0, leaves the choice to the module's name.
    const int32_t channels = config.channels == 1 || config.channels == 2 ? config.channels
                                                                       : (isMonoModule() ? 1 : 2);
    maxChannels.store(channels, std::memory_order_relaxed);
    activeInputs.store(channels, std::memory_order_relaxed);
    activeOutputs.store(channels, std::memory_order_relaxed);
    setNumInputs(channels);
    setNumOutputs(channels);

    programsAreChunks(true);
    copyText(productShortName, config.productShortName != nullptr ? config.productShortName : "",
             sizeof(productShortName));

    // A record is 4 bytes for each stored parameter plus the name field: 20 stored parameters take
    // 80 bytes and the name. Both chunk sizes build on this, so it has to be computed first.
    programRecordSize = 4 * storedParameterCount + static_cast<int32_t>(corvel::kProgramNameSize);
    programChunkSize = programRecordSize + 264;
    bankChunkSize = programCount * programRecordSize + 288;
    // Each of these three holds one whole program chunk, so their sizes follow any change to the
    // record layout.
    transferBuffer.assign(static_cast<size_t>(programChunkSize), 0);
    compareBuffer.assign(static_cast<size_t>(programChunkSize), 0);
    swapBuffer.assign(static_cast<size_t>(programChunkSize), 0);
    bankBuffer.assign(static_cast<size_t>(bankChunkSize), 0);
    // setChunk copies up to one byte more than a bank, to see that a bank is too long.
    loadBuffer.assign(static_cast<size_t>(std::max(programChunkSize, bankChunkSize + 1)), 0);

    // The count is raised to 0 before the cast, because a negative one would turn into a huge
    // array size. The loop below then gives the atomics their starting values, as array new alone
    // does not promise them.
    editHeld.reset(new std::atomic<bool>[static_cast<size_t>(std::max(parameterCount, 0))]);
    realValues.reset(new std::atomic<float>[static_cast<size_t>(std::max(parameterCount, 0))]);
    for (int32_t i = 0; i < parameterCount; ++i) {
        editHeld[i].store(false, std::memory_order_relaxed);
        realValues[i].store(0.0f, std::memory_order_relaxed);
    }
}

CCorvelAudioEffectX::~CCorvelAudioEffectX()
{
    // A host may end the effect with its window still open: close the window while the
    // effect it reports to is still whole. The editor object itself goes with the base.
    if (editor != nullptr)
        editor->close();
    // The derived part is already gone here, so virtual calls reach this class's versions: a
    // derived onSuspend no longer runs. An effect that needs it must be closed before its own
    // destructor ends.
    if (isOpen)
        close();
    // Cleared only after close, which may still tell the observer about the suspension.
    observer = nullptr;
    // The effect owns its programs. Deleting a slot that was never filled is harmless, since it is
    // null.
    for (corvel::EffectProgram*& program : programs) {
        delete program;
        program = nullptr;
    }
}

// ---------------------------------------------------------------------------------
// State machine

int32_t CCorvelAudioEffectX::initialise(int32_t channels)
{
    // The second half runs only when the first answered 0; otherwise the first error code is
    // passed on unchanged.
    const int32_t result = beginInitialise(channels);
    return result != 0 ? result : finishInitialise();
}

int32_t CCorvelAudioEffectX::beginInitialise(int32_t channels)
{
    // Dropped before the hook runs, so a failed start leaves it false and the next resume tries
    // again. The callers, open and resume, set it on success.
    initialised = false;
    return initialiseHook(channels);
}

void CCorvelAudioEffectX::open()
{
    if (observer != nullptr)
        observer->engineReady(false);
    // An error still latched from processing stops this attempt. reportError clears the latch, so
    // a further call to open can go ahead.
    if (errorLatch.load(std::memory_order_relaxed) != 0) {
        reportError(errorLatch.load(std::memory_order_relaxed));
        return;
    }
    const int32_t result = initialise(activeInputs.load(std::memory_order_relaxed));
    if (result != 0) {
        if (observer != nullptr)
            observer->engineReady(false);
        // A result of -1 ends the attempt without a message; other codes go to reportError.
        if (result != -1)
            reportError(result);
        return;
    }
    errorLatch.store(0, std::memory_order_relaxed);
    initialised = true;
    // Must be set before the defaults are applied: applyParameter calls parameterChanged only on
    // an open effect, so the engine would otherwise miss them.
    isOpen = true;
    errorReported.store(false, std::memory_order_relaxed);
    if (observer != nullptr)
        observer->engineReady(true);
    // Uses setParameter rather than the automated path, so the host does not see the defaults as
    // user edits.
    for (int32_t i = 0; i < parameterCount; ++i)
        setParameter(i, getParameterDefault(i));
    // Taken after the defaults, so both compare slots start from the same setting.
    snapshotToCompare();
}

void CCorvelAudioEffectX::close()
{
    if (isResumed.load(std::memory_order_relaxed))
        suspend();
    // A pending error is dropped, so it cannot block the next open.
    errorLatch.store(0, std::memory_order_relaxed);
    isOpen = false;
    initialised = false;
}

void CCorvelAudioEffectX::suspend()
{
    if (observer != nullptr)
        observer->suspendedChanged(true);
    // isResumed falls only afterwards, so the hook still sees the effect as running. Its result is
    // ignored.
    onSuspend();
    isResumed.store(false, std::memory_order_relaxed);
}

void CCorvelAudioEffectX::resume()
{
    // A second resume without a suspend between does nothing. Code that wants a change picked up
    // must therefore suspend first, as the setters below do.
    if (!isOpen || isResumed.load(std::memory_order_relaxed))
        return;

    int32_t inputs = 0;
    int32_t outputs = 0;
    const bool channelsChanged = computeChannelConfig(inputs, outputs);
    if (channelsChanged) {
        // Stored before initialise and resumeEngine, which take their channel count from here.
        activeInputs.store(inputs, std::memory_order_relaxed);
        activeOutputs.store(outputs, std::memory_order_relaxed);
    }

    int32_t result = 0;
    // A new block size alone does not initialise again; it only reaches resumeEngine, where a
    // derived effect can still read blockSizeChanged. An earlier failure is retried because
    // initialised is false.
    if (channelsChanged || sampleRateChanged || !initialised) {
        result = initialise(activeOutputs.load(std::memory_order_relaxed));
        initialised = result == 0;
        if (observer != nullptr)
            observer->engineReady(initialised);
    }
    if (result == 0) {
        // Marks the span in which the derived effect restarts. A program set or renamed from
        // inside it leaves the preset bar's clean mark alone.
        inEngineResume = true;
        result = resumeEngine(activeOutputs.load(std::memory_order_relaxed), channelsChanged);
        inEngineResume = false;
    }
    // Cleared on failure too. If initialise failed, initialised stays false and makes the next
    // resume repeat it, so the flag is not needed for that.
    sampleRateChanged = false;
    blockSizeChanged = false;
    if (result == 0) {
        // Reached only on success. After a failure the effect stays suspended, and runProcess
        // returns without touching the outputs.
        isResumed.store(true, std::memory_order_relaxed);
        firstProcessPending.store(true, std::memory_order_relaxed);
        errorReported.store(false, std::memory_order_relaxed);
        if (observer != nullptr)
            observer->suspendedChanged(false);
    }
}

void CCorvelAudioEffectX::setSampleRate(float rate)
{
    // A rate that is not a positive finite number cannot drive the coefficients.
    if (!std::isfinite(rate) || rate <= 0.0f || rate == sampleRate)
        return;
    sampleRate = rate;
    onSampleRate(rate);
    if (initialised) {
        // Makes the next resume initialise again. Going from 44100 to 48000 while running does so
        // at once through the pair below; while suspended, the flag waits for the host's resume.
        sampleRateChanged = true;
        if (isResumed.load(std::memory_order_relaxed)) {
            suspend();
            resume();
        }
    }
}

void CCorvelAudioEffectX::setBlockSize(int32_t size)
{
    // An unchanged size returns early, which spares a running effect a needless restart.
    if (size == blockSize)
        return;
    blockSize = size;
    onBlockSize(size);
    if (initialised) {
        blockSizeChanged = true;
        if (isResumed.load(std::memory_order_relaxed)) {
            suspend();
            resume();
        }
    }
}

bool CCorvelAudioEffectX::computeChannelConfig(int32_t& inputs, int32_t& outputs)
{
    // Counts pins without a gap from pin 0. With capacity 2, pins 0 and 1 connected give 2, and
    // pin 0 alone gives 1. If pin 0 is free the count is 0 even when pin 1 is connected, and the
    // active count is used instead. Nothing is stored here; resume does that.
    const int32_t capacity = maxChannels.load(std::memory_order_relaxed);
    inputs = 0;
    if (isInputConnected(0)) {
        while (inputs < capacity) {
            ++inputs;
            if (!isInputConnected(inputs))
                break;
        }
    }
    outputs = 0;
    if (isOutputConnected(0)) {
        while (outputs < capacity) {
            ++outputs;
            if (!isOutputConnected(outputs))
                break;
        }
    }
    if (inputs < 1 || inputs > capacity)
        inputs = activeInputs.load(std::memory_order_relaxed);
    if (outputs < 1 || outputs > capacity)
        outputs = activeOutputs.load(std::memory_order_relaxed);
    return inputs != activeInputs.load(std::memory_order_relaxed) ||
           outputs != activeOutputs.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------
// Processing

void CCorvelAudioEffectX::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    runProcess(inputs, outputs, frames, true);
}

void CCorvelAudioEffectX::process(float** inputs, float** outputs, int32_t frames)
{
    processAccumulating(inputs, outputs, frames);
}

void CCorvelAudioEffectX::processAccumulating(float** inputs, float** outputs, int32_t frames)
{
    runProcess(inputs, outputs, frames, false);
}

void CCorvelAudioEffectX::runProcess(float** inputs, float** outputs, int32_t frames, bool replacing)
{
    // Cleared before the call, so the hook runs once for each successful resume, ahead of the
    // first block and also when that block is bypassed.
    if (firstProcessPending.load(std::memory_order_relaxed)) {
        firstProcessPending.store(false, std::memory_order_relaxed);
        onFirstProcess(inputs, outputs);
    }
    if (!isResumed.load(std::memory_order_relaxed))
        return;

    const int32_t inputCount = activeInputs.load(std::memory_order_relaxed);
    // With one active input both entries point to the same samples, so a one-in, two-out effect
    // gets the same signal on both sides. processAudio and bypassCopy can thus read two channels
    // whatever the host connected.
    float* channelPair[2] = {inputs[0], inputCount >= 2 ? inputs[1] : inputs[0]};

    if (bypassed.load(std::memory_order_relaxed)) {
        bypassCopy(channelPair, outputs, frames, replacing);
        processedSinceQuery.store(true, std::memory_order_relaxed);
        return;
    }
    const int32_t code = processAudio(channelPair, outputs, frames, replacing);
    // Once an error has been reported, later failures count as processed blocks and are not
    // latched again until open or resume resets errorReported.
    if (code == 0 || errorReported.load(std::memory_order_relaxed)) {
        processedSinceQuery.store(true, std::memory_order_relaxed);
        return;
    }
    // The first code is kept and later ones are dropped until the latch is cleared. The block sets
    // no processed mark.
    if (errorLatch.load(std::memory_order_relaxed) == 0)
        errorLatch.store(code, std::memory_order_relaxed);
}

void CCorvelAudioEffectX::bypassCopy(float** inputs, float** outputs, int32_t frames, bool replacing)
{
    const int32_t channels = activeOutputs.load(std::memory_order_relaxed);
    // Two is the limit because the caller passes exactly two input pointers.
    for (int32_t c = 0; c < channels && c < 2; ++c) {
        const float* source = inputs[c];
        float* destination = outputs[c];
        int32_t i = 0;
        if (replacing) {
            // Four samples a pass, then the rest singly: for 10 frames two passes cover 0 to 7 and
            // the tail loop copies 8 and 9.
            for (; i + 4 <= frames; i += 4) {
                destination[i] = source[i];
                destination[i + 1] = source[i + 1];
                destination[i + 2] = source[i + 2];
                destination[i + 3] = source[i + 3];
            }
            for (; i < frames; ++i)
                destination[i] = source[i];
        } else {
            // The accumulating entry must add to what the outputs hold; assigning here would wipe
            // out what the host has already mixed.
            for (; i + 4 <= frames; i += 4) {
                destination[i] += source[i];
                destination[i + 1] += source[i + 1];
                destination[i + 2] += source[i + 2];
                destination[i + 3] += source[i + 3];
            }
            for (; i < frames; ++i)
                destination[i] += source[i];
        }
    }
}

// ---------------------------------------------------------------------------------
// Host requests

bool CCorvelAudioEffectX::getVendorString(char* text)
{
    copyText(text, kVendorName, kVstMaxVendorStrLen);
    return true;
}

int32_t CCorvelAudioEffectX::canDo(char* text)
{
    // Answers follow the VST2 convention: 1 is yes, -1 is no and 0 is don't know. The capacity
    // decides, not the channels connected at the moment.
    const bool mono = maxChannels.load(std::memory_order_relaxed) == 1;
    if (std::strcmp(text, "1in1out") == 0 || std::strcmp(text, "bypass") == 0)
        return 1;
    // A one-channel effect still claims this when the host's product name, read once in the
    // constructor, is exactly "TCAU".
    if (std::strcmp(text, "2in2out") == 0)
        return !mono || std::strcmp(hostProduct, "TCAU") == 0 ? 1 : -1;
    if (std::strcmp(text, "1in2out") == 0)
        return mono ? -1 : 1;
    return 0;
}

bool CCorvelAudioEffectX::fillPinProperties(int32_t count, int32_t index, VstPinProperties* properties,
                                            bool isOutput) const
{
    // Cleared before the range check, so a refused pin does not carry stale flags.
    properties->flags = 0;
    if (index >= count || index < 0)
        return false;
    if (count == 2 && maxChannels.load(std::memory_order_relaxed) == 2) {
        properties->flags = kVstPinIsActive | kVstPinUseSpeaker;
        properties->arrangementType = kSpeakerArrStereo;
        // The first pin stands for the pair: it alone gets the stereo flag and the label. Pin 1 is
        // marked active, and its label is left as it was passed in.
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
    // computeChannelConfig stands first because it also fills the counts used below. If the host
    // has rewired a running effect, the restart makes resume adopt the new channels before the
    // answer goes out.
    if (computeChannelConfig(inputs, outputs) && isResumed.load(std::memory_order_relaxed)) {
        suspend();
        resume();
    }
    return fillPinProperties(inputs, index, properties, false);
}

bool CCorvelAudioEffectX::getOutputProperties(int32_t index, VstPinProperties* properties)
{
    int32_t inputs = 0;
    int32_t outputs = 0;
    if (computeChannelConfig(inputs, outputs) && isResumed.load(std::memory_order_relaxed)) {
        suspend();
        resume();
    }
    return fillPinProperties(outputs, index, properties, true);
}

bool CCorvelAudioEffectX::setSpeakerArrangement(void* /*input*/, void* /*output*/)
{
    // Refused whatever is asked, since the channel counts come from the connected pins.
    return false;
}

bool CCorvelAudioEffectX::setBypass(bool onOff)
{
    if (observer != nullptr)
        observer->bypassChanged(onOff);
    // runProcess reads this at each block, so the change takes effect from the next one.
    // Processing calls must go on, because bypassCopy passes the signal through.
    bypassed.store(onOff, std::memory_order_relaxed);
    return true;
}

intptr_t CCorvelAudioEffectX::vendorSpecific(int32_t index, intptr_t value, void* /*ptr*/, float opt)
{
    // Without an editor a wheel message falls through to the answer 0, as an unknown request does.
    if (editor != nullptr && index == kWheelIndex && value == kWheelValue)
        return editor->onWheel(opt) ? 1 : 0;
    if (index == kScaleIndex && value == kScaleValue)
        return setEditorScale(opt) ? 1 : 0;
    return 0;
}

bool CCorvelAudioEffectX::setEditorScale(float scale)
{
    return editor != nullptr && editor->setHostScale(scale);
}

int32_t CCorvelAudioEffectX::beginLoadBank(void* /*bank*/)
{
    // The data passed in is not looked at. A host version of 2400 gives 1, and 2200 gives 0.
    return masterVersion >= 2300 ? 1 : 0;
}

int32_t CCorvelAudioEffectX::beginLoadProgram(void* /*program*/)
{
    return masterVersion >= 2300 ? 1 : 0;
}

void CCorvelAudioEffectX::setNoLatencyMode(bool on)
{
    noLatencyMode = on;
    // Before open the mode is only remembered; updateLatency is left for an effect that is open.
    if (isOpen)
        updateLatency();
}

void CCorvelAudioEffectX::setChunkCompatibility(bool /*compatible*/)
{
    programsAreChunks(true);
}

// ---------------------------------------------------------------------------------
// Parameters

void CCorvelAudioEffectX::setParameter(int32_t index, float value)
{
    // While the user holds a control, between beginEdit and endEdit, writes from the host are
    // dropped, so automation cannot pull the control away. setParameterAutomated skips this test
    // because the user's own edits come through it.
    if (!validParameter(index) || editHeld[index].load(std::memory_order_relaxed))
        return;
    applyParameter(index, value);
}

void CCorvelAudioEffectX::setParameterAutomated(int32_t index, float value)
{
    if (!validParameter(index))
        return;
    // A NaN would poison the host's automation lane as well as our state.
    const float announced = std::isnan(value) ? getParameterDefault(index) : value;
    // Applied before it is announced, so a host that reads the parameter back during the callback
    // finds the new value.
    applyParameter(index, announced);
    host->parameterEdited(index, announced);
}

void CCorvelAudioEffectX::applyParameter(int32_t index, float value)
{
    // While updates are disabled a value is lost, not queued. The index is checked again because
    // this method is public and can be called directly.
    if (!parameterUpdatesEnabled.load(std::memory_order_relaxed) || !validParameter(index))
        return;
    value = sanitizedValue(index, value);
    // Only the program and the table use the mapped index; the hook and the observer below get the
    // host's own index.
    if (corvel::EffectProgram* program = currentProgram())
        program->setValue(mapIndex(index), value);
    if (isOpen)
        parameterChanged(index, value);
    if (observer != nullptr)
        observer->parameterChanged(index, value);
}

float CCorvelAudioEffectX::sanitizedValue(int32_t index, float value) const
{
    // Must come before the clamp: comparisons with NaN are false, so std::clamp would hand it
    // back. Ordinary values are just limited, 1.3 to 1 and -0.2 to 0.
    if (std::isnan(value))
        value = getParameterDefault(index);
    return std::clamp(value, 0.0f, 1.0f);
}

float CCorvelAudioEffectX::getParameter(int32_t index)
{
    if (!validParameter(index))
        return 0.0f;
    // The current program is the store for normalised values, so switching programs changes what
    // is read here at once.
    const corvel::EffectProgram* program = currentProgram();
    return program != nullptr ? program->getValue(mapIndex(index)) : 0.0f;
}

float CCorvelAudioEffectX::getParameterDefault(int32_t index) const
{
    const int32_t mapped = mapIndex(index);
    // The mapped index is the one checked, so an override of mapIndex may point outside the table
    // and still get 0.
    return mapped >= 0 && mapped < parameterCount ? parameterTable[mapped].defaultValue : 0.0f;
}

float CCorvelAudioEffectX::getRealValue(int32_t index) const
{
    return validParameter(index) ? realValues[index].load(std::memory_order_relaxed) : 0.0f;
}

double CCorvelAudioEffectX::toRealValue(float v, float minValue, float maxValue, int16_t curve,
                                        bool stretch) const
{
    // An override changes both read-outs but not parseParameterText, which converts through
    // corvel::parseValueText itself.
    return corvel::toRealValue(v, minValue, maxValue, curve, stretch, switchThreshold);
}

double CCorvelAudioEffectX::stretchValue(double v) const
{
    return corvel::stretchValue(v);
}

bool CCorvelAudioEffectX::beginEdit(int32_t index)
{
    // The hold starts before the host hears of the gesture and, in endEdit, ends after it, so host
    // writes made during either call are dropped as well.
    if (validParameter(index))
        editHeld[index].store(true, std::memory_order_relaxed);
    host->gestureBegan(index);
    return false;
}

bool CCorvelAudioEffectX::endEdit(int32_t index)
{
    host->gestureEnded(index);
    if (validParameter(index))
        editHeld[index].store(false, std::memory_order_relaxed);
    return false;
}

void CCorvelAudioEffectX::getParameterName(int32_t index, char* text)
{
    text[0] = 0;
    if (validParameter(index))
        copyText(text, parameterTable[mapIndex(index)].name, kParameterNameSize);
}

void CCorvelAudioEffectX::getParameterLabel(int32_t index, char* text)
{
    text[0] = 0;
    if (validParameter(index))
        copyText(text, corvel::parameterLabel(parameterTable[mapIndex(index)].displayType), kParameterTextSize);
}

void CCorvelAudioEffectX::getParameterDisplay(int32_t index, char* text)
{
    text[0] = 0;
    if (!validParameter(index))
        return;
    const corvel::ParameterDescriptor& descriptor = parameterTable[mapIndex(index)];
    const float v = getParameter(index);
    // The derived effect's own text comes first; the table's conversion is used only when the hook
    // answers false.
    if (customParameterDisplay(index, v, text))
        return;
    const double x = toRealValue(v, descriptor.minValue, descriptor.maxValue, descriptor.curve, true);
    corvel::formatHostDisplay(descriptor, v, x, text, kParameterTextSize);
}

bool CCorvelAudioEffectX::formatParameterValue(int32_t index, float value, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return false;
    text[0] = 0;
    if (!validParameter(index) || std::isnan(value))
        return false;
    const corvel::ParameterDescriptor& descriptor = parameterTable[mapIndex(index)];
    const float v = std::clamp(value, 0.0f, 1.0f);
    // customParameterDisplay is not told a size, so it gets a buffer of fixed length here, and the
    // text is cut to the caller's size afterwards.
    char display[kParameterTextSize + 1] = {};
    if (!customParameterDisplay(index, v, display)) {
        const double x = toRealValue(v, descriptor.minValue, descriptor.maxValue, descriptor.curve, true);
        corvel::formatHostDisplay(descriptor, v, x, display, kParameterTextSize);
    }
    copyText(text, display, size);
    return true;
}

bool CCorvelAudioEffectX::parseParameterText(int32_t index, const char* text, float* value) const
{
    if (!validParameter(index) || text == nullptr || value == nullptr)
        return false;
    const corvel::ParameterDescriptor& descriptor = parameterTable[mapIndex(index)];
    while (*text == ' ' || *text == '\t')
        ++text;
    if (descriptor.displayType == corvel::kDisplayInOut || descriptor.displayType == corvel::kDisplayOnOff) {
        struct Word {
            const char* text;
            float value;
        };
        static constexpr Word kWords[] = {{"in", 1.0f}, {"on", 1.0f}, {"out", 0.0f}, {"off", 0.0f}};
        for (const Word& known : kWords) {
            size_t i = 0;
            // Stops at the end of the typed text too, as 0 matches no letter. The cast is needed
            // because tolower is undefined for negative characters.
            while (known.text[i] != 0 && std::tolower(static_cast<unsigned char>(text[i])) == known.text[i])
                ++i;
            size_t rest = i;
            while (text[rest] == ' ' || text[rest] == '\t')
                ++rest;
            // Both texts must be used up, apart from trailing blanks. "On " matches "on" and gives
            // 1, while "one" leaves an "e" over and is no match. A switch without a matching word
            // is then read as a number.
            if (known.text[i] == 0 && text[rest] == 0) {
                *value = known.value;
                return true;
            }
        }
    }
    // Only text that starts with a number is a value; the read-out's rule then reads it.
    char* end = nullptr;
    // strtod also accepts words such as "inf" and "nan", hence the finite test. Text after the
    // number, such as a unit, does not cause a refusal here.
    const double number = std::strtod(text, &end);
    if (end == text || !std::isfinite(number))
        return false;
    *value = corvel::parseValueText(text, descriptor.minValue, descriptor.maxValue, descriptor.curve, true);
    return true;
}

bool CCorvelAudioEffectX::getParameterProperties(int32_t index, VstParameterProperties* properties)
{
    // Zeroes the whole record first, so the fields not filled below, and the answer for a bad
    // index, hold no leftovers.
    std::memset(properties, 0, sizeof(*properties));
    if (!validParameter(index))
        return false;
    const corvel::ParameterDescriptor& descriptor = parameterTable[mapIndex(index)];
    copyText(properties->shortLabel, descriptor.shortName, sizeof(properties->shortLabel));
    copyText(properties->label, descriptor.name, sizeof(properties->label));
    properties->displayIndex = static_cast<int16_t>(index);
    // The flag tells the host that displayIndex is valid, so the two belong together.
    properties->flags = kVstParameterSupportsDisplayIndex;
    if (descriptor.isSwitch)
        properties->flags |= kVstParameterIsSwitch;
    return true;
}

bool CCorvelAudioEffectX::canParameterBeAutomated(int32_t /*index*/)
{
    return true;
}

// ---------------------------------------------------------------------------------
// Programs

corvel::EffectProgram* CCorvelAudioEffectX::programAt(int32_t index) const
{
    // Null also means a valid slot that holds no program yet, so callers have to test the result.
    return index >= 0 && index < programCount ? programs[index] : nullptr;
}

corvel::EffectProgram* CCorvelAudioEffectX::currentProgram() const
{
    return programAt(curProgram.load(std::memory_order_relaxed));
}

void CCorvelAudioEffectX::applyProgram(corvel::EffectProgram& program)
{
    // Both limits are needed because the configured number of stored parameters may exceed the
    // real one. Going through setParameterAutomated tells the host each value and ignores held
    // controls.
    for (int32_t i = 0; i < storedParameterCount && i < parameterCount; ++i)
        setParameterAutomated(i, program.getValue(i));
    afterProgramApplied();
}

void CCorvelAudioEffectX::setProgram(int32_t program)
{
    corvel::EffectProgram* selected = programAt(program);
    if (selected == nullptr)
        return;
    // Must change before the values are applied: applyParameter writes into the current program,
    // so in the other order the old program would be overwritten with the new one's values.
    curProgram.store(program, std::memory_order_relaxed);
    applyProgram(*selected);
    if (CPresetBarObserver* bar = presetBar()) {
        if (!inEngineResume)
            bar->setClean();
        bar->showPresetName(selected->getName(), true);
    }
}

void CCorvelAudioEffectX::setProgramName(char* name)
{
    corvel::EffectProgram* program = currentProgram();
    if (program == nullptr)
        return;
    program->setName(name);
    if (CPresetBarObserver* bar = presetBar()) {
        if (!inEngineResume)
            bar->setClean();
        bar->showPresetName(program->getName(), true);
    }
}

void CCorvelAudioEffectX::getProgramName(char* name)
{
    const corvel::EffectProgram* program = currentProgram();
    // Without a current program the host gets an empty name.
    copyText(name, program != nullptr ? program->getName() : "", corvel::kProgramNameSize);
}

bool CCorvelAudioEffectX::getProgramNameIndexed(int32_t /*category*/, int32_t index, char* text)
{
    const corvel::EffectProgram* program = programAt(index);
    if (program == nullptr)
        return false;
    copyText(text, program->getName(), corvel::kProgramNameSize);
    return true;
}

// ---------------------------------------------------------------------------------
// Editor queries and errors

bool CCorvelAudioEffectX::hasProcessedSinceQuery()
{
    // The exchange reads and clears in one step, so a block that ends between the two is not
    // missed. A suspended or bypassed effect answers true and leaves the mark alone.
    if (isResumed.load(std::memory_order_relaxed) && !bypassed.load(std::memory_order_relaxed))
        return processedSinceQuery.exchange(false, std::memory_order_relaxed);
    return true;
}

bool CCorvelAudioEffectX::reportError(int32_t code)
{
    if (code == 0)
        return false;
    // Cleared before anything is shown; a code left in the latch would make the next open refuse
    // again. The answer true means the code was an error, even for -2, which shows no message.
    errorLatch.store(0, std::memory_order_relaxed);
    char caption[kHostTextSize] = "Unknown";
    char product[kHostTextSize] = {};
    if (host->productName(product, sizeof(product)) && product[0] != 0)
        copyText(caption, product, sizeof(caption));
    char name[kHostTextSize] = "CorvelBaseEffect";
    char effectName[kHostTextSize] = {};
    if (getEffectName(effectName) && effectName[0] != 0)
        copyText(name, effectName, sizeof(name));
    // The extra 32 bytes hold the fixed text: a name of at most 255 characters, 21 more and the
    // terminator make 277, within 288.
    char message[kHostTextSize + 32];
    std::snprintf(message, sizeof(message), "%s: Fatal Error Occured", name);
    // An open editor shows it inside its window, so the host's thread never waits on it.
    if (code != -2 && (observer == nullptr || !observer->showMessage(message, caption)))
        platform::showMessageBox(message, caption, platform::MessageButtons::Ok);
    return true;
}

void CCorvelAudioEffectX::reportLatchedError()
{
    const int32_t code = errorLatch.load(std::memory_order_relaxed);
    if (code != 0 && !errorReported.load(std::memory_order_relaxed)) {
        // Set before the message appears: runProcess then stops latching, and a second call made
        // while the box is up finds nothing to show.
        errorReported.store(true, std::memory_order_relaxed);
        reportError(code);
    }
}
