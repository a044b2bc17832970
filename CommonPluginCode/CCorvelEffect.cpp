/*
 * Runs the common life of an audio effect between a host, an optional editor and observer, and
 * engine hooks such as initialiseHook, resumeEngine and processAudio. open() initialises the
 * engine and sets the default parameters, resume() works out the channels and lets audio through,
 * and suspend() and close() step back down. Parameter changes and program loads meet in
 * applyParameter, which stores the value in the current program before it tells the engine and the
 * observer. An error during processing is not shown from the process call: runProcess latches its
 * code and reportLatchedError later turns it into a message. Flags such as isResumed, bypassed and
 * errorLatch are relaxed atomics, so they read whole but promise no order between one another.
 */
#include "CommonPluginCode/CCorvelEffect.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CommonPluginCode/ParameterCurves.h"
#include "CommonPluginCode/ParameterText.h"
#include "platform/MessageBox.h"

namespace {

// The longest display text a parameter gives (the host read-outs' width).
constexpr size_t kParameterTextSize = 8;

/// Copies at most size - 1 characters and always terminates.
void copyText(char* destination, const char* source, size_t size)
{
    // The size must be at least 1, because size - 1 would wrap at zero. With a size of 9 and a
    // source of 12 characters, 8 are copied and the terminator takes the ninth byte.
    const size_t length = strnlen(source, size - 1);
    std::memcpy(destination, source, length);
    destination[length] = 0;
}

}  // namespace

// The host is kept by address, so it must outlive the effect. The program count is forced into 1
// to kMaxPrograms, and a negative stored count means that all parameters are stored.
CCorvelEffect::CCorvelEffect(corvel::EffectHost& effectHost, const CorvelEffectConfig& config)
    : parameterCount(config.parameterCount),
      programCount(std::clamp(config.programCount, 1, kMaxPrograms)),
      visibleParameterCount(config.parameterCount),
      storedParameterCount(config.storedParameterCount < 0 ? config.parameterCount : config.storedParameterCount),
      programChunkId(config.programChunkId),
      alternateProgramChunkId(config.alternateProgramChunkId),
      chunkVersion(config.chunkVersion),
      bankChunkId(config.bankChunkId),
      parameterTable(config.parameterTable),
      host(&effectHost),
      nameText(config.effectName != nullptr ? config.effectName : ""),
      productText(config.productName != nullptr ? config.productName : ""),
      versionNumber(config.vendorVersion),
      identifier(config.uniqueId)
{
    // A configured count other than 1 is taken as stereo. The same number becomes the ceiling for
    // later channel detection and the starting input and output count.
    const int32_t channels = config.channels == 1 ? 1 : 2;
    maxChannels.store(channels, std::memory_order_relaxed);
    activeInputs.store(channels, std::memory_order_relaxed);
    activeOutputs.store(channels, std::memory_order_relaxed);

    copyText(productShortName, config.productShortName != nullptr ? config.productShortName : "",
             sizeof(productShortName));

    // Four bytes go to each stored parameter, followed by the name. Ten stored parameters give 40
    // bytes plus kProgramNameSize; a program chunk adds 264 to that, and a bank of two programs is
    // two records plus 288.
    programRecordSize = 4 * storedParameterCount + static_cast<int32_t>(corvel::kProgramNameSize);
    programChunkSize = programRecordSize + 264;
    bankChunkSize = programCount * programRecordSize + 288;
    // These buffers take their full chunk size here, so the sizes above must be worked out first.
    transferBuffer.assign(static_cast<size_t>(programChunkSize), 0);
    compareBuffer.assign(static_cast<size_t>(programChunkSize), 0);
    swapBuffer.assign(static_cast<size_t>(programChunkSize), 0);
    bankBuffer.assign(static_cast<size_t>(bankChunkSize), 0);
    // setChunk copies up to one byte more than a bank, to see that a bank is too long.
    loadBuffer.assign(static_cast<size_t>(std::max(programChunkSize, bankChunkSize + 1)), 0);

    // The max with 0 keeps a negative count from turning into a huge unsigned array size. The loop
    // below then gives each element its first value before anything reads it.
    editHeld.reset(new std::atomic<bool>[static_cast<size_t>(std::max(parameterCount, 0))]);
    realValues.reset(new std::atomic<float>[static_cast<size_t>(std::max(parameterCount, 0))]);
    for (int32_t i = 0; i < parameterCount; ++i) {
        editHeld[i].store(false, std::memory_order_relaxed);
        realValues[i].store(0.0f, std::memory_order_relaxed);
    }
}

