// Linked into every game test executable, set up before any test runs:
// - the game's product (the window title, save folder and environment
//   variables the engine uses), as the game's main() sets it;
// - the decoded images kept: the battle and screen fixtures load the same
//   atlases in every case, and decoding their PNGs again was over half of a
//   battle test's time. The pixels decoded once stay for the process.
#include "app/GameProduct.h"
#include "kelp/textures/Image.h"

namespace {

const bool kSetUp = (useGameProduct(), kelp::Image::setKeepsDecoded(true), true);

} // namespace
