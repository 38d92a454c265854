#pragma once
// Leaving out what something opaque drawn later covers: a node that knows a
// rectangle of its own coordinates lies under an opaque panel draws only the
// parts of its upright quads outside it, so no fill is spent on pixels the
// panel overwrites anyway.
#include "kelp/math/Geometry.h"
#include "kelp/renderer/Renderer.h"

#include <vector>

namespace kelp {

class Texture2D;

/// The point at (s, t) of a quad, s from left to right and t from bottom to
/// top, its colour and texture coordinates interpolated too; on the
/// parallelogram a transformed sprite is, this is exact. `oneColour`: all four
/// corners have the same colour (then it is copied, not mixed).
V3F_C4B_T2F quadPoint(const V3F_C4B_T2F_Quad& q, float s, float t, bool oneColour);

/// Appends to `out` the parts of the upright quad `q` (own coordinates, bl to
/// tr at its corners) that lie outside `hole`: `q` itself when the two do not
/// meet or the hole has no size, nothing when the hole holds it whole, else up
/// to four bands (below and above the hole across the quad, left and right of
/// it between them), their colours and texture coordinates interpolated
/// across the quad.
void appendOutside(const V3F_C4B_T2F_Quad& q, const Rect& hole, std::vector<V3F_C4B_T2F_Quad>& out);

/// Whether every texel of `texture` that a linear filter may read to draw
/// `q` has alpha 255: its texel rectangle and one texel round it, as far as
/// that stays inside `within` (texels; the picture's frame on its page, whose
/// neighbours are other pictures). False for no texture, a picture without
/// pixels, or a rectangle past 1 M texels.
bool texelsOpaque(const Texture2D* texture, const V3F_C4B_T2F_Quad& q, const Rect& within);

} // namespace kelp