CCorvelEffect::~CCorvelEffect()
{
    // A host may end the effect with its window still open: close the window while the
    // effect it reports to is still whole, then the editor goes.
    if (editor != nullptr) {
        // A destructor is noexcept by default, so an exception escaping from the editor here would
        // terminate the process.
        try {
            editor->close();
        } catch (...) {
        }
    }
    // Closing comes before the observer is dropped, because close() may suspend and suspend()
    // still notifies it. The observer is cleared before the editor is deleted, so nothing later in
    // the teardown calls through it.
    if (isOpen)
        close();
    observer = nullptr;
    delete editor;
    editor = nullptr;
    // The effect owns its programs. Deleting a null slot is harmless, so unfilled entries need no
    // check.
    for (corvel::EffectProgram*& program : programs) {
        delete program;
        program = nullptr;
    }
}

// ---------------------------------------------------------------------------------
// State machine

int32_t CCorvelEffect::initialise(int32_t channels)
{
    // The second half runs only if the first returned 0, and the first non-zero code goes back to
    // the caller. The initialised flag is left for open() and resume() to raise on success.
    const int32_t result = beginInitialise(channels);
    return result != 0 ? result : finishInitialise();
}

int32_t CCorvelEffect::beginInitialise(int32_t channels)
{
    // Lowered before the hook runs, so a failed or half-finished initialisation leaves the effect
    // marked as not ready.
    initialised = false;
    return initialiseHook(channels);
}

void CCorvelEffect::open()
{
    if (observer != nullptr)
        observer->engineReady(false);
    // An error still latched from earlier is reported instead of opening. reportError clears the
    // latch, so the next open() can go on to initialise.
    if (errorLatch.load(std::memory_order_relaxed) != 0) {
        reportError(errorLatch.load(std::memory_order_relaxed));
        return;
    }
    const int32_t result = initialise(activeInputs.load(std::memory_order_relaxed));
    if (result != 0) {
        if (observer != nullptr)
            observer->engineReady(false);
        // A result of -1 fails without a message; other non-zero codes are reported.
        if (result != -1)
            reportError(result);
        return;
    }
    errorLatch.store(0, std::memory_order_relaxed);
    initialised = true;
    isOpen = true;
    errorReported.store(false, std::memory_order_relaxed);
    if (observer != nullptr)
        observer->engineReady(true);
    // isOpen must already be true here, since applyParameter passes values to parameterChanged
    // only while the effect is open. The defaults also go into the current program, and the
    // compare snapshot is taken after them so that it holds these values.
    for (int32_t i = 0; i < parameterCount; ++i)
        setParameter(i, getParameterDefault(i));
    snapshotToCompare();
}

void CCorvelEffect::close()
{
    if (isResumed.load(std::memory_order_relaxed))
        suspend();
    errorLatch.store(0, std::memory_order_relaxed);
    isOpen = false;
    initialised = false;
}

// There is no check for being already suspended, so the observer and the hook are called on each
// call. close() tests isResumed first for that reason.
void CCorvelEffect::suspend()
{
    if (observer != nullptr)
        observer->suspendedChanged(true);
    onSuspend();
    isResumed.store(false, std::memory_order_relaxed);
}

