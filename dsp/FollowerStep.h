#pragma once

// The fast and the slow envelope follower with their release ramp, as the engine's block
// loop runs them: every per-frame value that does not depend on the followers is computed
// across frames first (fillFollowerInputs), so that the loop over frames (stepFollowers)
// holds little but the recurrence. Templates over the instruction set; any thread.

#include "dsp/DetectorMath.h"

namespace dsp {

/// Frames of follower inputs a loop takes at most.
constexpr int kFollowerFrames = 64;

/// The followers' loop-carried values: the followers (fast in the low lane, slow in the
/// high lane), and the release ramp as the two values it can take at the next step: the
/// increment where `restart` is set (the slow follower rose), `continued` (the ramp so far
/// plus the increment) elsewhere; both lanes alike.
struct FollowerState {
    DoublePack<1> envelopes;
    DoublePack<1> continued;
    BaseRegisters::Double restart;

    /// A state whose next ramp is `ramp`.
    EDGEFORM_INLINE void setRamp(double ramp)
    {
        continued = DoublePack<1>::splat(ramp);
        restart = BaseRegisters::splat(0.0);
    }
    /// The ramp of the next step, for a ramp increment `increment`.
    EDGEFORM_INLINE double ramp(double increment) const
    {
        return BaseRegisters::lowLane(
            BaseRegisters::selectPair(restart, BaseRegisters::splat(increment), continued.v[0]));
    }
    EDGEFORM_INLINE double fast() const { return BaseRegisters::lowLane(envelopes.v[0]); }
    EDGEFORM_INLINE double slow() const { return BaseRegisters::highLane(envelopes.v[0]); }
};

/// The followers' per-frame values.
struct FollowerInputs {
    double target[kFollowerFrames];            // the level above threshold, at least 0
    double rate[kFollowerFrames];              // the release rate
    double rateTarget[kFollowerFrames];        // -(rate * target)
    double restartMultiplier[kFollowerFrames]; // falling where the ramp restarts
    double restartAddend[kFollowerFrames];
    double riseMultiplier[2 * kFollowerFrames]; // rising: (fast, slow) per frame
    double riseAddend[2 * kFollowerFrames];
};

/// The inputs of frame i (V = double), or of the pack of frames from i, from the held level,
/// the threshold offset, the release rate, the slow and the fast attack and the ramp
/// increment. Lane for lane the same for every V.
template <typename V>
EDGEFORM_INLINE void fillFollowerInputs(FollowerInputs& inputs, int i, V held, double thresholdOffset, V rate,
                                        V slowAttack, double fastAttack, double increment)
{
    const V target = followerTarget(held, splat<V>(thresholdOffset));
    const V rateTarget = negated(rate * target);
    storeTo(target, inputs.target + i);
    storeTo(rate, inputs.rate + i);
    storeTo(rateTarget, inputs.rateTarget + i);
    storeTo(fallMultiplier(rate, splat<V>(increment)), inputs.restartMultiplier + i);
    storeTo(fallAddend(rateTarget, splat<V>(increment)), inputs.restartAddend + i);
    const V fast = splat<V>(fastAttack);
    storePairs(riseMultiplier(fast), riseMultiplier(slowAttack), inputs.riseMultiplier + 2 * i);
    storePairs(riseAddend(fast, target), riseAddend(slowAttack, target), inputs.riseAddend + 2 * i);
}

/// One step of both followers and the ramp for frame i, on the registers of instruction set
/// R: followEnvelope's formulas, with the falling step's two ramp cases both computed and the
/// previous step's comparison only choosing between them. The dependency chain per step is
/// a multiply, an add, two selects and a max; the ramp's (a select, then the multiply and add
/// of the next step's kept-ramp multiplier) runs beside it and is no longer. `before`
/// receives (fast, slow) from before the step.
template <typename R>
EDGEFORM_INLINE void stepFollowers(FollowerState& state, const FollowerInputs& inputs, int i,
                                   DoublePack<1> increment, double* before)
{
    using Lane = DoublePack<1>;
    const Lane envelopes = state.envelopes;
    const Lane continued = state.continued;
    const BaseRegisters::Double restart = state.restart;
    const Lane target = Lane::splat(inputs.target[i]);
    const Lane restarted =
        followStep(envelopes, Lane::splat(inputs.restartMultiplier[i]), Lane::splat(inputs.restartAddend[i]));
    const Lane kept = followStep(envelopes, fallMultiplier(Lane::splat(inputs.rate[i]), continued),
                                 fallAddend(Lane::splat(inputs.rateTarget[i]), continued));
    Lane falling;
    falling.v[0] = R::selectPair(restart, restarted.v[0], kept.v[0]);
    falling = maxOf(falling, target);
    const Lane rising =
        followStep(envelopes, Lane::load(inputs.riseMultiplier + 2 * i), Lane::load(inputs.riseAddend + 2 * i));
    Lane next;
    next.v[0] = R::selectPair((envelopes > target).v[0], falling.v[0], rising.v[0]);
    envelopes.store(before);
    // The ramp after this step: the increment added to the ramp it used, which was the
    // increment itself where it restarted.
    state.continued.v[0] = R::selectPair(restart, (increment + increment).v[0], (continued + increment).v[0]);
    // It restarts when the slow follower rose: the high lanes' comparison, in both lanes.
    state.restart = BaseRegisters::greater(BaseRegisters::highInBoth(next.v[0]),
                                           BaseRegisters::highInBoth(envelopes.v[0]));
    state.envelopes = next;
}

} // namespace dsp
