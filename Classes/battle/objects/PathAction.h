#pragma once
// The swim along a path that fish, phone-credit notes and bosses share: one
// cubic Bezier move per section, in order, each starting where the last one
// ended (the sections' own start points after the first are not used), all
// shifted by the same offset, wrapped in a speed action so a status can
// hurry or slow the swim without restarting it.
#include "kelp/math/Geometry.h"
#include "kelp/math/Vec2.h"

#include <optional>

class FishPath;
namespace kelp {
class Speed;
}

/// The heading, in clockwise sprite degrees, of a move of (dx, dy) along a
/// path: 180 swimming right, 0 swimming left, 90 without a move. The art of
/// fish and bosses is drawn facing left for it.
float headingOfMove(float dx, float dy);

/// The path action at speed 1 with `tag`, autoreleased; null for a path
/// without sections. The caller runs it and keeps it (retained) to change
/// its speed later.
kelp::Speed* createPathAction(const FishPath* path, const kelp::Vec2& offset, int tag);

/// The path time at which a swim along `path` shifted by `offset` first
/// comes inside `view` (0 when it starts there), sampled 32 times a
/// section; none for a path that never gets there.
std::optional<float> pathTimeIntoView(const FishPath* path, const kelp::Vec2& offset, const kelp::Rect& view);
