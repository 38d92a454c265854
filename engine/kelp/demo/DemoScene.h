#pragma once
// The engine's demonstration scene: one screen that shows most of what the
// engine draws (colour layers, atlas sprites flipped and rotated, a sprite
// batch, running actions, an inverted clip with a hole, an alpha-tested clip,
// a draw node, a progress timer, and labels and particles where the engine
// has them). Its atlas is painted from pixels at run time, so it needs no
// content files. Taps release a bubble; the Back key ends the run.
//
// The layout constants below are what the screenshot test checks.
#include "kelp/math/MathUtil.h"

namespace kelp {
class Scene;
class Texture2D;
} // namespace kelp

namespace kelp::demo {

constexpr Color4B kBackground(16, 48, 96, 255);
/// The opaque orange block sprite.
constexpr Color4B kBlockColor(255, 140, 0, 255);
constexpr Rect kBlockRect(68, 408, 64, 64);
/// The green draw-node triangle and a rectangle well inside it.
constexpr Color4B kTriangleColor(40, 220, 90, 255);
constexpr Rect kTriangleInner(100, 55, 40, 30);
/// The yellow panel clipped by an inverted circle: hole centre and radius.
constexpr Color4B kPanelColor(240, 200, 40, 255);
constexpr Rect kPanelRect(680, 40, 240, 160);
constexpr Vec2 kHoleCenter(800, 120);
constexpr float kHoleRadius = 40;
/// The magenta layer clipped by the alpha-tested mask sprite.
constexpr Color4B kMaskedColor(220, 40, 200, 255);
constexpr Vec2 kMaskCenter(540, 110);
constexpr float kMaskVisibleRadius = 32; // where the mask's alpha crosses the threshold
/// The row of fish sprites (normal, flipped x, flipped y, rotated, rotated in the atlas).
constexpr float kFishRowY = 300;
constexpr float kFishX[5] = {100, 230, 360, 490, 620};

/// Labels (left-middle anchored) and the particle emitter.
constexpr Vec2 kTitlePosition(20, 522);
constexpr Vec2 kBitmapFontPosition(160, 455);
constexpr Vec2 kCharMapPosition(160, 420);
constexpr Vec2 kParticlePosition(620, 390);

/// Node tag of the demo layer in the scene returned below.
constexpr int kDemoLayerTag = 4242;

/// A new (autoreleased) scene showing the demonstration.
Scene* createDemoScene();

/// The demo atlas page (painted once, cached in the TextureCache) and its
/// frames in the SpriteFrameCache: "demo_block.png", "demo_fish.png",
/// "demo_fish_rot.png" (stored rotated), "demo_star.png", "demo_disc.png",
/// "demo_bubble.png", "demo_mask.png".
Texture2D* loadDemoAtlas();

/// Bubbles released by taps so far (the input path's observable effect).
int tapCount();

} // namespace kelp::demo