void CCorvelEffect::resume()
{
    // A second resume does nothing. Code that wants the engine set up again must therefore call
    // suspend() first, as setSampleRate and limitChannels do.
    if (!isOpen || isResumed.load(std::memory_order_relaxed))
        return;

    int32_t inputs = 0;
    int32_t outputs = 0;
    // The new counts are stored before initialise and resumeEngine run, because both are given the
    // active output count.
    const bool channelsChanged = computeChannelConfig(inputs, outputs);
    if (channelsChanged) {
        activeInputs.store(inputs, std::memory_order_relaxed);
        activeOutputs.store(outputs, std::memory_order_relaxed);
    }

    int32_t result = 0;
    // A new block size alone does not bring a full initialisation; it reaches the engine through
    // resumeEngine, which runs while blockSizeChanged is still set.
    if (channelsChanged || sampleRateChanged || !initialised) {
        result = initialise(activeOutputs.load(std::memory_order_relaxed));
        initialised = result == 0;
        if (observer != nullptr)
            observer->engineReady(initialised);
    }
    if (result == 0) {
        // While this flag is up, parameters set by the engine are sent to the host as restated
        // rather than edited, and program changes do not mark the preset bar clean.
        inEngineResume = true;
        result = resumeEngine(activeOutputs.load(std::memory_order_relaxed), channelsChanged);
        inEngineResume = false;
    }
    // Both flags are cleared even when a step failed. After a failed initialise, initialised stays
    // false, and that alone makes the next resume() try again.
    sampleRateChanged = false;
    blockSizeChanged = false;
    if (result == 0) {
        isResumed.store(true, std::memory_order_relaxed);
        firstProcessPending.store(true, std::memory_order_relaxed);
        errorReported.store(false, std::memory_order_relaxed);
        if (observer != nullptr)
            observer->suspendedChanged(false);
    }
}

// The new rate is kept and passed to onSampleRate at once, even before open(). A running effect is
// then suspended and resumed so that resume() sees sampleRateChanged and initialises again; a
// suspended one waits for its next resume().
void CCorvelEffect::setSampleRate(float rate)
{
    // A rate that is not a positive finite number cannot drive the coefficients.
    if (!std::isfinite(rate) || rate <= 0.0f || rate == sampleRate)
        return;
    sampleRate = rate;
    onSampleRate(rate);
    if (initialised) {
        sampleRateChanged = true;
        if (isResumed.load(std::memory_order_relaxed)) {
            suspend();
            resume();
        }
    }
}

// An unchanged size returns early, which spares a running effect a needless suspend and resume.
void CCorvelEffect::setBlockSize(int32_t size)
{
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

// Counts connected channels from 0 up to the first gap, separately for inputs and outputs, and
// returns whether either count differs from the active one. It stores nothing itself, so the
// caller decides when a change takes effect.
bool CCorvelEffect::computeChannelConfig(int32_t& inputs, int32_t& outputs)
{
    const int32_t capacity = maxChannels.load(std::memory_order_relaxed);
    inputs = 0;
    if (host->channelConnected(false, 0)) {
        // The count is raised before the next pin is asked about. With a capacity of 2 and only
        // channel 0 connected, inputs becomes 1, channel 1 answers no and the loop stops at 1.
        while (inputs < capacity) {
            ++inputs;
            if (!host->channelConnected(false, inputs))
                break;
        }
    }
    outputs = 0;
    if (host->channelConnected(true, 0)) {
        while (outputs < capacity) {
            ++outputs;
            if (!host->channelConnected(true, outputs))
                break;
        }
    }
    // With no channel connected the count is still 0, and the active count is kept so that the
    // engine is never set up for zero channels.
    if (inputs < 1 || inputs > capacity)
        inputs = activeInputs.load(std::memory_order_relaxed);
    if (outputs < 1 || outputs > capacity)
        outputs = activeOutputs.load(std::memory_order_relaxed);
    return inputs != activeInputs.load(std::memory_order_relaxed) ||
           outputs != activeOutputs.load(std::memory_order_relaxed);
}

// The caller gets the detected counts back, but the active ones change only inside resume(), which
// detects them again. A suspended effect picks up the change at its next resume().
void CCorvelEffect::refreshChannels(int32_t& inputs, int32_t& outputs)
{
    if (computeChannelConfig(inputs, outputs) && isResumed.load(std::memory_order_relaxed)) {
        suspend();
        resume();
    }
}

// The ceiling is changed between suspend() and resume(), so the channel detection in resume()
// already works with the new limit.
void CCorvelEffect::limitChannels(int32_t channels)
{
    suspend();
    maxChannels.store(std::clamp(channels, 1, 2), std::memory_order_relaxed);
    resume();
}

// ---------------------------------------------------------------------------------
// Processing

void CCorvelEffect::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    runProcess(inputs, outputs, frames, true);
}

