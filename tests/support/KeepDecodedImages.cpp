// Linked into every game test executable: the battle and screen fixtures load
// the same atlases in every case, and decoding their PNGs again was over half
// of a battle test's time. The pixels decoded once stay for the process.
#include "kelp/textures/Image.h"

namespace {

const bool kKept = (kelp::Image::setKeepsDecoded(true), true);

} // namespace
