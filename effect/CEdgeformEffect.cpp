/*
 * Sets up the base effect with Edgeform's identity and programs, then links the base class's hooks
 * to the DSP engine. A parameter change arrives as a normalised value, is converted to its real
 * value through the parameter table and goes to the matching engine setter. Audio blocks go
 * straight to the engine, mono or stereo by the active output count. The stored sample rate feeds
 * both the engine and the reported latency, so it has to be current before either is updated. The
 * dither switch travels separately from the parameters, in a chunk's extension area.
 */
#include "effect/CEdgeformEffect.h"

#include <cstdio>
#include <cstring>

#include "CommonPluginCode/ChunkByteOrder.h"
#include "effect/EdgeformConfig.h"
#include "dsp/Coefficients.h"
#include "effect/EdgeformParameters.h"

namespace {

// Gathers the constants the base constructor needs. It is a free function because it runs before
// any member of the effect exists.
CorvelEffectConfig edgeformConfig(int32_t channels)
{
    CorvelEffectConfig config{};
    config.programCount = edgeform::kProgramCount;
    config.parameterCount = edgeform::kEdgeformParameterCount;
    config.programChunkId = edgeform::kProgramChunkId;
    config.alternateProgramChunkId = edgeform::kAlternateProgramChunkId;
    config.chunkVersion = edgeform::kChunkVersion;
    config.bankChunkId = edgeform::kBankChunkId;
    config.productShortName = edgeform::kProductShortName;
    config.parameterTable = edgeform::kEdgeformParameters;
    config.storedParameterCount = -1;
    config.effectName = edgeform::kEffectName;
    config.productName = edgeform::kEffectName;
    config.vendorVersion = edgeform::kVendorVersion;
    config.uniqueId = edgeform::kUniqueId;
    config.channels = channels;
    return config;
}

// The dither record in a chunk's extension area, as two host-order words: the magic,
// then (ditherOff << 8) | version. On the wire they read FD EC DB CA 00 00 d 01.
constexpr uint32_t kDitherRecordMagic = 0xFDECDBCAu;
constexpr uint32_t kDitherRecordVersion = 1;

}  // namespace

CEdgeformEffect::CEdgeformEffect(corvel::EffectHost& host, int32_t channels)
    : CCorvelEffect(host, edgeformConfig(channels)), effectSampleRate(getSampleRate()), channelCount(maxChannels.load())
{
    // Set before any parameterChanged call, which compares the In value with it.
    switchThreshold = edgeform::kSwitchThreshold;
    engine.setOverdriveScale(edgeform::kOverdriveScale);
    for (int32_t i = 0; i < programCount; ++i) {
        auto* program = new corvel::EffectProgram(storedParameterCount);
        // Program values share the table's order, so this count must not exceed the nine entries
        // of kEdgeformParameters.
        for (int32_t p = 0; p < storedParameterCount; ++p)
            program->setValue(p, edgeform::kEdgeformParameters[p].defaultValue);
        char name[corvel::kProgramNameSize];
        std::snprintf(name, sizeof(name), "Default %d", static_cast<int>(i + 1));
        program->setName(name);
        programs[i] = program;
    }
    // Inside a constructor the virtual call resolves to this class's own version, and
    // effectSampleRate is already initialised.
    updateLatency();
}

CEdgeformEffect::~CEdgeformEffect() = default;

int32_t CEdgeformEffect::processAudio(float** inputs, float** outputs, int32_t frames, bool replacing)
{
    // Any count other than 2 takes the mono path, which touches only the first input and output
    // pointer.
    if (activeOutputs.load(std::memory_order_relaxed) == 2)
        engine.processStereo(inputs[0], inputs[1], outputs[0], outputs[1], frames, replacing, false);
    else
        engine.processMono(inputs[0], outputs[0], frames, replacing, false);
    return 0;
}

void CEdgeformEffect::onSampleRate(double rate)
{
    effectSampleRate = rate;
    engine.setSampleRate(rate);
}

void CEdgeformEffect::updateLatency()
{
    reportLatency(latencyAt(effectSampleRate));
}

// Scales the 20 base samples by the rate family: a factor of 2 gives 40 samples.
int32_t CEdgeformEffect::latencyAt(double rate) const
{
    // Faster rates than the three families still run the base look-ahead, so they report it.
    return dsp::rateFactor(rate) * edgeform::kLatencySamples;
}