void CCorvelEffect::processAccumulating(float** inputs, float** outputs, int32_t frames)
{
    runProcess(inputs, outputs, frames, false);
}

void CCorvelEffect::runProcess(float** inputs, float** outputs, int32_t frames, bool replacing)
{
    // While suspended, the output buffers are left untouched.
    if (!isResumed.load(std::memory_order_relaxed))
        return;

    const int32_t inputCount = activeInputs.load(std::memory_order_relaxed);
    // A mono input is offered as both channels, so a stereo output gets the same signal on each
    // side and later code can read two pointers.
    float* channelPair[2] = {inputs[0], inputCount >= 2 ? inputs[1] : inputs[0]};

    if (bypassed.load(std::memory_order_relaxed)) {
        bypassCopy(channelPair, outputs, frames, replacing);
        processedSinceQuery.store(true, std::memory_order_relaxed);
        return;
    }
    const int32_t code = processAudio(channelPair, outputs, frames, replacing);
    // Once an error has been reported, further failing blocks count as processed and are not
    // latched again until open() or resume() clears errorReported.
    if (code == 0 || errorReported.load(std::memory_order_relaxed)) {
        processedSinceQuery.store(true, std::memory_order_relaxed);
        return;
    }
    // The first error code is kept; later ones do not replace it while it waits to be reported.
    if (errorLatch.load(std::memory_order_relaxed) == 0)
        errorLatch.store(code, std::memory_order_relaxed);
}

