#include "formats/common/EffectAdapter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CommonPluginCode/CCorvelAudioEffectX.h"
#include "formats/common/StateEnvelope.h"

namespace formats {
namespace {

/// The adapter whose effect is being constructed: the effect asks its host questions in
/// its constructor, before its record can lead back to the adapter. Creation happens on the
/// main thread, one instance at a time.
EffectAdapter* constructing = nullptr;

/// The VST version this adapter answers as the effect's host.
constexpr intptr_t kHostVstVersion = 2400;

void copyText(char* destination, const char* source, size_t size)
{
    if (size == 0)
        return;
    const size_t length = source != nullptr ? strnlen(source, size - 1) : 0;
    if (length > 0)
        std::memcpy(destination, source, length);
    destination[length] = 0;
}

}  // namespace

EffectAdapter::EffectAdapter(CreateEffect create, int32_t channels, AdapterHost& formatHost,
                             const char* hostNameText, const char* hostVendorText)
    : host(formatHost), channelCount(channels == 1 ? 1 : 2)
{
    copyText(hostName, hostNameText, sizeof(hostName));
    copyText(hostVendor, hostVendorText, sizeof(hostVendor));
    if (create == nullptr)
        return;
    constructing = this;
    effect = create(&EffectAdapter::hostCallback, channelCount);
    constructing = nullptr;
    if (effect == nullptr)
        return;
    record = effect->getAeffect();
    record->user = this;

    count = std::max(record->numParams, 0);
    table = effect->parameterDescriptor(0);
    hostValues.reset(new std::atomic<float>[static_cast<size_t>(count)]);
    editOpen.reset(new std::atomic<bool>[static_cast<size_t>(count)]);
    hostEditOpen.reset(new bool[static_cast<size_t>(count)]);
    for (int32_t i = 0; i < count; ++i) {
        hostValues[i].store(0.0f, std::memory_order_relaxed);
        editOpen[i].store(false, std::memory_order_relaxed);
        hostEditOpen[i] = false;
    }

    // The host buffers of these requests hold 64 bytes; the effect's name fits in 32.
    char text[256] = {};
    dispatch(effGetEffectName, 0, 0, text);
    copyText(name, text, sizeof(name));
    std::memset(text, 0, sizeof(text));
    dispatch(effGetVendorString, 0, 0, text);
    copyText(vendor, text, sizeof(vendor));
    const intptr_t number = dispatch(effGetVendorVersion);
    std::snprintf(version, sizeof(version), "%d.%d.%d", static_cast<int>(number / 1000),
                  static_cast<int>(number / 100 % 10), static_cast<int>(number % 100));

    dispatch(effOpen);
    rememberHostValues();
}

EffectAdapter::~EffectAdapter()
{
    if (record == nullptr)
        return;
    closeEditor();
    deactivate();
    // The effect deletes itself; what it reports while closing still finds this adapter.
    dispatch(effClose);
    record = nullptr;
    effect = nullptr;
}

intptr_t EffectAdapter::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return record != nullptr ? record->dispatcher(record, opcode, index, value, ptr, opt) : 0;
}

// ---------------------------------------------------------------------------------
// The effect's host

intptr_t EffectAdapter::hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                     float opt)
{
    EffectAdapter* adapter = effect != nullptr && effect->user != nullptr ? static_cast<EffectAdapter*>(effect->user)
                                                                          : constructing;
    return adapter != nullptr ? adapter->answerEffect(opcode, index, value, ptr, opt) : 0;
}

