#pragma once
// An Edgeform effect made in this process behind its VST2 face, for tests that drive it as
// a VST2 host does: through its record and dispatcher, or the face's own calls.

#include <cstdint>

#include "effect/CEdgeformEffect.h"
#include "formats/vst2/AEffect.h"
#include "formats/vst2/CCorvelAudioEffectX.h"

namespace testing_host {

/// An Edgeform effect without an editor, as the face's factory makes it.
inline CCorvelEffect* makePlainEdgeform(corvel::EffectHost& host, int32_t channels)
{
    try {
        return new CEdgeformEffect(host, channels);
    } catch (...) {
        return nullptr;
    }
}

/// Owns one face, and through it the effect, until the test ends it or hands it to the
/// host (release, then effClose).
class Vst2Face {
public:
    explicit Vst2Face(audioMasterCallback master, int32_t channels = 2, CreateCorvelEffect create = &makePlainEdgeform)
        : face(CCorvelAudioEffectX::make(master, create, channels))
    {
    }
    ~Vst2Face() { delete face; }
    Vst2Face(const Vst2Face&) = delete;
    Vst2Face& operator=(const Vst2Face&) = delete;

    CCorvelAudioEffectX* operator->() const { return face; }
    CCorvelAudioEffectX& vst2() const { return *face; }
    CEdgeformEffect& effect() const { return static_cast<CEdgeformEffect&>(face->effect()); }
    AEffect* record() const { return face->getAeffect(); }
    /// The face is the host's from here on: it ends it with effClose.
    AEffect* release()
    {
        AEffect* answer = face->getAeffect();
        face = nullptr;
        return answer;
    }

private:
    CCorvelAudioEffectX* face;
};

}  // namespace testing_host