void CCorvelEffect::bypassCopy(float** inputs, float** outputs, int32_t frames, bool replacing)
{
    const int32_t channels = activeOutputs.load(std::memory_order_relaxed);
    for (int32_t c = 0; c < channels && c < 2; ++c) {
        const float* source = inputs[c];
        float* destination = outputs[c];
        int32_t i = 0;
        if (replacing) {
            // Four samples are handled per turn and the second loop takes the rest. With 10
            // frames, i runs through 0 and 4, then the tail copies samples 8 and 9.
            for (; i + 4 <= frames; i += 4) {
                destination[i] = source[i];
                destination[i + 1] = source[i + 1];
                destination[i + 2] = source[i + 2];
                destination[i + 3] = source[i + 3];
            }
            for (; i < frames; ++i)
                destination[i] = source[i];
        } else {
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
// Bypass and the editor window

void CCorvelEffect::setBypass(bool onOff)
{
    if (observer != nullptr)
        observer->bypassChanged(onOff);
    bypassed.store(onOff, std::memory_order_relaxed);
}

// The effect takes ownership: its destructor closes and deletes this editor.
void CCorvelEffect::setEditor(corvel::EffectEditor* newEditor)
{
    editor = newEditor;
}

bool CCorvelEffect::editorWindowSize(int32_t& width, int32_t& height)
{
    try {
        return editor != nullptr && editor->getSize(width, height);
    } catch (...) {
        return false;
    }
}

// Opening is refused while the editor's idle call is running. Like the other editor calls here, it
// turns an exception into a plain failure so that none reaches the host.
bool CCorvelEffect::openEditorWindow(void* parent)
{
    try {
        return editor != nullptr && !editorIdleRunning && editor->open(parent);
    } catch (...) {
        return false;
    }
}

// A close that arrives from inside the editor's own idle call is only noted, because closing at
// once would pull the window down beneath running code. idleEditorWindow carries it out
// afterwards.
void CCorvelEffect::closeEditorWindow()
{
    try {
        if (editor != nullptr && editorIdleRunning)
            editorClosePending = true;
        else if (editor != nullptr)
            editor->close();
    } catch (...) {
    }
}

void CCorvelEffect::idleEditorWindow()
{
    if (editor == nullptr || editorIdleRunning)
        return;
    // Raises the flag for the length of a scope and lowers it on the way out, also when idle()
    // throws. Without that, one exception would block all later idle and open calls.
    struct Running {
        bool& flag;
        explicit Running(bool& running) : flag(running) { flag = true; }
        ~Running() { flag = false; }
    };
    try {
        {
            // The inner block ends before the pending close is looked at, so editorIdleRunning is
            // already false when close() runs.
            const Running running(editorIdleRunning);
            editor->idle();
        }
        if (editorClosePending) {
            // Cleared before the call, so a close() that throws is not repeated at the next idle.
            editorClosePending = false;
            editor->close();
        }
    } catch (...) {
    }
}

bool CCorvelEffect::editorKey(bool down, int32_t character, uint8_t virtualKey, uint8_t modifiers)
{
    try {
        if (editor == nullptr)
            return false;
        return down ? editor->keyDown(character, virtualKey, modifiers) : editor->keyUp(character, virtualKey, modifiers);
    } catch (...) {
        return false;
    }
}

bool CCorvelEffect::setEditorKnobMode(int32_t mode)
{
    try {
        return editor != nullptr && editor->setKnobMode(mode);
    } catch (...) {
        return false;
    }
}

bool CCorvelEffect::editorWheel(float distance)
{
    try {
        return editor != nullptr && editor->onWheel(distance);
    } catch (...) {
        return false;
    }
}

bool CCorvelEffect::setEditorScale(float scale)
{
    try {
        return editor != nullptr && editor->setHostScale(scale);
    } catch (...) {
        return false;
    }
}

// The mode is remembered while closed, but the latency is worked out again only when the effect is
// open.
void CCorvelEffect::setNoLatencyMode(bool on)
{
    noLatencyMode = on;
    if (isOpen)
        updateLatency();
}

// ---------------------------------------------------------------------------------
// Parameters

void CCorvelEffect::setParameter(int32_t index, float value)
{
    // Values arriving here are dropped while the parameter is held by an edit gesture.
    // setParameterAutomated has no such check, so the edit itself still gets through.
    if (!validParameter(index) || editHeld[index].load(std::memory_order_relaxed))
        return;
    applyParameter(index, value);
}

void CCorvelEffect::setParameterAutomated(int32_t index, float value)
{
    if (!validParameter(index))
        return;
    // A NaN would poison the host's automation lane as well as our state.
    const float announced = std::isnan(value) ? getParameterDefault(index) : value;
    applyParameter(index, announced);
    if (inEngineResume)
        host->parameterRestated(index, announced);
    else
        host->parameterEdited(index, announced);
}

// The value is stored in the current program even while the effect is closed; the engine hook
// needs an open effect. Program values use the mapped index, whereas the hook and the observer get
// the index as passed in.
void CCorvelEffect::applyParameter(int32_t index, float value)
{
    if (!parameterUpdatesEnabled.load(std::memory_order_relaxed) || !validParameter(index))
        return;
    value = sanitizedValue(index, value);
    if (corvel::EffectProgram* program = currentProgram())
        program->setValue(mapIndex(index), value);
    if (isOpen)
        parameterChanged(index, value);
    if (observer != nullptr)
        observer->parameterChanged(index, value);
}

float CCorvelEffect::sanitizedValue(int32_t index, float value) const
{
    // NaN must be replaced before the clamp, because its comparisons are false and it would pass
    // straight through. Infinities need no special case: they clamp to 0 or 1.
    if (std::isnan(value))
        value = getParameterDefault(index);
    return std::clamp(value, 0.0f, 1.0f);
}

float CCorvelEffect::getParameter(int32_t index)
{
    if (!validParameter(index))
        return 0.0f;
    const corvel::EffectProgram* program = currentProgram();
    return program != nullptr ? program->getValue(mapIndex(index)) : 0.0f;
}

float CCorvelEffect::getParameterDefault(int32_t index) const
{
    const int32_t mapped = mapIndex(index);
    return mapped >= 0 && mapped < parameterCount ? parameterTable[mapped].defaultValue : 0.0f;
}

float CCorvelEffect::getRealValue(int32_t index) const
{
    return validParameter(index) ? realValues[index].load(std::memory_order_relaxed) : 0.0f;
}

double CCorvelEffect::toRealValue(float v, float minValue, float maxValue, int16_t curve,
                                        bool stretch) const
{
    return corvel::toRealValue(v, minValue, maxValue, curve, stretch, switchThreshold);
}

double CCorvelEffect::stretchValue(double v) const
{
    return corvel::stretchValue(v);
}

void CCorvelEffect::beginEdit(int32_t index)
{
    // The hold is set before the host is told, and endEdit lifts it after the host is told, so
    // values the host sends back during either call are ignored.
    if (validParameter(index))
        editHeld[index].store(true, std::memory_order_relaxed);
    host->gestureBegan(index);
}

void CCorvelEffect::endEdit(int32_t index)
{
    host->gestureEnded(index);
    if (validParameter(index))
        editHeld[index].store(false, std::memory_order_relaxed);
}

const char* CCorvelEffect::parameterName(int32_t index) const
{
    return validParameter(index) ? parameterTable[mapIndex(index)].name : "";
}

const char* CCorvelEffect::parameterLabel(int32_t index) const
{
    return validParameter(index) ? corvel::parameterLabel(parameterTable[mapIndex(index)].displayType) : "";
}

bool CCorvelEffect::formatParameterValue(int32_t index, float value, char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return false;
    // Emptied first, so a caller that ignores a false result still reads an empty string.
    text[0] = 0;
    if (!validParameter(index) || std::isnan(value))
        return false;
    const corvel::ParameterDescriptor& descriptor = parameterTable[mapIndex(index)];
    const float v = std::clamp(value, 0.0f, 1.0f);
    char display[kParameterTextSize + 1] = {};
    // The custom display gets the first chance; the table's range, curve and display type are used
    // only if it declines.
    if (!customParameterDisplay(index, v, display)) {
        const double x = toRealValue(v, descriptor.minValue, descriptor.maxValue, descriptor.curve, true);
        corvel::formatHostDisplay(descriptor, v, x, display, kParameterTextSize);
    }
    copyText(text, display, size);
    return true;
}

// Leaves *value untouched when it returns false. Switch-type parameters accept a word or a number,
// others just a number.
bool CCorvelEffect::parseParameterText(int32_t index, const char* text, float* value) const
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
            // Stops at the first difference, and the end of the text counts as one, so it never
            // reads past the terminator.
            while (known.text[i] != 0 && std::tolower(static_cast<unsigned char>(text[i])) == known.text[i])
                ++i;
            size_t rest = i;
            while (text[rest] == ' ' || text[rest] == '\t')
                ++rest;
            // The whole word must match, with nothing but blanks after it. "On " gives 1, while
            // "onto" fails here and, having no leading number, is refused below.
            if (known.text[i] == 0 && text[rest] == 0) {
                *value = known.value;
                return true;
            }
        }
    }
    // Only text that starts with a number is a value; the read-out's rule then reads it.
    char* end = nullptr;
    const double number = std::strtod(text, &end);
    // strtod also accepts words such as "inf" and "nan"; the finite test turns them away.
    if (end == text || !std::isfinite(number))
        return false;
    *value = corvel::parseValueText(text, descriptor.minValue, descriptor.maxValue, descriptor.curve, true);
    return true;
}