intptr_t EffectAdapter::answerEffect(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case audioMasterSizeWindow:
        return index > 0 && value > 0 && resizeHandler &&
                       resizeHandler(static_cast<uint32_t>(index), static_cast<uint32_t>(value))
                   ? 1
                   : 0;
    case audioMasterVersion:
        return kHostVstVersion;
    case audioMasterAutomate:
        effectAutomated(index, opt);
        return 0;
    case audioMasterBeginEdit:
        effectEdit(index, true);
        return 1;
    case audioMasterEndEdit:
        effectEdit(index, false);
        return 1;
    case audioMasterPinConnected:
        // 0 answers "connected": the format's ports always carry the effect's channels.
        return index >= 0 && index < channelCount ? 0 : 1;
    case audioMasterGetSampleRate:
        return static_cast<intptr_t>(rate);
    case audioMasterGetBlockSize:
        return blockSize;
    case audioMasterGetVendorString:
        if (ptr == nullptr)
            return 0;
        copyText(static_cast<char*>(ptr), hostVendor, kVstMaxVendorStrLen);
        return 1;
    case audioMasterGetProductString:
        if (ptr == nullptr)
            return 0;
        copyText(static_cast<char*>(ptr), hostName, kVstMaxProductStrLen);
        return 1;
    case audioMasterIOChanged:
        // The latency is read again at each activation, where the formats let it change.
        return 1;
    default:
        return 0;
    }
}

void EffectAdapter::effectAutomated(int32_t index, float value)
{
    if (!validIndex(index) || !hostValues || std::isnan(value))
        return;
    if (loadingState) {
        hostValues[index].store(value, std::memory_order_relaxed);
        return;
    }
    if (hostValues[index].load(std::memory_order_relaxed) == value)
        return;
    if (EditListener* listener = editListener.load(std::memory_order_seq_cst)) {
        hostValues[index].store(value, std::memory_order_relaxed);
        listener->parameterEdited(index, value);
        return;
    }
    // What the host knows moves on only with an event on its way; after an overflow the
    // difference is what brings the host up to date.
    if (queueForHost(ParameterEvent{ParameterEvent::Type::kValue, index, value}))
        hostValues[index].store(value, std::memory_order_relaxed);
}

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
    return validIndex(index) ? record->getParameter(record, index) : 0.0f;
}

bool EffectAdapter::valueText(int32_t index, double value, char* text, size_t size) const
{
    if (text == nullptr || size == 0)
        return false;
    text[0] = 0;
    char display[64] = {};
    if (!validIndex(index) || std::isnan(value) ||
        !effect->formatParameterValue(index, static_cast<float>(std::clamp(value, 0.0, 1.0)), display, sizeof(display)))
        return false;
    char label[64] = {};
    record->dispatcher(record, effGetParamLabel, index, 0, label, 0.0f);
    char joined[136];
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
    char label[64] = {};
    record->dispatcher(record, effGetParamLabel, index, 0, label, 0.0f);
    copyText(text, label, size);
    return true;
}

bool EffectAdapter::textValue(int32_t index, const char* text, double* value) const
{
    float parsed = 0.0f;
    if (!validIndex(index) || value == nullptr || !effect->parseParameterText(index, text, &parsed))
        return false;
    *value = parsed;
    return true;
}

bool EffectAdapter::setParameterFromHost(int32_t index, double value)
{
    if (!validIndex(index) || std::isnan(value))
        return false;
    const float v = static_cast<float>(std::clamp(value, 0.0, 1.0));
    hostValues[index].store(v, std::memory_order_relaxed);
    record->setParameter(record, index, v);
    return true;
}

// ---------------------------------------------------------------------------------
// Activation and processing

bool EffectAdapter::activate(double sampleRate, uint32_t maxFrames)
{
    if (!valid() || !std::isfinite(sampleRate) || sampleRate <= 0.0 || maxFrames == 0)
        return false;
    const float hostRate = static_cast<float>(sampleRate);
    if (!std::isfinite(hostRate) || hostRate <= 0.0f)
        return false;
    deactivate();
    rate = sampleRate;
    blockSize = static_cast<int32_t>(std::min(maxFrames, kMaxSliceFrames));
    dispatch(effSetSampleRate, 0, 0, nullptr, hostRate);
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effMainsChanged, 0, 1);
    if (!effect->isRunning())
        return false;
    active.store(true, std::memory_order_relaxed);
    const int32_t now = record->initialDelay;
    if (reportedLatency >= 0 && now != reportedLatency)
        host.latencyChanged();
    reportedLatency = now;
    return true;
}

