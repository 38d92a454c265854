// The engine's tests run as the game's program does: the folder, file and
// environment names they check are the ones its players see.
#include "kelp/base/Product.h"

namespace {

const bool kSetUp = (kelp::setProduct(kelp::Product{"deepshot", "Deepshot", "DEEPSHOT"}), true);

} // namespace