void CEdgeformEffect::parameterChanged(int32_t index, float value)
{
    // The index addresses both the table and realValues, so an index outside 0..8 is dropped
    // first.
    if (index < 0 || index >= edgeform::kEdgeformParameterCount)
        return;
    const corvel::ParameterDescriptor& descriptor = edgeform::kEdgeformParameters[index];
    const double x = toRealValue(value, descriptor.minValue, descriptor.maxValue, descriptor.curve, true);
    realValues[index].store(static_cast<float>(x), std::memory_order_relaxed);
    switch (index) {
    // The switch curve gives 1.0 for a normalised value above 0.5, so the comparison turns In on.
    case edgeform::kIn: engine.setIn(x > switchThreshold); break;
    case edgeform::kGain: engine.setGain(x); break;
    case edgeform::kThreshold: engine.setThreshold(x); break;
    case edgeform::kDeadBand: engine.setDeadBand(x); break;
    case edgeform::kRatio: engine.setRatio(x); break;
    case edgeform::kOvershoot: engine.setOvershoot(x); break;
    case edgeform::kRiseTime: engine.setRiseTime(x); break;
    case edgeform::kRecovery: engine.setRecovery(x); break;
    // Passed on as percent; the scale set in the constructor turns 100 into a mix of 1.0.
    case edgeform::kOverdrive: engine.setOverdrive(x); break;
    default: break;
    }
}

// Brings the engine to a known state in a fixed order: rate first, then the reset, then the
// current program is set again, and last the latency for that rate.
int32_t CEdgeformEffect::resumeEngine(int32_t channels, bool /*channelsChanged*/)
{
    channelCount = channels;
    engine.setSampleRate(effectSampleRate);
    engine.reset();
    setProgram(curProgram.load(std::memory_order_relaxed));
    updateLatency();
    if (observer != nullptr)
        observer->setChannelCount(channels);
    return 0;
}

void CEdgeformEffect::resetProcessing()
{
    engine.restart();
}

bool CEdgeformEffect::metersLive() const
{
    return isOpen && isResumed.load(std::memory_order_relaxed) && !bypassed.load(std::memory_order_relaxed);
}

double CEdgeformEffect::readMeter(int32_t channel, bool* clip)
{
    // Returns before touching the engine, so a stopped or bypassed effect shows zero and no clip.
    if (!metersLive()) {
        if (clip != nullptr)
            *clip = false;
        return 0.0;
    }
    const double value = engine.readPeak(channel);
    // Clips from 8388607 / 8388608 upwards, about 0.99999988, so the largest positive 24-bit
    // sample counts although it is just below 1.0.
    if (clip != nullptr)
        *clip = value * 8388608.0 >= 8388607.0;
    return value;
}

double CEdgeformEffect::readGainChangeMeter()
{
    return metersLive() ? engine.readGainChange() : 0.0;
}

void CEdgeformEffect::setDitherEnabled(bool enable)
{
    engine.setDitherEnabled(enable);
}

bool CEdgeformEffect::getDitherMenuState() const
{
    return engine.isDitherEnabled();
}

void CEdgeformEffect::setDitherSeed(uint32_t seed)
{
    engine.setDitherSeed(seed);
}

// Fills eight bytes of the area. The flag is stored inverted: dither on gives the second word
// 0x001, dither off 0x101.
void CEdgeformEffect::writeStateExtension(uint8_t* area) const
{
    const uint32_t ditherOff = engine.isDitherEnabled() ? 0u : 1u;
    corvel::writeWord(area, 0, kDitherRecordMagic);
    corvel::writeWord(area, 4, (ditherOff << 8) | kDitherRecordVersion);
}

void CEdgeformEffect::readStateExtension(const uint8_t* area)
{
    // Without the magic the area holds no dither record, and the current setting stays.
    if (corvel::readWord(area, 0) != kDitherRecordMagic)
        return;
    const bool ditherOff = ((corvel::readWord(area, 4) >> 8) & 0xFFu) != 0;
    engine.setDitherEnabled(!ditherOff);
    if (observer != nullptr)
        observer->setDitherMenuCheck(!ditherOff);
}
