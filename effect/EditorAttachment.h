#pragma once
// Gives a new effect its editor. Each module build links the one implementation its
// platform has: the window editor, or none.

class CEdgeformEffect;

/// Creates the effect's editor object, which the effect owns from then on; a build
/// without an editor leaves the effect without one. [main thread]
void attachEditor(CEdgeformEffect* effect);
