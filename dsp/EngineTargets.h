#pragma once

namespace dsp {

/// Snapshot of the engine's targets and immediate coefficients, as the setters left them.
/// Levels are in detector level units, gains linear, attack and release coefficients per
/// sample.
struct EngineTargets {
    double sampleRate = 0.0;       ///< Hz
    double gainTarget = 0.0;       ///< linear output gain
    double thresholdOffset = 0.0;  ///< level units, added to the detector level
    double deadBandTarget = 0.0;   ///< level units, half-width
    double ratioTarget = 0.0;      ///< signed modulation depth
    double inFactor = 0.0;         ///< 1.0 with In, 0.0 with Out
    double overshoot = 0.0;        ///< ms
    double riseSeconds = 0.0;      ///< s
    double fastAttack = 0.0;       ///< fraction per sample
    double slowAttackTarget = 0.0; ///< fraction per sample
    double recoveryTarget = 0.0;   ///< release coefficient, negative
    double overdriveTarget = 0.0;  ///< mix amount, 0..1 for 0..100 %
    double overdriveScale = 0.0;   ///< mix amount per percent
    bool saturatorActive = false;
    bool ditherOff = false;
};

} // namespace dsp
