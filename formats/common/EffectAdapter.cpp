/*
 * Puts one effect behind a format-neutral interface and acts as that effect's host. Calls from the
 * format go down to the effect as parameter changes, activation, audio, state and editor calls,
 * while the effect's reports come back up and reach the format through an edit listener or a
 * queue. Both directions share hostValues, the record of what the host last knew, which keeps a
 * value from being sent to a host that already has it. The effect must be prepared and resumed by
 * activate before process does anything, and the destructor undoes the editor, the activation and
 * the effect in that order.
 */
#include "formats/common/EffectAdapter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CommonPluginCode/CCorvelEffect.h"
#include "formats/common/StateEnvelope.h"

namespace formats {
namespace {

// Copies at most size - 1 characters and terminates the result, so a longer text is cut: "Gain"
// into 4 bytes becomes "Gai". A null source gives an empty string, and a size of 0 writes nothing.
void copyText(char* destination, const char* source, size_t size)
{
    if (size == 0)
        return;
    const size_t length = source != nullptr ? strnlen(source, size - 1) : 0;
    if (length > 0)
        std::memcpy(destination, source, length);
    destination[length] = 0;
}

/// Runs one of the effect's calls; an exception it throws ends as `failure`.
template <typename Call, typename Answer>
Answer guarded(Call&& call, Answer failure) noexcept
{
    try {
        return call();
    } catch (...) {
        return failure;
    }
}

// For calls without an answer: an exception ends here and the caller carries on with its next
// step.
template <typename Call>
void guarded(Call&& call) noexcept
{
    try {
        call();
    } catch (...) {
    }
}

}  // namespace

// A channel count other than 1 is taken as 2. Without a create function or a created effect the
// constructor returns early, which is why later methods test for an effect first.
EffectAdapter::EffectAdapter(CreateEffect create, int32_t channels, AdapterHost& formatHost,
                             const char* hostNameText, const char* hostVendorText)
    : host(formatHost), channelCount(channels == 1 ? 1 : 2)
{
    copyText(hostName, hostNameText, sizeof(hostName));
    copyText(hostVendor, hostVendorText, sizeof(hostVendor));
    if (create == nullptr)
        return;
    effect = create(*this, channelCount);
    if (effect == nullptr)
        return;

    // A negative count would turn into a huge array size in the casts below.
    count = std::max(effect->getParameterCount(), 0);
    // The descriptor of parameter 0 is used as the start of an array of count entries in index
    // order; parameter and the two index searches rely on that.
    table = effect->parameterDescriptor(0);
    hostValues.reset(new std::atomic<float>[static_cast<size_t>(count)]);
    editOpen.reset(new std::atomic<bool>[static_cast<size_t>(count)]);
    hostEditOpen.reset(new bool[static_cast<size_t>(count)]);
    // The new expressions above don't promise initial values for these elements, so each one is
    // set before anything reads it.
    for (int32_t i = 0; i < count; ++i) {
        hostValues[i].store(0.0f, std::memory_order_relaxed);
        editOpen[i].store(false, std::memory_order_relaxed);
        hostEditOpen[i] = false;
    }

    copyText(name, effect->effectName(), sizeof(name));
    copyText(vendor, effect->vendorName(), sizeof(vendor));
    const int32_t number = effect->vendorVersion();
    // The version number carries its parts in decimal digits: 1203 gives 1 from 1203 / 1000, 2
    // from 12 % 10 and 3 from 1203 % 100, so "1.2.3".
    std::snprintf(version, sizeof(version), "%d.%d.%d", static_cast<int>(number / 1000),
                  static_cast<int>(number / 100 % 10), static_cast<int>(number % 100));

    // Opened only once the arrays exist, so an edit the effect reports while opening has a place
    // to be recorded.
    guarded([this] { effect->open(); });
    // Takes the effect's values after opening as the starting point, so a later report of an
    // unchanged value isn't passed on.
    rememberHostValues();
}

EffectAdapter::~EffectAdapter()
{
    if (effect == nullptr)
        return;
    closeEditor();
    deactivate();
    // What the effect reports while closing still finds this adapter.
    guarded([this] { effect->close(); });
    delete effect;
    effect = nullptr;
}

// ---------------------------------------------------------------------------------
// The effect's host

bool EffectAdapter::resizeRequested(int32_t width, int32_t height)
{
    // Both sizes are tested before the casts, as a negative one would become a very large unsigned
    // size. Without a handler the request is declined.
    return width > 0 && height > 0 && resizeHandler &&
           resizeHandler(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

bool EffectAdapter::productName(char* text, size_t size)
{
    copyText(text, hostName, size);
    return true;
}

bool EffectAdapter::vendorName(char* text, size_t size)
{
    copyText(text, hostVendor, size);
    return true;
}

void EffectAdapter::latencyChanged(int32_t samples)
{
    // Read at each activation, where the formats let the latency change.
    effectLatency.store(samples, std::memory_order_relaxed);
}

bool EffectAdapter::gestureBegan(int32_t index)
{
    effectEdit(index, true);
    return true;
}

bool EffectAdapter::gestureEnded(int32_t index)
{
    effectEdit(index, false);
    return true;
}

// Reports a value the effect changed by itself. Index, array and NaN are tested first; NaN matters
// because it never compares equal, so the check for an unchanged value could never stop it.
void EffectAdapter::parameterEdited(int32_t index, float value)
{
    if (!validIndex(index) || !hostValues || std::isnan(value))
        return;
    // During loadState the host's record is updated quietly, so restoring a project doesn't come
    // out as a run of user edits.
    if (loadingState) {
        hostValues[index].store(value, std::memory_order_relaxed);
        return;
    }
    // This also ends the echo of setParameterFromHost, which records the value before it hands it
    // to the effect.
    if (hostValues[index].load(std::memory_order_relaxed) == value)
        return;
    if (EditListener* listener = editListener.load(std::memory_order_seq_cst)) {
        // Recorded before the listener is called, so if the listener leads to the same value being
        // reported again, that report stops at the comparison above.
        hostValues[index].store(value, std::memory_order_relaxed);
        listener->parameterEdited(index, value);
        return;
    }
    // What the host knows moves on only with an event on its way; after an overflow the
    // difference is what brings the host up to date.
    if (queueForHost(ParameterEvent{ParameterEvent::Type::kValue, index, value}))
        hostValues[index].store(value, std::memory_order_relaxed);
}

// Marks the start or end of an edit in editOpen whichever way it travels, then tells the listener
// directly, or queues it when none is set. The 0.0f in the event is only a filler, since a gesture
// has no value.
void EffectAdapter::effectEdit(int32_t index, bool begin)
{
    if (!validIndex(index) || !editOpen)
        return;
    editOpen[index].store(begin, std::memory_order_relaxed);
    if (EditListener* listener = editListener.load(std::memory_order_seq_cst)) {
        listener->editGesture(index, begin);
        return;
    }
    queueForHost(ParameterEvent{begin ? ParameterEvent::Type::kGestureBegin : ParameterEvent::Type::kGestureEnd,
                                index, 0.0f});
}

bool EffectAdapter::queueForHost(const ParameterEvent& event)
{
    // A full queue: the consumer brings the host up to date from the effect once it drains.
    const bool queued = toHost.push(event);
    if (!queued)
        resyncPending.store(true, std::memory_order_release);
    // The host is notified even when the queue was full, because the consumer has to run to make
    // room and to see resyncPending.
    host.parameterEventsPending();
    return queued;
}

void EffectAdapter::rememberHostValues()
{
    for (int32_t i = 0; i < count; ++i)
        hostValues[i].store(parameterValue(i), std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------
// Parameters

const corvel::ParameterDescriptor* EffectAdapter::parameter(int32_t index) const
{
    return validIndex(index) && table != nullptr ? &table[index] : nullptr;
}

int32_t EffectAdapter::indexOfId(uint32_t stableId) const
{
    for (int32_t i = 0; i < count && table != nullptr; ++i) {
        if (table[i].stableId == stableId)
            return i;
    }
    return -1;
}

int32_t EffectAdapter::indexOfSymbol(const char* symbol) const
{
    for (int32_t i = 0; i < count && table != nullptr && symbol != nullptr; ++i) {
        if (table[i].symbol != nullptr && std::strcmp(table[i].symbol, symbol) == 0)
            return i;
    }
    return -1;
}

float EffectAdapter::parameterValue(int32_t index) const
{
    return validIndex(index) ? effect->getParameter(index) : 0.0f;
}

// Writes the display text and unit, for example "3.5" and "dB" as "3.5 dB". The text is emptied
// before the other checks, so a refused value leaves an empty string and not old content.
bool EffectAdapter::valueText(int32_t index, double value, char* text, size_t size) const
{
    if (text == nullptr || size == 0)
        return false;
    text[0] = 0;
    char display[64] = {};
    if (!validIndex(index) || std::isnan(value) ||
        !effect->formatParameterValue(index, static_cast<float>(std::clamp(value, 0.0, 1.0)), display, sizeof(display)))
        return false;
    const char* label = effect->parameterLabel(index);
    char joined[136];
    // With an empty label the shorter format ignores the extra argument, which avoids a trailing
    // space.
    std::snprintf(joined, sizeof(joined), label[0] != 0 ? "%s %s" : "%s", display, label);
    copyText(text, joined, size);
    return true;
}

bool EffectAdapter::unitText(int32_t index, char* text, size_t size) const
{
    if (text == nullptr || size == 0)
        return false;
    text[0] = 0;
    if (!validIndex(index))
        return false;
    copyText(text, effect->parameterLabel(index), size);
    return true;
}

// The caller's value is written only when the text was parsed; on failure it keeps what it had.
bool EffectAdapter::textValue(int32_t index, const char* text, double* value) const
{
    float parsed = 0.0f;
    if (!validIndex(index) || value == nullptr || !effect->parseParameterText(index, text, &parsed))
        return false;
    *value = parsed;
    return true;
}

// Values outside 0 to 1 are clamped, so 1.7 arrives as 1.0, while NaN is refused because clamping
// wouldn't remove it.
bool EffectAdapter::setParameterFromHost(int32_t index, double value)
{
    if (!validIndex(index) || std::isnan(value))
        return false;
    const float v = static_cast<float>(std::clamp(value, 0.0, 1.0));
    hostValues[index].store(v, std::memory_order_relaxed);
    effect->setParameter(index, v);
    return true;
}

// ---------------------------------------------------------------------------------
// Activation and processing

bool EffectAdapter::activate(double sampleRate, uint32_t maxFrames)
{
    if (!valid() || !usableSetup(sampleRate, maxFrames))
        return false;
    // prepare refuses to work while active, so a second activation has to suspend the effect
    // first.
    deactivate();
    prepare(sampleRate, maxFrames);
    guarded([this] { effect->resume(); });
    // An exception in resume is swallowed, so its success is judged by the effect's own running
    // state. On failure active stays false and process does nothing.
    if (!effect->isRunning())
        return false;
    active.store(true, std::memory_order_relaxed);
    // Read after resume, so a latency the effect reports while resuming is included. The host is
    // told only of a difference from an earlier activation: 0 then 64 notifies it, 64 then 64
    // doesn't, and a negative reportedLatency skips the comparison.
    const int32_t now = effectLatency.load(std::memory_order_relaxed);
    if (reportedLatency >= 0 && now != reportedLatency)
        host.latencyChanged();
    reportedLatency = now;
    return true;
}

// The rate is tested again as a float, the type the effect receives: 1e-50 is a positive double
// but becomes 0 as a float.
bool EffectAdapter::usableSetup(double sampleRate, uint32_t maxFrames)
{
    const float hostRate = static_cast<float>(sampleRate);
    return std::isfinite(sampleRate) && sampleRate > 0.0 && maxFrames > 0 && std::isfinite(hostRate) && hostRate > 0.0f;
}

// Sets rate, block size and latency without resuming the effect, and only while it is inactive. A
// latency query that throws counts as 0.
bool EffectAdapter::prepare(double sampleRate, uint32_t maxFrames)
{
    if (!valid() || isActive() || !usableSetup(sampleRate, maxFrames))
        return false;
    const float hostRate = static_cast<float>(sampleRate);
    rate = sampleRate;
    blockSize = static_cast<int32_t>(std::min(maxFrames, kMaxSliceFrames));
    guarded([this, hostRate] { effect->setSampleRate(hostRate); });
    guarded([this] { effect->setBlockSize(blockSize); });
    effectLatency.store(guarded([this, hostRate] { return effect->latencyAt(hostRate); }, 0), std::memory_order_relaxed);
    return true;
}

void EffectAdapter::deactivate()
{
    // The exchange clears the flag and tells whether it was set, so suspend runs once per
    // successful activation and repeated calls do nothing.
    if (!active.exchange(false, std::memory_order_relaxed))
        return;
    guarded([this] { effect->suspend(); });
}

uint32_t EffectAdapter::latency() const
{
    return effect != nullptr ? static_cast<uint32_t>(std::max(effectLatency.load(std::memory_order_relaxed), 0)) : 0u;
}

// Splits the block into slices of at most kMaxSliceFrames, the same cap prepare puts on the block
// size. With a cap of 1000, 2500 frames would run as 1000, 1000 and 500, offset moving on by each.
// In mono the second pointers stay null.
void EffectAdapter::process(float* const* inputs, float* const* outputs, uint32_t offset, uint32_t frames)
{
    if (!active.load(std::memory_order_relaxed) || inputs == nullptr || outputs == nullptr)
        return;
    float* in[2] = {};
    float* out[2] = {};
    while (frames > 0) {
        const uint32_t slice = std::min(frames, kMaxSliceFrames);
        for (int32_t c = 0; c < channelCount; ++c) {
            in[c] = inputs[c] + offset;
            out[c] = outputs[c] + offset;
        }
        effect->processReplacing(in, out, static_cast<int32_t>(slice));
        offset += slice;
        frames -= slice;
    }
}

void EffectAdapter::resetProcessing()
{
    if (active.load(std::memory_order_relaxed))
        effect->resetProcessing();
}

// ---------------------------------------------------------------------------------
// State

bool EffectAdapter::saveState(std::vector<uint8_t>& bytes)
{
    if (!valid())
        return false;
    void* data = nullptr;
    const int32_t size = guarded([this, &data] { return effect->getChunk(&data, false); }, 0);
    if (size <= 0 || data == nullptr)
        return false;
    const int32_t program = effect->getProgram();
    bytes = wrapState(static_cast<const uint8_t*>(data), static_cast<size_t>(size), static_cast<uint32_t>(program),
                      bypassed());
    return true;
}

bool EffectAdapter::loadState(const uint8_t* data, size_t size, bool withBypass)
{
    StateContents contents;
    if (!valid() || unwrapState(data, size, &contents) != StateCheck::kOk)
        return false;
    const bool bank = contents.kind == StateKind::kBank;
    // Checked before the effect is touched, so a selection outside its programs refuses the whole
    // state: with 16 programs, 15 is the last one accepted.
    if (bank && contents.program >= static_cast<uint32_t>(effect->getProgramCount()))
        return false;
    // The effect reads the chunk in place; it gets a copy of its own all the same.
    std::vector<uint8_t> chunk(contents.payload, contents.payload + contents.payloadSize);
    loadingState = true;
    bool loaded = false;
    if (bank) {
        // The bank first: when it is refused, not even the program selection changes. Then
        // the program that was playing, as a VST2 host restores its own record of it.
        loaded = setChunk(chunk, false);
        if (loaded)
            guarded([this, &contents] { effect->setProgram(static_cast<int32_t>(contents.program)); });
        if (loaded && withBypass)
            setBypass(contents.bypassed);
    } else {
        // A host restores state without a window to ask in: a newer program is refused.
        effect->answerNewerVersion(CCorvelEffect::NewerVersionAnswer::Decline);
        loaded = setChunk(chunk, true);
        // Put back whether or not the chunk was accepted, so that later loads may ask again.
        effect->answerNewerVersion(CCorvelEffect::NewerVersionAnswer::Ask);
    }
    loadingState = false;
    // Done after a refused load too, so the record matches whatever values the effect now holds.
    rememberHostValues();
    return loaded;
}

bool EffectAdapter::setChunk(std::vector<uint8_t>& chunk, bool isPreset)
{
    // The effect takes the size as an int32_t, so a larger chunk is refused before the cast. Only
    // an answer of 1 counts as loaded; an exception counts as 0.
    if (chunk.empty() || chunk.size() > static_cast<size_t>(INT32_MAX))
        return false;
    return guarded([&] { return effect->setChunk(chunk.data(), static_cast<int32_t>(chunk.size()), isPreset); }, 0) ==
           1;
}

// ---------------------------------------------------------------------------------
// Editor

bool EffectAdapter::hasEditor() const
{
    return effect != nullptr && effect->getEditor() != nullptr;
}

bool EffectAdapter::editorSize(uint32_t& width, uint32_t& height)
{
    int32_t w = 0;
    int32_t h = 0;
    if (!hasEditor() || !effect->editorWindowSize(w, h))
        return false;
    width = static_cast<uint32_t>(std::max(w, 0));
    height = static_cast<uint32_t>(std::max(h, 0));
    return true;
}

bool EffectAdapter::openEditor(uintptr_t parent)
{
    // One window at a time: a second open is refused until closeEditor has run, and a parent of 0
    // names no window.
    if (!hasEditor() || editorOpen || parent == 0)
        return false;
    editorOpen = effect->openEditorWindow(reinterpret_cast<void*>(parent));
    return editorOpen;
}

bool EffectAdapter::setEditorScale(double scale)
{
    // The effect's window calls stop the editor's exceptions themselves.
    return hasEditor() && effect->setEditorScale(static_cast<float>(scale));
}

void EffectAdapter::idleEditor()
{
    if (editorOpen)
        effect->idleEditorWindow();
}

void EffectAdapter::closeEditor()
{
    if (!editorOpen)
        return;
    // Cleared before the window closes, so an idleEditor or closeEditor call arriving during the
    // closing does nothing.
    editorOpen = false;
    effect->closeEditorWindow();
}

void EffectAdapter::setBypass(bool bypass)
{
    if (effect != nullptr)
        guarded([this, bypass] { effect->setBypass(bypass); });
}

bool EffectAdapter::bypassed() const
{
    return effect != nullptr && effect->isBypassed();
}

}  // namespace formats
