#pragma once
// The moving water over a full-screen background picture (title and battle).
// The waves are worked out per vertex of a grid the picture is cut into,
// which costs a few hundred vertices a frame instead of wave maths in every
// pixel; the picture is opaque, so it is drawn without blending.
namespace kelp {
class Sprite;
}

namespace WaterSurface {

/// Grid cells across and up the picture: small against the waves' lengths,
/// few enough that a software rasterizer sets them up in well under a
/// millisecond (each triangle has a cost of its own there).
constexpr int kColumns = 16;
constexpr int kRows = 14;

/// Gives `picture` the water program "<shader>.vsh"/"<shader>.fsh" (e.g.
/// "shader/Water"), the grid and no blending. False, and the picture left
/// plain, when the program cannot be read.
bool apply(kelp::Sprite* picture, const char* shader);

} // namespace WaterSurface