// ---------------------------------------------------------------------------------
// Programs

corvel::EffectProgram* CCorvelEffect::programAt(int32_t index) const
{
    return index >= 0 && index < programCount ? programs[index] : nullptr;
}

corvel::EffectProgram* CCorvelEffect::currentProgram() const
{
    return programAt(curProgram.load(std::memory_order_relaxed));
}

// Parameters beyond the stored count keep their present values. Each value goes through
// setParameterAutomated, so the host hears of it and an edit gesture does not block it.
void CCorvelEffect::applyProgram(corvel::EffectProgram& program)
{
    for (int32_t i = 0; i < storedParameterCount && i < parameterCount; ++i)
        setParameterAutomated(i, program.getValue(i));
    afterProgramApplied();
}

void CCorvelEffect::setProgram(int32_t program)
{
    corvel::EffectProgram* selected = programAt(program);
    if (selected == nullptr)
        return;
    // The index must change before the values are applied, because applyParameter writes into the
    // current program. In the other order, the new values would overwrite the program being left.
    curProgram.store(program, std::memory_order_relaxed);
    applyProgram(*selected);
    if (CPresetBarObserver* bar = presetBar()) {
        if (!inEngineResume)
            bar->setClean();
        bar->showPresetName(selected->getName(), true);
    }
}

