// The module build with the window editor.

#include "editor/CEdgeformEditor.h"
#include "effect/CEdgeformEffect.h"
#include "effect/EditorAttachment.h"

void attachEditor(CEdgeformEffect* effect)
{
    if (effect != nullptr) {
        // The editor registers itself with the effect, which owns it from then on.
        new CEdgeformEditor(effect);
    }
}
