#pragma once
// The module's image resources decoded once and shared read-only by every bitmap of them.

#include <cstdint>
#include <memory>

#include "sdk/gui/Canvas.h"

namespace gui {

/// The module's image resource `id` decoded into a canvas of `scale` pixels a unit, shared
/// by every caller that asks for the same id and scale while any of them still holds it:
/// decoded at the first request, freed with the last holder, decoded again when asked for
/// after that. Null when the module has no such image or it does not decode. The canvas
/// is read-only from here on: draw from it, never into it. Requests may come from several
/// threads at once (instances are created on whatever thread the host likes); one that
/// must decode holds the others for the same time. Never call it on the audio thread.
/// [any thread but the audio thread]
std::shared_ptr<const Canvas> sharedImageResource(int32_t id, double scale);

} // namespace gui