void EffectAdapter::deactivate()
{
    if (!active.exchange(false, std::memory_order_relaxed))
        return;
    dispatch(effMainsChanged, 0, 0);
}

uint32_t EffectAdapter::latency() const
{
    return record != nullptr ? static_cast<uint32_t>(std::max(record->initialDelay, 0)) : 0u;
}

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
        record->processReplacing(record, in, out, static_cast<int32_t>(slice));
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
    void* data = nullptr;
    const intptr_t size = dispatch(effGetChunk, 0, 0, &data);
    if (size <= 0 || data == nullptr)
        return false;
    const intptr_t program = dispatch(effGetProgram);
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
    if (bank && contents.program >= static_cast<uint32_t>(record->numPrograms))
        return false;
    // The effect reads the chunk in place; it gets a copy of its own all the same.
    std::vector<uint8_t> chunk(contents.payload, contents.payload + contents.payloadSize);
    loadingState = true;
    bool loaded = false;
    if (bank) {
        // The bank first: when it is refused, not even the program selection changes. Then
        // the program that was playing, as a VST2 host restores its own record of it.
        loaded = dispatch(effSetChunk, 0, static_cast<intptr_t>(chunk.size()), chunk.data()) == 1;
        if (loaded)
            dispatch(effSetProgram, 0, static_cast<intptr_t>(contents.program));
        if (loaded && withBypass)
            setBypass(contents.bypassed);
    } else {
        // A host restores state without a window to ask in: a newer program is refused.
        effect->answerNewerVersion(CCorvelAudioEffectX::NewerVersionAnswer::Decline);
        loaded = dispatch(effSetChunk, 1, static_cast<intptr_t>(chunk.size()), chunk.data()) == 1;
        effect->answerNewerVersion(CCorvelAudioEffectX::NewerVersionAnswer::Ask);
    }
    loadingState = false;
    rememberHostValues();
    return loaded;
}

// ---------------------------------------------------------------------------------
// Editor

bool EffectAdapter::hasEditor() const
{
    return record != nullptr && (record->flags & effFlagsHasEditor) != 0;
}

bool EffectAdapter::editorSize(uint32_t& width, uint32_t& height)
{
    ERect* rect = nullptr;
    if (!hasEditor() || dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        return false;
    width = static_cast<uint32_t>(std::max(rect->right - rect->left, 0));
    height = static_cast<uint32_t>(std::max(rect->bottom - rect->top, 0));
    return true;
}

bool EffectAdapter::openEditor(uintptr_t parent)
{
    if (!hasEditor() || editorOpen || parent == 0)
        return false;
    editorOpen = dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) != 0;
    return editorOpen;
}

bool EffectAdapter::setEditorScale(double scale)
{
    // The window scale message: index 'PreS', value 'AeCs', the factor in opt.
    constexpr int32_t kScaleIndex = 0x50726553;
    constexpr intptr_t kScaleValue = 0x41654373;
    return hasEditor() &&
           dispatch(effVendorSpecific, kScaleIndex, kScaleValue, nullptr, static_cast<float>(scale)) != 0;
}

void EffectAdapter::idleEditor()
{
    if (editorOpen)
        dispatch(effEditIdle);
}

void EffectAdapter::closeEditor()
{
    if (!editorOpen)
        return;
    editorOpen = false;
    dispatch(effEditClose);
}

void EffectAdapter::setBypass(bool bypass)
{
    dispatch(effSetBypass, 0, bypass ? 1 : 0);
}

bool EffectAdapter::bypassed() const
{
    return effect != nullptr && effect->isBypassed();
}

}  // namespace formats
