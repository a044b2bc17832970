#pragma once
// The Edgeform transient shaper: identity, parameter mapping and the engine hooks.

#include <cstdint>

#include "CommonPluginCode/CCorvelEffect.h"
#include "dsp/TransientEngine.h"

/// One Edgeform instance, reporting to `host`. `channels` is 1 (mono) or 2 (stereo).
class CEdgeformEffect : public CCorvelEffect {
public:
    explicit CEdgeformEffect(corvel::EffectHost& host, int32_t channels = 2);
    ~CEdgeformEffect() override;

    /// [main thread] Peak of meter channel 0..3 since the last read (linear); 0 and no
    /// clip unless open, running and not bypassed. clip may be null.
    double readMeter(int32_t channel, bool* clip);
    /// [main thread] Largest-magnitude gain change since the last read, level units.
    double readGainChangeMeter();
    /// [main thread] The options menu's dither entry.
    void setDitherEnabled(bool enable);
    bool getDitherMenuState() const;
    /// [main thread, while suspended] Restarts the dither noise at `seed`. Every instance
    /// starts at a seed of its own; tests that compare runs across processes set one.
    void setDitherSeed(uint32_t seed);

    /// The rate the engine runs at (Hz).
    double getEffectSampleRate() const { return effectSampleRate; }

    void resetProcessing() override;

protected:
    int32_t processAudio(float** inputs, float** outputs, int32_t frames, bool replacing) override;
    void onSampleRate(double rate) override;
    void updateLatency() override;
    int32_t latencyAt(double rate) const override;
    void parameterChanged(int32_t index, float value) override;
    int32_t resumeEngine(int32_t channels, bool channelsChanged) override;
    void writeStateExtension(uint8_t* area) const override;
    void readStateExtension(const uint8_t* area) override;

private:
    bool metersLive() const;

    dsp::TransientEngine engine;
    double effectSampleRate;
    int32_t channelCount;
};