void CCorvelEffect::setProgramName(const char* name)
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

const char* CCorvelEffect::programName() const
{
    const corvel::EffectProgram* program = currentProgram();
    return program != nullptr ? program->getName() : "";
}

// An index out of range gives null here, whereas the version without an index gives an empty
// string.
const char* CCorvelEffect::programName(int32_t index) const
{
    const corvel::EffectProgram* program = programAt(index);
    return program != nullptr ? program->getName() : nullptr;
}

// ---------------------------------------------------------------------------------
// Editor queries and errors

bool CCorvelEffect::hasProcessedSinceQuery()
{
    // Reading clears the flag, so true means a block has been processed since the last query.
    // While suspended or bypassed the answer is true and the flag is left as it was.
    if (isResumed.load(std::memory_order_relaxed) && !bypassed.load(std::memory_order_relaxed))
        return processedSinceQuery.exchange(false, std::memory_order_relaxed);
    return true;
}

// Returns whether there was an error to handle, not whether a message appeared: code -2 clears the
// latch and returns true without showing anything.
bool CCorvelEffect::reportError(int32_t code)
{
    if (code == 0)
        return false;
    errorLatch.store(0, std::memory_order_relaxed);
    char caption[kHostTextSize] = "Unknown";
    char product[kHostTextSize] = {};
    if (host->productName(product, sizeof(product)) && product[0] != 0)
        copyText(caption, product, sizeof(caption));
    char name[kHostTextSize] = "CorvelBaseEffect";
    if (nameText[0] != 0)
        copyText(name, nameText, sizeof(name));
    // The 32 extra bytes leave room for the 21 characters that follow the longest possible name.
    char message[kHostTextSize + 32];
    std::snprintf(message, sizeof(message), "%s: Fatal Error Occured", name);
    // An open editor shows it inside its window, so the host's thread never waits on it.
    if (code != -2 && (observer == nullptr || !observer->showMessage(message, caption)))
        platform::showMessageBox(message, caption, platform::MessageButtons::Ok);
    return true;
}

void CCorvelEffect::reportLatchedError()
{
    const int32_t code = errorLatch.load(std::memory_order_relaxed);
    if (code != 0 && !errorReported.load(std::memory_order_relaxed)) {
        // Set before reportError, which clears the latch and may wait on a message box. Blocks
        // that fail in the meantime then cannot latch the error again and cause a second message.
        errorReported.store(true, std::memory_order_relaxed);
        reportError(code);
    }
}
