// The module build without a window: hosts see an effect that has no editor.

#include "effect/EditorAttachment.h"

void attachEditor(CEdgeformEffect* /*effect*/) {}
