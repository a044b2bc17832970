/*
 * Defines how a host and an effect talk across a plain C boundary. The host reaches the effect
 * through function pointers in one AEffect record, and the effect reaches the host through one
 * callback. Requests in both directions carry an opcode and the same four loosely typed arguments,
 * with structured answers passed behind the untyped pointer. The two sides are compiled
 * separately, so member order, field widths and enum values form the contract. The assertions at
 * the end stop the build when a checked offset, size or value moves.
 */
#pragma once
// The plug-in record and constants of the VST 2.x binary interface, written from the
// published binary layout. Every value and offset a host relies on is pinned below.

#include <cstddef>
#include <cstdint>

extern "C" {

// Declared ahead of its definition because the function types below take a pointer to the record,
// which in turn holds pointers of these types.
struct AEffect;

/// Host callback: (effect, opcode, index, value, pointer, option) -> answer.
typedef intptr_t (*audioMasterCallback)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                        void* ptr, float opt);
// What index, value, ptr and opt mean depends on the opcode: the sample rate arrives in opt, for
// example, but the block size in value.
typedef intptr_t (*AEffectDispatcherProc)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                          void* ptr, float opt);
// Both buffers are arrays of channel pointers, so sampleFrames counts the samples of one channel,
// not of all together.
typedef void (*AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
typedef void (*AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs,
                                         int32_t sampleFrames);
typedef void (*AEffectSetParameterProc)(AEffect* effect, int32_t index, float parameter);
typedef float (*AEffectGetParameterProc)(AEffect* effect, int32_t index);

/// The record the host holds for one effect instance.
struct AEffect {
    int32_t magic;                       ///< kEffectMagic
    AEffectDispatcherProc dispatcher;    ///< host -> effect requests
    AEffectProcessProc process;          ///< accumulating processing
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;                       ///< effFlags* bits
    // With 8-byte pointers flags ends at offset 60, and alignment moves this field to 64. With
    // 4-byte pointers it follows directly at 40.
    intptr_t resvd1;
    intptr_t resvd2;
    int32_t initialDelay;                ///< latency in samples
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    // AudioEffect's constructor stores its own address here, and its static entries cast it back
    // to find the object.
    void* object;                        ///< the effect object behind this record
    void* user;                          ///< free for the host
    int32_t uniqueID;
    int32_t version;
    AEffectProcessProc processReplacing;
    // Stays null in a record filled by AudioEffect's constructor, which does not set
    // effFlagsCanDoubleReplacing either.
    AEffectProcessDoubleProc processDoubleReplacing;
    // Fills the record to its fixed size: 136 + 56 = 192 bytes with 8-byte pointers, 88 + 56 = 144
    // with 4-byte ones.
    char future[56];
};

/// Four-character code, first character in the most significant byte.
constexpr int32_t fourCharCode(char a, char b, char c, char d)
{
    // Each char passes through uint8_t first, since a negative one would sign-extend and overwrite
    // the bits of the characters before it. The shifts are unsigned so that a first character of
    // 0x80 or above does not shift into a sign bit. 'V', 's', 't', 'P' are 0x56, 0x73, 0x74 and
    // 0x50, which gives 0x56737450.
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

constexpr int32_t kEffectMagic = fourCharCode('V', 's', 't', 'P');

// Single bits that are combined in AEffect::flags: an editor, replacing processing and chunks
// together give 1 + 16 + 32 = 49.
enum VstAEffectFlags : int32_t {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

/// Host -> effect opcodes (dispatcher).
enum AEffectOpcodes : int32_t {
    // The values are written out because the sequence has gaps, such as 8 to 10 and 15 to 19;
    // automatic numbering would shift the requests after a gap.
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effIdentify = 22,
    // For both chunk requests a nonzero index means one program instead of the whole bank.
    effGetChunk = 23,
    effSetChunk = 24,
    // AudioEffect::dispatcher has no case for this opcode or the later ones and answers 0, so an
    // effect that supports one has to override dispatcher.
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetSpeakerArrangement = 42,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effStartProcess = 71,
    effStopProcess = 72,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77,
};

/// Effect -> host opcodes (audioMasterCallback).
enum AudioMasterOpcodes : int32_t {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,
    audioMasterIOChanged = 13,
    // The width travels in index and the height in value.
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
    audioMasterUpdateDisplay = 42,
    // Begin and end enclose the audioMasterAutomate calls of one user gesture, both naming the
    // parameter in index.
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

/// Answer of effIdentify.
constexpr int32_t kEffectIdentify = fourCharCode('N', 'v', 'E', 'f');

// The dispatcher hands text buffers on as bare char pointers without a size, so whoever fills one
// has to keep to these limits.
enum VstStringLengths : int32_t {
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
};

enum VstPlugCategory : int32_t {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
};

/// Pin description answered for effGetInputProperties / effGetOutputProperties.
struct VstPinProperties {
    char label[kVstMaxLabelLen];
    int32_t flags;              ///< VstPinPropertiesFlags
    int32_t arrangementType;    ///< VstSpeakerArrangementType
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

enum VstPinPropertiesFlags : int32_t {
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

enum VstSpeakerArrangementType : int32_t {
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
};

/// Parameter description answered for effGetParameterProperties.
struct VstParameterProperties {
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxLabelLen];
    int32_t flags;              ///< VstParameterFlags
    int32_t minInteger;
    int32_t maxInteger;
    int32_t stepInteger;
    int32_t largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    // Four 16-bit fields fill offsets 104 to 111, which puts categoryLabel at 112 without padding.
    int16_t displayIndex;
    int16_t category;
    int16_t numParametersInCategory;
    int16_t reserved;
    char categoryLabel[24];
    char future[16];
};

// The Uses flags say which numeric fields of VstParameterProperties count: the integer range, the
// float steps or the integer steps.
enum VstParameterFlags : int32_t {
    kVstParameterIsSwitch = 1 << 0,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6,
};

/// Editor rectangle in pixels.
struct ERect {
    // The vertical edge comes first in each pair. The width is right - left and the height bottom
    // - top; a 16-bit edge cannot exceed 32767.
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

}  // extern "C"

// Layout pinned for 64-bit hosts (and 32-bit ones, where pointers are 4 bytes).
static_assert(kEffectMagic == 0x56737450, "'VstP' magic");
static_assert(kEffectIdentify == 0x4E764566, "'NvEf' identify answer");
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == sizeof(void*));
// The magic takes one pointer-sized slot, padding included, and four function pointers follow: 5 *
// 8 = 40 or 5 * 4 = 20.
static_assert(offsetof(AEffect, numPrograms) == 5 * sizeof(void*));
static_assert(offsetof(AEffect, flags) == 5 * sizeof(void*) + 16);
static_assert(offsetof(AEffect, resvd1) == (sizeof(void*) == 8 ? 64 : 40));
static_assert(offsetof(AEffect, initialDelay) == (sizeof(void*) == 8 ? 80 : 48));
static_assert(offsetof(AEffect, object) == (sizeof(void*) == 8 ? 96 : 64));
static_assert(offsetof(AEffect, uniqueID) == (sizeof(void*) == 8 ? 112 : 72));
static_assert(offsetof(AEffect, processReplacing) == (sizeof(void*) == 8 ? 120 : 80));
static_assert(offsetof(AEffect, future) == (sizeof(void*) == 8 ? 136 : 88));
static_assert(sizeof(AEffect) == (sizeof(void*) == 8 ? 192 : 144));
static_assert(sizeof(VstPinProperties) == 128);
static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
// 12 + 64 + 20 + 8 + 8 + 24 + 16 = 152. The struct holds no pointers, so its size is the same for
// 32-bit and 64-bit hosts.
static_assert(sizeof(VstParameterProperties) == 152);
static_assert(offsetof(VstParameterProperties, flags) == 76);
static_assert(offsetof(VstParameterProperties, shortLabel) == 96);
static_assert(offsetof(VstParameterProperties, displayIndex) == 104);
static_assert(offsetof(VstParameterProperties, categoryLabel) == 112);
static_assert(sizeof(ERect) == 8);
static_assert(effMainsChanged == 12 && effCanDo == 51 && effGetVstVersion == 58 && effBeginLoadProgram == 76);
static_assert(audioMasterGetVendorVersion == 34 && audioMasterEndEdit == 44);
